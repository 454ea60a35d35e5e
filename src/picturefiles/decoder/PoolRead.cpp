// One read's way through the pool: to a decoder of its own as one comes
// ready, then to its decoder's word and answer, which is judged against
// what the program knows (ReplyJudge.h) before any of it is mapped.
#include "picturefiles/decoder/PoolParts.h"

#include "picturefiles/decoder/DecoderMessages.h"
#include "picturefiles/decoder/DecoderSandbox.h"
#include "picturefiles/decoder/ReplyJudge.h"
#include "picturefiles/decoder/SharedPixels.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace tq {

using namespace decoders;

DecoderPool::Pending::Read::~Read()
{
    if (!pool) return;
    pool->state_->stopWaiting(waiting);
    if (underWay) pool->state_->reading(false);
    pool->state_->letGo(decoder, this);
}

void DecoderPool::Pending::Read::limitPassed()
{
    if (answerCame()) return;
    decoder.kill();
    late = true;
}

bool DecoderPool::Pending::Read::answerCame() const
{
    if (!early.empty()) return true;
    int queued = 0;
    if (::ioctl(decoder.channel, SIOCINQ, &queued) != 0) return false;
    return size_t(queued) > (taken ? 0 : sizeof(TakenHead));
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
        taken = false;
        RequestHead head;
        head.reader = request.reader ? int32_t(request.reader->reader) : -1;
        head.format = request.reader ? request.reader->format : -1;
        head.flags = request.reader ? request.reader->flags : 0;
        head.budget = budget;
        head.fileBytes = file->size();
        head.processorSeconds = uint64_t(processorTime.count());
        const std::string message = requestMessage(head, request.path, request.ext);
        const int fd = file->descriptor();
        if (!sendMessage(decoder.channel, message.data(), message.size(), &fd, 1)) {
            state.letGo(decoder, this);
        } else if (wallLimit.count() > 0) {
            deadline = Clock::now() + wallLimit;
            state.time(this);
        }
    }
    return refused || decoder.channel >= 0;
}

bool DecoderPool::Pending::Read::wentWithItsLauncher()
{
    if (!decoder.launcher || !decoder.launcher->ending()) return false;
    taken = false;
    return true;
}

void DecoderPool::Pending::Read::readWhatCame()
{
    State& state = *pool->state_;
    {
        // Under the lock: the clock judges by what is left to read.
        std::lock_guard<std::mutex> hold(state.lock);
        std::string message;
        int fds[2] = {-1, -1};
        const int count = receiveMessage(decoder.channel, message, fds);
        if (count == 0 && markOf(message) == kTakenMark) {
            taken = true;
            return;
        }
        // An answer before the word is nonsense; kept, it is refused below.
        for (int i = 0; i < std::max(count, 0); ++i) ::close(fds[i]);
        if (count >= 0) {
            early = message;
            return;
        }
        wentWithItsLauncher();
    }
    state.letGo(decoder, this);
    if (taken)
        refused = PictureRefusal{};
    else
        dispatch();
}

void DecoderPool::Pending::Read::watchWhatComes()
{
    if (!changes.made()) return;
    State& state = *pool->state_;
    std::lock_guard<std::mutex> hold(state.lock);
    changes.watch(decoder.channel >= 0 ? std::vector<int>{decoder.channel} : state.supply.channelsToWatch(),
                  state.supply.nudge());
}

PictureRefusal DecoderPool::Pending::Read::notAnswered() const
{
    PictureRefusal notInTime{PictureRefusal::Kind::NotAnswered};
    notInTime.seconds = std::chrono::ceil<std::chrono::seconds>(wallLimit).count();
    return notInTime;
}

bool DecoderPool::Pending::Read::looked()
{
    changes.told();
    for (;;) {
        if (refused || !early.empty()) return true;
        if (Clock::now() >= deadline) return true;
        if (decoder.channel < 0) {
            if (!dispatch()) break;
            continue;
        }
        if (!readableNow(decoder.channel)) break;
        if (taken) return true;
        readWhatCame();
    }
    watchWhatComes();
    return false;
}

std::optional<PictureRefusal> DecoderPool::Pending::Read::awaitReply(Reply& reply)
{
    State& state = *pool->state_;
    for (;;) {
        if (refused) return refused;
        if (!early.empty()) {
            state.untime(this);
            if (late) return notAnswered();
            reply.bytes = std::exchange(early, {});
            reply.count = 0;
            return std::nullopt;
        }
        // A read that has no decoder yet waits for one, up to its deadline.
        if (decoder.channel < 0) {
            if (Clock::now() >= deadline) return PictureRefusal{PictureRefusal::Kind::NoDecoder};
            if (!dispatch()) state.waitForChange(deadline);
            continue;
        }
        // A decoder past the wall-clock limit is ended with the read.
        if (!waitReadable(decoder.channel, deadline)) return notAnswered();
        if (!taken) {
            readWhatCame();
            continue;
        }
        {
            // Taken under the lock, so that the clock and this read agree
            // whether it came in time: the clock ended its decoder at the
            // limit, before the answer came, when the read is late.
            std::lock_guard<std::mutex> hold(state.lock);
            state.clock.untime(this);
            if (late) return notAnswered();
            reply.count = receiveMessage(decoder.channel, reply.bytes, reply.fds);
            if (reply.count >= 0 || !wentWithItsLauncher()) return std::nullopt;
        }
        state.letGo(decoder, this);
        dispatch();
    }
}

OpenedPixels DecoderPool::Pending::Read::takeReply(Reply& reply)
{
    State& state = *pool->state_;
    // From here the decoder is this call's: it ends on its own once it has
    // answered, and is ended here otherwise.
    Decoder ended = std::exchange(decoder, Decoder{});
    const std::optional<ReplyHead> answer = wellFormedReply(reply.bytes, reply.count);
    // The decoder is ended (it is ending anyway) while its block is mapped
    // here.
    state.kill(ended);
    std::optional<HandedPixels> handed;
    if (answer && answer->ok && mayMapBlock(*answer, reply.fds[0], budget, *file))
        handed = mapSharedPixels(reply.fds[0], answer->width, answer->height);
    for (int i = 0; i < std::max(reply.count, 0); ++i) ::close(reply.fds[i]);
    // A block sealed against writes is the program's at once. Any other
    // answer is taken only once the decoder has ended: no process but this
    // one holds its pixels then, and none can change them (its mappings are
    // gone once it has ended, which its descriptor shows).
    const bool gone = (handed && handed->unwritable) || waitReadable(ended.handle, Clock::now() + kDecoderEndWait);
    const uint64_t room = decodeRoomUnder(ended.launcher ? ended.launcher->addressLimit : UINT64_MAX,
                                          ended.readySpace, budget, file->size());
    state.letGo(ended, nullptr);
    if (!answer || !gone) return refusedPicture();
    if (!answer->ok) return refusedPicture(refusalSaid(*answer, {budget, room, claimed, processorTime}));
    if (!handed) return refusedPicture();
    OpenedPixels opened;
    opened.ok = true;
    opened.pixels = std::move(handed->pixels);
    opened.bitsPerPixel = int16_t(std::clamp(answer->bitsPerPixel, 0, kMostBitsPerPixel));
    return opened;
}

} // namespace tq
