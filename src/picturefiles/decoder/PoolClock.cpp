/*
 * The clock's thread runs keepTime under the pool's lock. Each pass drops every read whose limit
 * has passed and whose limitPassed() agrees, then sleeps until the earliest remaining limit, a
 * newly timed read, or a stop request. time() starts that thread on first use. stop() takes the
 * thread out under the lock and joins it outside. keepInherited parks a fork child's inherited
 * thread and condition in a process-wide vector, so they are never joined or destroyed.
 */
#include "picturefiles/decoder/PoolClock.h"

#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace tq::decoders {

namespace {

// A clock's thread object, and the condition its thread waited on, that a
// fork's child found: kept for the child's life, untouched (and reachable,
// not leaked).
struct Inherited {
    std::unique_ptr<std::jthread> thread;
    std::unique_ptr<std::condition_variable_any> changed;
};

void keepInherited(Inherited found)
{
    static std::mutex keeping;
    static std::vector<Inherited> kept;
    std::lock_guard<std::mutex> hold(keeping);
    kept.push_back(std::move(found));
}

} // namespace

PoolClock::~PoolClock()
{
    if (owner_ != ::getpid()) {
        keepInherited({std::move(thread_), std::move(changed_)});
        return;
    }
    stop();
}

void PoolClock::time(Timed* read)
{
    timed_.push_back(read);
    ++timings_;
    changed_->notify_all();
    // Every call bumps timings_ and wakes the wait, even while the thread runs, so the earliest
    // limit is worked out again. If starting the thread throws, thread_ stays empty and the next
    // call tries again.
    if (thread_ || stopped_) return;
    try {
        thread_ = std::make_unique<std::jthread>([this](std::stop_token stop) { keepTime(stop); });
    } catch (const std::system_error&) {
    }
}

void PoolClock::stop()
{
    std::unique_ptr<std::jthread> thread;
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopped_ = true;
        if (owner_ != ::getpid()) {
            forgetInherited();
            return;
        }
        // The thread is joined outside the lock, because keepTime holds the lock and must take it
        // again to leave its wait.
        thread = std::move(thread_);
    }
    // Its destructor asks it to stop, which wakes its wait, and joins it.
    thread.reset();
}

void PoolClock::forgetInherited()
{
    keepInherited({std::move(thread_), std::move(changed_)});
    changed_ = std::make_unique<std::condition_variable_any>();
    timed_.clear();
    owner_ = ::getpid();
}

void PoolClock::keepTime(std::stop_token stop)
{
    std::unique_lock<std::mutex> hold(lock_);
    while (!stop.stop_requested()) {
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        std::erase_if(timed_, [&](Timed* read) {
            if (read->limit() <= now && read->limitPassed()) return true;
            next = std::min(next, read->limit());
            return false;
        });
        const uint64_t seen = timings_;
        const auto timedAgain = [this, seen] { return timings_ != seen; };
        if (next == Clock::time_point::max())
            changed_->wait(hold, stop, timedAgain);
        else
            changed_->wait_until(hold, stop, next, timedAgain);
    }
}

} // namespace tq::decoders
