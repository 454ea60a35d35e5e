// The program's side of the decoder processes: the pool that keeps the
// decoders at its hand (DecoderSupply.h) and its clock (PoolClock.h) under
// one lock, and hands each read its way to an answer (PoolRead.cpp).
#include "picturefiles/decoder/PoolParts.h"

#include "core/PictureMemory.h"
#include "picturefiles/decoder/DecoderMessages.h"
#include "picturefiles/decoder/PlatformReaderModule.h"

#include <poll.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace tq {

using namespace decoders;

void DecoderPool::State::forgetIfInherited()
{
    if (owner == ::getpid()) return;
    supply.forgetInherited();
    clock.forgetInherited();
    owner = ::getpid();
}

std::optional<Decoder> DecoderPool::State::takeReady(bool& counted)
{
    std::lock_guard<std::mutex> hold(lock);
    forgetIfInherited();
    return supply.take(counted);
}

void DecoderPool::State::stopWaiting(bool& counted)
{
    std::lock_guard<std::mutex> hold(lock);
    supply.stopWaiting(counted);
}

void DecoderPool::State::reading(bool starts)
{
    std::lock_guard<std::mutex> hold(lock);
    supply.reading(starts);
}

void DecoderPool::State::wantPlatformReader()
{
    std::lock_guard<std::mutex> hold(lock);
    supply.wantPlatformReader();
}

uint64_t DecoderPool::State::launchesFailed()
{
    std::lock_guard<std::mutex> hold(lock);
    return supply.launchesFailed();
}

bool DecoderPool::State::hasEnded()
{
    std::lock_guard<std::mutex> hold(lock);
    return supply.ended();
}

void DecoderPool::State::time(PoolClock::Timed* read)
{
    std::lock_guard<std::mutex> hold(lock);
    clock.time(read);
}

void DecoderPool::State::untime(PoolClock::Timed* read)
{
    std::lock_guard<std::mutex> hold(lock);
    clock.untime(read);
}

void DecoderPool::State::kill(const Decoder& d)
{
    std::lock_guard<std::mutex> hold(lock);
    d.kill();
}

void DecoderPool::State::letGo(Decoder& d, PoolClock::Timed* read)
{
    std::lock_guard<std::mutex> hold(lock);
    clock.untime(read);
    if (d.channel >= 0) d.letGo();
}

void DecoderPool::State::waitForChange(Clock::time_point deadline)
{
    std::vector<pollfd> watched;
    Clock::time_point until = deadline;
    {
        std::lock_guard<std::mutex> hold(lock);
        supply.watch(watched, until);
    }
    // Nothing to wait for: the next look asks for a decoder anew.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    if (watched.empty() || left <= 0) return;
    ::poll(watched.data(), nfds_t(watched.size()), int(std::min<long long>(left, kLookAgainAfter.count())));
}

void DecoderPool::State::end()
{
    // First, and without the lock: the clock's thread takes it.
    clock.stop();
    std::lock_guard<std::mutex> hold(lock);
    forgetIfInherited();
    supply.end();
}

DecoderPool::DecoderPool(Options options) : state_(std::make_unique<State>(std::move(options)))
{
    // Only the launcher, so that its start goes on beside the program's:
    // decoders are asked for once reads come, and a run that reads nothing
    // forks none.
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->supply.start();
}

DecoderPool::~DecoderPool() { end(); }

void DecoderPool::end() { state_->end(); }

OpenedPixels DecoderPool::decode(const PictureRequest& request)
{
    Pending pending = send(request);
    return receive(pending);
}

DecoderPool::Pending::Pending(Pending&& other) noexcept = default;
DecoderPool::Pending& DecoderPool::Pending::operator=(Pending&& other) noexcept = default;
DecoderPool::Pending::~Pending() = default;

DecoderPool::Pending DecoderPool::send(const PictureRequest& request) { return send(request, false); }

std::optional<PictureSize> DecoderPool::sidesOf(const PictureRequest& request)
{
    Pending pending = sendForSides(request);
    return receiveSides(pending);
}

DecoderPool::Pending DecoderPool::sendForSides(const PictureRequest& request) { return send(request, true); }

std::optional<PictureSize> DecoderPool::receiveSides(Pending& pending)
{
    std::unique_ptr<Pending::Read> read = std::move(pending.read_);
    if (!read || read->pool != this || !read->sidesOnly) return std::nullopt;
    Pending::Read::Reply reply;
    if (read->awaitReply(reply)) return std::nullopt;
    // Its word was its sides, then its end; anything else it said tells
    // nothing of them.
    reply.close();
    return read->told.told ? read->told.sides : std::nullopt;
}

DecoderPool::Pending DecoderPool::send(const PictureRequest& request, bool sidesOnly)
{
    Pending pending;
    pending.read_ = std::make_unique<Pending::Read>();
    Pending::Read& read = *pending.read_;
    read.pool = this;
    read.request = request;
    read.budget = request.budget ? std::min(request.budget, pictureMemoryBudget()) : pictureMemoryBudget();
    read.failedBefore = state_->launchesFailed();
    // Only a regular file is read (or bytes the program holds); anything
    // else is refused here, without a decoder and without waiting on it.
    if (request.path.size() > kMostPathBytes || request.ext.size() > kMostExtBytes ||
        !(read.file = request.bytes ? request.bytes->file(request.path) : PictureFile::open(request.path))) {
        read.refused = PictureRefusal{};
        return pending;
    }
    // What the read may take follows from what its decoder tells of the
    // file's header: the program reads none of its bytes (ReadLimits.h).
    const Options& o = state_->options;
    read.fixedTime = o.processorTime;
    read.fixedLimit = o.unwatchedLimit;
    read.unwatched = request.watcher == ReadWatcher::Nobody;
    read.sidesOnly = sidesOnly;
    if (read.unwatched)
        read.deadline = Clock::now() + std::max<std::chrono::milliseconds>(read.wallLimit(), kLeastDecoderWait);
    if (needsPlatformReader(request)) state_->wantPlatformReader();
    state_->reading(true);
    read.underWay = true;
    read.dispatch();
    return pending;
}

bool DecoderPool::answered(Pending& pending)
{
    Pending::Read* read = pending.read_.get();
    return !read || read->looked();
}

int DecoderPool::changes(Pending& pending)
{
    Pending::Read* read = pending.read_.get();
    if (!read) return -1;
    const bool made = read->changes.made();
    const int fd = read->changes.descriptor();
    read->watchWhatComes();
    // What changed since the read last looked told nobody: it is told now.
    if (!made) {
        std::lock_guard<std::mutex> hold(state_->lock);
        nudge(state_->supply.nudge());
    }
    return fd;
}

OpenedPixels DecoderPool::receive(Pending& pending)
{
    std::unique_ptr<Pending::Read> read = std::move(pending.read_);
    if (!read || read->pool != this) return refusedPicture();
    Pending::Read::Reply reply;
    if (const std::optional<PictureRefusal> refused = read->awaitReply(reply)) return refusedPicture(*refused);
    return read->takeReply(reply);
}

} // namespace tq
