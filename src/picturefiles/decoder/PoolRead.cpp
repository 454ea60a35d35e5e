// One read's way through the pool: to a decoder of its own as one comes
// ready, then to its decoder's words (that it took the request, the sides
// its file's header claims) and answer, which is judged against what the
// program knows and what the decoder told (ReplyJudge.h) before any of it
// is mapped.
//
// Whatever the decoder says is taken in under the pool's lock, by whichever
// thread comes first: the read's asker, or the pool's clock at the read's
// wall-clock limit (the sides told move that limit on, and an asker that
// does not ask, the browser's, must not have its read ended by the limit of
// a smaller picture). The program's end of the channel never waits, so a
// message is received only once it is seen to be there.
#include "picturefiles/decoder/PoolParts.h"

#include "picturefiles/decoder/DecoderMessages.h"
#include "picturefiles/decoder/DecoderSandbox.h"
#include "picturefiles/decoder/ReplyJudge.h"
#include "picturefiles/decoder/SharedPixels.h"

#include <unistd.h>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

namespace tq {

using namespace decoders;

void DecoderPool::Pending::Read::Reply::close()
{
    for (int i = 0; i < std::max(count, 0); ++i) ::close(fds[i]);
    count = -1;
}

DecoderPool::Pending::Read::~Read()
{
    if (answer) answer->close();
    if (!pool) return;
    pool->state_->stopWaiting(waiting);
    if (underWay) pool->state_->reading(false);
    pool->state_->letGo(decoder, this);
}

std::chrono::seconds DecoderPool::Pending::Read::allowance() const
{
    return allowanceFor(told, budget, file->size(), fixedTime);
}

std::chrono::milliseconds DecoderPool::Pending::Read::wallLimit() const
{
    return unwatchedLimitFor(told, budget, file->size(), fixedTime, fixedLimit);
}

bool DecoderPool::Pending::Read::spentItsAllowance()
{
    const std::chrono::milliseconds allowed = allowance();
    const std::optional<std::chrono::milliseconds> spent = decoder.processorTime();
    if (spent && *spent > allowed) return true;
    // The rest of its allowance could not be spent sooner than with every
    // processor at work.
    const auto rest = spent ? allowed - *spent : allowed;
    const auto processors = std::max(1u, std::thread::hardware_concurrency());
    countAt = Clock::now() + std::max<std::chrono::milliseconds>(rest / processors, kLeastCountGap);
    return false;
}

bool DecoderPool::Pending::Read::limitPassed()
{
    hear();
    if (answer || gone) return true;
    const Clock::time_point now = Clock::now();
    // Ended by its work, the read is not late: its channel closes, and it
    // is told the limit its time passed (endSaid).
    if (countAt <= now && spentItsAllowance()) {
        decoder.kill();
        return true;
    }
    if (deadline > now) return false;
    decoder.kill();
    late = true;
    return true;
}

void DecoderPool::Pending::Read::hear()
{
    while (!answer && !gone && decoder.channel >= 0 && readableNow(decoder.channel)) {
        Reply said;
        said.count = receiveMessage(decoder.channel, said.bytes, said.fds);
        if (said.count < 0) {
            gone = true;
            return;
        }
        const uint32_t mark = markOf(said.bytes);
        if (said.count == 0 && !taken && mark == kTakenMark && said.bytes.size() == sizeof(TakenHead)) {
            taken = true;
            continue;
        }
        SidesHead sides;
        if (said.count == 0 && taken && !told.told && readHead(said.bytes, sides)) {
            told = {true, sidesTold(sides)};
            if (unwatched) deadline = sentAt + wallLimit();
            continue;
        }
        // An answer before the word is nonsense: kept without its
        // descriptors, it is refused when taken.
        if (!taken) {
            said.close();
            said.count = 0;
        }
        answerFixed = said.count == 1 && sealedAgainstWrites(said.fds[0]);
        answer = std::move(said);
    }
}

bool DecoderPool::Pending::Read::wentWithItsLauncher() const
{
    return decoder.launcher && decoder.launcher->ending();
}

DecoderPool::Pending::Read::Stand DecoderPool::Pending::Read::stand()
{
    if (late) return Stand::Late;
    hear();
    // An answer is taken without waiting: once its decoder has ended (it
    // ends as soon as it has answered, but may take a while to give its
    // memory back), unless its block is sealed against writes. A window
    // asks again when the end comes (awaited); past its limit it is taken
    // anyway, its decoder ended then.
    if (answer)
        return answerFixed || readableNow(decoder.handle) || Clock::now() >= deadline ? Stand::Answered
                                                                                   : Stand::Waiting;
    if (gone) return taken && !wentWithItsLauncher() ? Stand::Answered : Stand::Resend;
    if (Clock::now() >= deadline) return Stand::Late;
    return Stand::Waiting;
}

bool DecoderPool::Pending::Read::dispatch()
{
    State& state = *pool->state_;
    while (!refused && decoder.channel < 0) {
        std::optional<Decoder> d;
        if (sendings < kMostSendings) d = state.takeReady(waiting);
        if (!d) {
            if (sendings >= kMostSendings || state.launchesFailed() - failedBefore >= kMostFailedLaunches ||
                state.hasEnded()) {
                refused = PictureRefusal{PictureRefusal::Kind::NoDecoder};
                state.stopWaiting(waiting);
            }
            break;
        }
        ++sendings;
        decoder = *d;
        RequestHead head;
        head.reader = request.reader ? int32_t(request.reader->reader) : -1;
        head.format = request.reader ? request.reader->format : -1;
        head.flags = request.reader ? request.reader->flags : 0;
        head.budget = budget;
        head.fileBytes = file->size();
        head.fixedProcessorSeconds = uint64_t(fixedTime.count());
        head.sidesOnly = sidesOnly ? 1 : 0;
        if (request.fit.any()) {
            head.fitWidth = request.fit.width;
            head.fitHeight = request.fit.height;
        }
        const std::string message = requestMessage(head, request.path, request.ext);
        const int fd = file->descriptor();
        if (!sendMessage(decoder.channel, message.data(), message.size(), &fd, 1)) {
            state.letGo(decoder, this);
            continue;
        }
        // Every read is timed: its decoder's processor time is counted
        // (whoever watches it), and a read nobody watches has its wall
        // clock besides.
        sentAt = Clock::now();
        if (unwatched) deadline = sentAt + wallLimit();
        countAt = sentAt;
        state.time(this);
    }
    return refused || decoder.channel >= 0;
}

void DecoderPool::Pending::Read::resend()
{
    pool->state_->letGo(decoder, this);
    // The next decoder starts from its word, as this one did.
    taken = false;
    told = {};
    gone = false;
    dispatch();
}

int DecoderPool::Pending::Read::awaited() const { return answer ? decoder.handle : decoder.channel; }

void DecoderPool::Pending::Read::watchWhatComes()
{
    if (!changes.made()) return;
    State& state = *pool->state_;
    std::lock_guard<std::mutex> hold(state.lock);
    changes.watch(decoder.channel >= 0 ? std::vector<int>{awaited()} : state.supply.channelsToWatch(),
                  state.supply.nudge());
}

PictureRefusal DecoderPool::Pending::Read::notAnswered() const
{
    PictureRefusal notInTime{PictureRefusal::Kind::NotAnswered};
    notInTime.seconds = std::chrono::ceil<std::chrono::seconds>(wallLimit()).count();
    return notInTime;
}

bool DecoderPool::Pending::Read::looked()
{
    changes.told();
    State& state = *pool->state_;
    for (;;) {
        if (refused) return true;
        if (decoder.channel < 0) {
            if (Clock::now() >= deadline) return true;
            if (!dispatch()) break;
            continue;
        }
        Stand now;
        {
            std::lock_guard<std::mutex> hold(state.lock);
            now = stand();
        }
        if (now == Stand::Waiting) break;
        if (now != Stand::Resend) return true;
        resend();
    }
    watchWhatComes();
    return false;
}

std::optional<PictureRefusal> DecoderPool::Pending::Read::awaitReply(Reply& reply)
{
    State& state = *pool->state_;
    for (;;) {
        if (refused) return refused;
        // A read that has no decoder yet waits for one, up to its deadline.
        if (decoder.channel < 0) {
            if (Clock::now() >= deadline) return PictureRefusal{PictureRefusal::Kind::NoDecoder};
            if (!dispatch()) state.waitForChange(deadline);
            continue;
        }
        Stand now;
        Clock::time_point until;
        int next = -1;
        {
            // Taken under the lock, so that the clock and this read agree
            // whether it came in time: the clock ended its decoder at the
            // limit, before the answer came, when the read is late.
            std::lock_guard<std::mutex> hold(state.lock);
            now = stand();
            until = deadline;
            next = awaited();
            if (now == Stand::Answered || now == Stand::Late) state.clock.untime(this);
            if (now == Stand::Answered && answer) reply = *std::exchange(answer, std::nullopt);
        }
        switch (now) {
        case Stand::Answered: return std::nullopt;   // reply.count -1: it ended without one
        // A decoder past the wall-clock limit is ended with the read.
        case Stand::Late: return notAnswered();
        case Stand::Resend: resend(); break;
        // Until its next word or its end, or its deadline (which its word
        // may move on).
        case Stand::Waiting: waitReadable(next, until); break;
        }
    }
}

OpenedPixels DecoderPool::Pending::Read::takeReply(Reply& reply)
{
    State& state = *pool->state_;
    // From here the decoder is this call's: it ends on its own once it has
    // answered, and is ended here otherwise.
    Decoder ended = std::exchange(decoder, Decoder{});
    const std::optional<ReplyHead> head = wellFormedReply(reply.bytes, reply.count);
    // The decoder is ended (it is ending anyway) while its block is mapped
    // here.
    state.kill(ended);
    ReadKnown known{budget, 0, told, allowance(), std::nullopt, request.fit};
    known.room = decodeRoomUnder(ended.launcher ? ended.launcher->addressLimit : UINT64_MAX, ended.readySpace,
                                 budget, file->size());
    // Its time as the system counts it, where its end or its word says its
    // time ran out; read while its launcher keeps it unreaped.
    const bool endedWithoutWord = reply.count < 0 && reply.bytes.empty();
    const bool saysTooLong = head && !head->ok && PictureRefusal::Kind(head->refusal) == PictureRefusal::Kind::TookTooLong;
    if (endedWithoutWord || saysTooLong) known.taken = ended.processorTime();
    std::optional<HandedPixels> handed;
    if (head && head->ok && mayMapBlock(*head, reply.fds[0], known, *file))
        handed = mapSharedPixels(reply.fds[0], head->width, head->height);
    reply.close();
    // A block sealed against writes is the program's at once. Any other
    // answer is taken only once the decoder has ended: no process but this
    // one holds its pixels then, and none can change them (its mappings are
    // gone once it has ended, which its descriptor shows).
    const bool over = (handed && handed->unwritable) || waitReadable(ended.handle, Clock::now() + kDecoderEndWait);
    state.letGo(ended, nullptr);
    if (endedWithoutWord) return refusedPicture(endSaid(known));
    if (!head || !over) return refusedPicture();
    if (!head->ok) return refusedPicture(refusalSaid(*head, known));
    if (!handed) return refusedPicture();
    OpenedPixels opened;
    opened.ok = true;
    opened.pixels = std::move(handed->pixels);
    if (const std::optional<PictureSize> whole = reducedFrom(head->width, head->height, known)) {
        opened.reducedFromWidth = int32_t(whole->width);
        opened.reducedFromHeight = int32_t(whole->height);
    }
    opened.bitsPerPixel = int16_t(std::clamp(head->bitsPerPixel, 0, kMostBitsPerPixel));
    return opened;
}

} // namespace tq
