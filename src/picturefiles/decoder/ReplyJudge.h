// The program's judgement of what a decoder answers, before anything of it
// is mapped or shown: a decoder may have been taken over by the file it
// read, so its word counts only where the program cannot know better. Its
// picture must be one the read could have asked for, no larger than the
// sides it told first, in a block that is not a memory file the program
// made; its refusal is taken only where it can be so, by what the program
// knows of the request, of the sides told (ReadLimits.h) and of the
// decoder's processor time as the system counts it.
#pragma once

#include "picturefiles/OpenedPixels.h"
#include "picturefiles/PictureFile.h"
#include "picturefiles/checks/StructureCheck.h"
#include "picturefiles/decoder/DecoderMessages.h"
#include "picturefiles/decoder/ReadLimits.h"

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
    // What the decoder told of its file's header before it answered.
    ToldSides told;
    // The processor time it was allowed by then (allowanceFor), and what it
    // had taken, as the system counts it, where the program read that.
    std::chrono::seconds processorTime{0};
    std::optional<std::chrono::milliseconds> taken;
    // The box the read asked its picture fitted into (a reduced one will
    // do); none: the picture whole.
    FitBox fit = {};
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

// Whether a picture of w x h is no larger than the sides its decoder told:
// each side within them, either way round (a decode may turn a picture the
// right way up). Any picture, where none were told.
bool withinToldSides(int64_t w, int64_t h, const ToldSides& told);

// The sides a picture of w x h answered for a read that asked for a
// reduced one is the reduction of: the sides told, when the picture is
// exactly those reduced by reductionFor for the read's box. Nothing for a
// picture taken whole: any other answer, or one where no box was asked or
// no sides were told (a picture no larger than the sides told is then all
// that is judged, as for every read).
std::optional<PictureSize> reducedFrom(int64_t w, int64_t h, const ReadKnown& known);

// Whether a picture of w x h is one the read asked for as far as a
// reduction goes: for a read that asked for a reduced picture and was told
// sides, the reduction it asked for (reducedFrom) or the picture whole (a
// decode that gives none reduced: the sides told, either way round),
// nothing in between; any picture for any other read.
bool reductionAsAsked(int64_t w, int64_t h, const ReadKnown& known);

// Whether the block handed over with a picture (an answer that is well
// formed and ok) may be mapped: a picture the read could have asked for,
// no larger than the sides told and as asked (reductionAsAsked), in a
// block that is not the read's own file. Anything else is refused before anything of it is mapped: its
// block could take the program's memory while it is taken in, or show the
// file's bytes as pixels.
bool mayMapBlock(const ReplyHead& answer, int block, const ReadKnown& known, const PictureFile& file);

// What a decoder may say of a file it refused; anything else it says is
// taken for a file it could not read. A picture "too large" must be one
// and no larger than the sides told first: a claim of a size the read's
// budget holds, or of another picture than the header's, is not believed.
// Nor is a picture that "needs more memory" unless the sides told (the
// decoder's claim where it told none) need more than the room a limit the
// program runs under leaves the decoder: with no such limit, a decoder has
// room for any picture the budget holds. A decode "took too long" only
// when the system's count of its processor time reached its allowance (as
// far as that count can be held to it: kProcessorTimeCountPercent), and
// is told with the program's own figure. A
// part of the program missing, or a decoder that could not confine
// itself, is said as such.
PictureRefusal refusalSaid(const ReplyHead& answer, const ReadKnown& known);

// What a decoder that ended without an answer, after it took the request,
// is told with: that it took too long when its processor time reached its
// allowance (the system ended it at its hard limit, or its word was lost),
// otherwise a file that could not be read.
PictureRefusal endSaid(const ReadKnown& known);

// Whether block, the descriptor a decoder handed over as its picture's, is
// a memory file the program made itself: the one that can reach a decoder
// is the read's own file, the sealed copy of bytes the program holds
// (PictureBytes), which the decoder was handed to read. Handed back, its
// bytes would show as pixels.
bool isTheReadsOwnFile(int block, const PictureFile& file);

} // namespace tq::decoders
