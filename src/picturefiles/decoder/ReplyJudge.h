// The program's judgement of what a decoder answers, before anything of it
// is mapped or shown: a decoder may have been taken over by the file it
// read, so its word counts only where the program cannot know better. Its
// picture must be one the read could have asked for, in a block that is
// not a memory file the program made; its refusal is taken only where it
// can be so, by what the program knows of the request and of the file's
// header (ReadLimits.h).
#pragma once

#include "picturefiles/OpenedPixels.h"
#include "picturefiles/PictureFile.h"
#include "picturefiles/checks/StructureCheck.h"
#include "picturefiles/decoder/DecoderMessages.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace tq::decoders {

// What the program knows of a read when its answer comes.
struct ReadKnown {
    uint64_t budget = 0;   // the picture memory the read may take
    // The picture memory its decoder had room for under a limit of the
    // program's own (decodeRoomUnder, DecoderSandbox.h); 0: the budget.
    uint64_t room = 0;
    // The sides the file's header claims, as the program read them;
    // nothing where it could not (ReadLimits.h).
    std::optional<PictureSize> claimed;
    std::chrono::seconds processorTime{0};   // what its decode was allowed
};

// Whether a picture of w x h is one the read could have asked for: a side
// the program allows, and no more memory than the read's budget.
bool withinRequest(int64_t w, int64_t h, uint64_t budget);

// What a decoder may say of a file it refused; anything else it says is
// taken for a file it could not read. A picture "too large" must be one: a
// claim of a size the read's budget holds is not believed. Nor is a
// picture that "needs more memory" unless the sides its header claims (as
// the program reads them; the decoder's claim where it cannot) need more
// than the room a limit the program runs under leaves the decoder: with no
// such limit, a decoder has room for any picture the budget holds. A
// decode that "took too long" is told with the program's own figure.
PictureRefusal refusalSaid(const ReplyHead& answer, const ReadKnown& known);

// Whether block, the descriptor a decoder handed over as its picture's, is
// a memory file the program made itself: the one that can reach a decoder
// is the read's own file, the sealed copy of bytes the program holds
// (PictureBytes), which the decoder was handed to read. Handed back, its
// bytes would show as pixels.
bool isTheReadsOwnFile(int block, const PictureFile& file);

} // namespace tq::decoders
