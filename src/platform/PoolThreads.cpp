#include "platform/PoolThreads.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tq::platform {

namespace {

// How long the threads a pool started are waited for to come as far as
// their first work. A thread the system started comes at once; only one a
// start failed to make (another process took its place after the count
// below) never comes, and the wait then ends the program's start with its
// word, rather than let it hang: long, so that a loaded machine's slowness
// is never taken for that.
constexpr int kArrivalWaitMs = 30000;

// The threads of the count below: each says its id and holds its place
// until let go.
struct Probe {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<pid_t> ids;
    bool letGo = false;
};

void* holdPlace(void* probe)
{
    auto* p = static_cast<Probe*>(probe);
    std::unique_lock<std::mutex> hold(p->lock);
    p->ids.push_back(::gettid());
    p->changed.notify_all();
    p->changed.wait(hold, [p] { return p->letGo; });
    return nullptr;
}

// How many more threads (or processes) the system lets the user start now,
// up to `enough`: as many threads started as it lets start, each holding
// its place until all are counted, by the results of their starts (the one
// word the system gives of a limit, whichever limit it is). Each is gone
// from the system's count before this returns: a thread joined may still
// be counted a moment (the system frees its place after it wakes the
// joiner), so its id is asked after until the system knows it no more.
long startableThreads(long enough)
{
    // No limit on the user's processes (none binds the superuser): every
    // start is made, and the count would only cost the start its threads.
    rlimit limit{};
    if (::getuid() == 0 || (::getrlimit(RLIMIT_NPROC, &limit) == 0 && limit.rlim_cur == RLIM_INFINITY))
        return enough;
    Probe probe;
    std::vector<pthread_t> started;
    started.reserve(size_t(std::max(enough, 0L)));
    for (long i = 0; i < enough; ++i) {
        pthread_t thread{};
        if (::pthread_create(&thread, nullptr, holdPlace, &probe) != 0) break;
        started.push_back(thread);
    }
    {
        // Every thread started runs: each is waited for until it said its id.
        std::unique_lock<std::mutex> hold(probe.lock);
        probe.changed.wait(hold, [&] { return probe.ids.size() == started.size(); });
        probe.letGo = true;
    }
    probe.changed.notify_all();
    for (pthread_t thread : started) ::pthread_join(thread, nullptr);
    for (pid_t id : probe.ids)
        while (::syscall(SYS_tgkill, ::getpid(), id, 0) == 0) std::this_thread::yield();
    return long(started.size());
}

} // namespace

int keepPoolThreads(QThreadPool& pool, int least)
{
    // Half of what the system lets start: the rest is for the decoders
    // each read needs, and for what else runs.
    const long room = startableThreads(2 * long(std::max(pool.maxThreadCount(), least)));
    const int most = int(std::min<long>(pool.maxThreadCount(), std::max<long>(least, room / 2)));
    if (most < 1 || room < 1) return 0;
    pool.setMaxThreadCount(most);
    // Never expired: an expired thread is started again when work comes,
    // and may fail then.
    pool.setExpiryTimeout(-1);
    // Each thread holds its first work until all are started, so that every
    // start makes a new thread rather than handing work to one already
    // free. The gate is kept for the program's run: work handed to a thread
    // that never started holds it for good.
    //
    // The threads kept are those that come as far as their first work: a
    // start that failed leaves Qt's pool a thread it counts busy for good
    // and says so only in its log. Waiting for them also lets each read the
    // environment as it starts (Qt chooses its event dispatcher so) before
    // the program may set it, once this returns.
    struct Gate {
        QSemaphore open;
        QSemaphore arrived;
    };
    static std::deque<Gate> gates;
    Gate* gate = &gates.emplace_back();
    for (int i = 0; i < most; ++i)
        pool.start([gate] {
            gate->arrived.release();
            gate->open.acquire();
        });
    const int kept = gate->arrived.tryAcquire(most, kArrivalWaitMs) ? most : gate->arrived.available();
    gate->open.release(most);
    return kept;
}

bool keepPaintingThreads()
{
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int kept = keepPoolThreads(pool, 1);
    return kept > 0 && kept == pool.maxThreadCount();
}

} // namespace tq::platform
