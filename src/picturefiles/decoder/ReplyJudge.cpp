#include "picturefiles/decoder/ReplyJudge.h"

#include "core/BitsBuffer.h"
#include "core/PictureMemory.h"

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
    if (!readHead(reply, answer) || descriptors != (answer.ok ? 1 : 0)) return std::nullopt;
    return answer;
}

bool withinRequest(int64_t w, int64_t h, uint64_t budget)
{
    return w >= 1 && h >= 1 && pictureSidesAllowed(w, h) && pictureMemoryNeed(w, h) <= budget;
}

bool mayMapBlock(const ReplyHead& answer, int block, uint64_t budget, const PictureFile& file)
{
    return withinRequest(answer.width, answer.height, budget) && !isTheReadsOwnFile(block, file);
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
    case Kind::OutOfMemory: {
        const int64_t cw = known.claimed ? known.claimed->width : w;
        const int64_t ch = known.claimed ? known.claimed->height : h;
        if (known.room == 0 || !withinRequest(cw, ch, known.budget) || pictureMemoryNeed(cw, ch) <= known.room)
            return PictureRefusal{};
        return PictureRefusal{Kind::OutOfMemory, cw, ch};
    }
    case Kind::TookTooLong: {
        PictureRefusal tooLong{Kind::TookTooLong};
        tooLong.seconds = known.processorTime.count();
        return tooLong;
    }
    default: return PictureRefusal{};
    }
}

bool isTheReadsOwnFile(int block, const PictureFile& file)
{
    struct stat handed {}, own {};
    if (::fstat(block, &handed) != 0 || ::fstat(file.descriptor(), &own) != 0) return false;
    return handed.st_dev == own.st_dev && handed.st_ino == own.st_ino;
}

} // namespace tq::decoders
