#include "picturefiles/decoder/ReplyJudge.h"

#include "core/BitsBuffer.h"
#include "core/PictureMemory.h"

namespace tq::decoders {

bool withinRequest(int64_t w, int64_t h, uint64_t budget)
{
    return w >= 1 && h >= 1 && pictureSidesAllowed(w, h) && pictureMemoryNeed(w, h) <= budget;
}

PictureRefusal refusalSaid(const ReplyHead& answer, const ReadKnown& known)
{
    using Kind = PictureRefusal::Kind;
    const int64_t w = answer.claimedWidth;
    const int64_t h = answer.claimedHeight;
    switch (Kind(answer.refusal)) {
    case Kind::TooLarge:
        if (w < 1 || h < 1 || withinRequest(w, h, known.budget)) return PictureRefusal{};
        return PictureRefusal::tooLarge(w, h);
    case Kind::NotConfined: return PictureRefusal{Kind::NotConfined};
    case Kind::OutOfMemory:
        if (known.room == 0 || !withinRequest(w, h, known.budget) || pictureMemoryNeed(w, h) <= known.room)
            return PictureRefusal{};
        return PictureRefusal{Kind::OutOfMemory, w, h};
    case Kind::TookTooLong: {
        PictureRefusal tooLong{Kind::TookTooLong};
        tooLong.seconds = known.processorTime.count();
        return tooLong;
    }
    default: return PictureRefusal{};
    }
}

} // namespace tq::decoders
