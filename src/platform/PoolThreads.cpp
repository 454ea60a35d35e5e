#include "platform/PoolThreads.h"

#include <QSemaphore>
#include <QString>
#include <QThreadPool>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tq::platform {

namespace {

// The threads that failed to start while a pool was being filled: Qt says
// each failure in its log (the only word of it), which is taken here.
std::atomic<int> failedStarts{0};
QtMessageHandler passedOn = nullptr;

void countFailedStarts(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QThread::start: Thread creation error"))) {
        ++failedStarts;
        return;
    }
    if (passedOn) passedOn(type, context, message);
}

// The threads running on the whole system, which no user's outnumber: the
// total of /proc/loadavg's "running/total"; 0 when it cannot be read.
long threadsOnTheSystem()
{
    std::FILE* f = std::fopen("/proc/loadavg", "re");
    if (!f) return 0;
    double load[3];
    long running = 0, total = 0;
    const int read = std::fscanf(f, "%lf %lf %lf %ld/%ld", &load[0], &load[1], &load[2], &running, &total);
    std::fclose(f);
    return read == 5 && total > 0 ? total : 0;
}

// How many more threads (or processes) the system lets the user start now,
// or at least `enough` when it lets the user start that many: the limit on
// the user's processes less the threads the user's processes run. No limit
// holds for the superuser. The user's threads are counted in /proc (each
// process a folder its user owns) only where the limit is near: a limit
// that leaves enough room beside every thread of the system needs no
// count, and a start does without the walk.
long startableThreads(long enough)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NPROC, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || ::getuid() == 0)
        return LONG_MAX;
    if (const long all = threadsOnTheSystem(); all > 0 && long(limit.rlim_cur) - all >= enough)
        return long(limit.rlim_cur) - all;
    const uid_t user = ::getuid();
    long running = 0;
    DIR* processes = ::opendir("/proc");
    if (!processes) return LONG_MAX;
    while (const dirent* entry = ::readdir(processes)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
        const std::string folder = std::string("/proc/") + entry->d_name;
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0 || st.st_uid != user) continue;
        std::FILE* status = std::fopen((folder + "/status").c_str(), "re");
        if (!status) continue;
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "Threads:", 8) == 0) running += std::atol(line + 8);
        std::fclose(status);
    }
    ::closedir(processes);
    return long(limit.rlim_cur) - running;
}

} // namespace

int keepPoolThreads(QThreadPool& pool, int least)
{
    // Under a limit on the user's processes, half of what it leaves: the
    // rest is for the decoders each read needs, and for what else runs.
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
    // A thread reads the environment as it starts (Qt chooses its event
    // dispatcher so), and the program may still set it once this returns:
    // each thread says when it has come as far as its first work, and the
    // started ones are waited for (a while at most: a failure Qt did not
    // word as expected must not hold the program up for good).
    struct Gate {
        QSemaphore open;
        QSemaphore arrived;
    };
    static std::deque<Gate> gates;
    Gate* gate = &gates.emplace_back();
    failedStarts = 0;
    passedOn = qInstallMessageHandler(countFailedStarts);
    for (int i = 0; i < most; ++i)
        pool.start([gate] {
            gate->arrived.release();
            gate->open.acquire();
        });
    qInstallMessageHandler(passedOn);
    passedOn = nullptr;
    const int failed = failedStarts.exchange(0);
    gate->arrived.tryAcquire(most - failed, 5000);
    gate->open.release(most);
    return most - failed;
}

bool keepPaintingThreads()
{
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int kept = keepPoolThreads(pool, 1);
    return kept > 0 && kept == pool.maxThreadCount();
}

} // namespace tq::platform
