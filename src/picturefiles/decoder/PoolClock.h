// The pool's clock: at the wall-clock limit of a read nobody watches, it
// ends the read's decoder unless its answer has come, whether or not the
// read's asker asks after the read then (the browser asks only when the
// read's descriptor tells it, and may not), and marks the read late; and
// at each count of a read's decoder's processor time (every read's,
// watched or not), it ends one that has passed what it earned.
// A thread of its own, started with the first read it times and stopped
// with the pool; it waits on the pool's lock, and every member but stop()
// expects that lock held.
//
// A fork's child finds the parent's clock, but not its thread, which did
// not come through the fork: the thread's object and the condition it
// waits on are kept as they are, never joined nor destroyed there (joining
// would wait on a thread the child does not have, and destroying the
// condition on that thread's wait).
#pragma once

#include "picturefiles/decoder/LauncherProcess.h"

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace tq::decoders {

class PoolClock {
public:
    // A read the clock times.
    class Timed {
    public:
        // When its wall-clock limit passes, or its decoder's processor
        // time is next counted.
        virtual Clock::time_point limit() const = 0;
        // Its limit has passed (the lock held): its decoder is ended unless
        // its answer has come (the read marked late, when it was its wall
        // clock). False when the limit has moved on instead (its decoder
        // told the sides that earn it more, or its count is not spent):
        // it is timed on to the new one.
        virtual bool limitPassed() = 0;

    protected:
        ~Timed() = default;
    };

    explicit PoolClock(std::mutex& lock) : lock_(lock) {}
    // Stops the thread (stop(), in the process that started it).
    ~PoolClock();
    PoolClock(const PoolClock&) = delete;
    PoolClock& operator=(const PoolClock&) = delete;

    // Times read from now on, until it is untimed; the thread starts with
    // the first. Where no thread can be had (a limit on the user's
    // processes), a read's decoder is ended at its limit when the read is
    // next asked after.
    void time(Timed* read);
    void untime(Timed* read) { std::erase(timed_, read); }
    // Stops the clock for good and waits for its thread to end; without the
    // lock held.
    void stop();
    // After a fork (the lock held): the parent's reads and thread are not
    // this process's.
    void forgetInherited();

private:
    void keepTime(std::stop_token stop);

    std::mutex& lock_;
    std::vector<Timed*> timed_;
    std::unique_ptr<std::condition_variable_any> changed_ = std::make_unique<std::condition_variable_any>();
    uint64_t timings_ = 0;   // reads timed so far: a new one wakes the thread
    std::unique_ptr<std::jthread> thread_;
    pid_t owner_ = ::getpid();
    bool stopped_ = false;
};

} // namespace tq::decoders
