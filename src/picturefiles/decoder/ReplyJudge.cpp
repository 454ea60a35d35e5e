/*
 * Each check leans only on figures the program holds itself: the read's budget and room, the sides
 * told, and the processor time the system counted. mayMapBlock passes a picture only when
 * withinRequest, withinToldSides, reductionAsAsked and the block's identity all agree. refusalSaid
 * passes on a refusal's kind only when those figures bear it out; otherwise it returns the default
 * refusal.
 */
#include "picturefiles/decoder/ReplyJudge.h"

#include "core/BitsBuffer.h"
#include "core/PictureMemory.h"
#include "picturefiles/decoder/DecoderProcess.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace tq::decoders {

std::optional<ReplyHead> wellFormedReply(const std::string& reply, int descriptors)
{
#if defined(__SANITIZE_ADDRESS__)
    if (markOf(reply) == kSanitizerMark) {
        std::fprintf(stderr, "A picture decoder stopped on a sanitizer report; stopping too. It began:\n%.*s\n",
                     int(reply.size() - sizeof(SanitizerHead)), reply.data() + sizeof(SanitizerHead));
        std::abort();
    }
#endif
    ReplyHead answer;
    // A picture must arrive with exactly one descriptor and a refusal with none; a count of -1
    // fails either way.
    if (!readHead(reply, answer) || descriptors != (answer.ok ? 1 : 0)) return std::nullopt;
    return answer;
}

bool withinRequest(int64_t w, int64_t h, uint64_t budget)
{
    return w >= 1 && h >= 1 && pictureSidesAllowed(w, h) && pictureMemoryNeed(w, h) <= budget;
}

bool withinToldSides(int64_t w, int64_t h, const ToldSides& told)
{
    if (!told.sides) return true;
    const int64_t tw = told.sides->width;
    const int64_t th = told.sides->height;
    // Either way round, so a picture the decode turned a quarter still fits the sides told.
    return (w <= tw && h <= th) || (w <= th && h <= tw);
}

std::optional<PictureSize> reducedFrom(int64_t w, int64_t h, const ReadKnown& known)
{
    if (!known.fit.any() || !known.told.sides) return std::nullopt;
    const PictureSize whole = *known.told.sides;
    const int by = reductionFor(whole.width, whole.height, known.fit);
    // A factor of 1 means the box asked for no reduction, so any answer is taken as the whole
    // picture.
    if (by == 1 || w != reducedSide(whole.width, by) || h != reducedSide(whole.height, by)) return std::nullopt;
    return whole;
}

bool reductionAsAsked(int64_t w, int64_t h, const ReadKnown& known)
{
    // Only a read with a box, sides told and no exact reduction is held to the whole told sides.
    if (!known.fit.any() || !known.told.sides || reducedFrom(w, h, known)) return true;
    const int64_t tw = known.told.sides->width;
    const int64_t th = known.told.sides->height;
    return (w == tw && h == th) || (w == th && h == tw);
}

bool mayMapBlock(const ReplyHead& answer, int block, const ReadKnown& known, const PictureFile& file)
{
    return withinRequest(answer.width, answer.height, known.budget) &&
           withinToldSides(answer.width, answer.height, known.told) && reductionAsAsked(answer.width, answer.height, known) &&
           !isTheReadsOwnFile(block, file);
}

namespace {

bool reachedItsAllowance(const ReadKnown& known)
{
    const auto allowed = std::chrono::milliseconds(known.processorTime).count();
    // Integer arithmetic, no floating point: with an allowance of 10 s and a percent of 90, it is
    // reached at 9000 ms taken. With no count read, it is never reached.
    return known.taken && known.taken->count() * 100 >= allowed * kProcessorTimeCountPercent;
}

PictureRefusal tookTooLong(const ReadKnown& known)
{
    PictureRefusal tooLong{PictureRefusal::Kind::TookTooLong};
    tooLong.seconds = known.processorTime.count();
    return tooLong;
}

} // namespace

PictureRefusal refusalSaid(const ReplyHead& answer, const ReadKnown& known)
{
    using Kind = PictureRefusal::Kind;
    const int64_t w = answer.claimedWidth;
    const int64_t h = answer.claimedHeight;
    switch (Kind(answer.refusal)) {
    case Kind::TooLarge:
        // Believed only for positive sides that the budget cannot hold yet that fit within the
        // sides told.
        if (w < 1 || h < 1 || withinRequest(w, h, known.budget) || !withinToldSides(w, h, known.told))
            return PictureRefusal{};
        return PictureRefusal::tooLarge(w, h);
    case Kind::NotConfined: return PictureRefusal{Kind::NotConfined};
    case Kind::PartMissing: return PictureRefusal{Kind::PartMissing};
    case Kind::OutOfMemory: {
        // The sides told come before the decoder's own claim, which is used only where none were
        // told.
        const int64_t cw = known.told.sides ? known.told.sides->width : w;
        const int64_t ch = known.told.sides ? known.told.sides->height : h;
        // A room of 0 means no limit of the program's own, so the budget is the room and an
        // out-of-memory claim is never believed.
        if (known.room == 0 || !withinRequest(cw, ch, known.budget) || pictureMemoryNeed(cw, ch) <= known.room)
            return PictureRefusal{};
        return PictureRefusal{Kind::OutOfMemory, cw, ch};
    }
    case Kind::TookTooLong: return reachedItsAllowance(known) ? tookTooLong(known) : PictureRefusal{};
    default: return PictureRefusal{};
    }
}

PictureRefusal endSaid(const ReadKnown& known)
{
    return reachedItsAllowance(known) ? tookTooLong(known) : PictureRefusal{};
}

bool isTheReadsOwnFile(int block, const PictureFile& file)
{
    struct stat handed {}, own {};
    if (::fstat(block, &handed) != 0 || ::fstat(file.descriptor(), &own) != 0) return false;
    // The same device and inode is the same file, whatever the descriptor numbers.
    return handed.st_dev == own.st_dev && handed.st_ino == own.st_ino;
}

} // namespace tq::decoders
