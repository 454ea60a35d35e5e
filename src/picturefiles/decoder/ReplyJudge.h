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
#include <string>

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

// The head of a decoder's answer, when the answer is one: a reply's head,
// with the one descriptor of its picture's block beside a picture and none
// beside a refusal (descriptors: how many came, -1 for a message cut or
// none). In the sanitizer builds, a decoder's word that a sanitizer
// stopped it stops the program too, with the start of the report.
std::optional<ReplyHead> wellFormedReply(const std::string& reply, int descriptors);

// Whether a picture of w x h is one the read could have asked for: a side
// the program allows, and no more memory than the read's budget.
bool withinRequest(int64_t w, int64_t h, uint64_t budget);

// Whether the block handed over with a picture (an answer that is well
// formed and ok) may be mapped: a picture the read could have asked for,
// in a block that is not the read's own file. Anything else is refused
// before anything of it is mapped: its block could take the program's
// memory while it is taken in, or show the file's bytes as pixels.
bool mayMapBlock(const ReplyHead& answer, int block, uint64_t budget, const PictureFile& file);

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
