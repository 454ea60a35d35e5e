#include "picturefiles/decoder/LauncherStart.h"

#include "picturefiles/decoder/DecoderMessages.h"
#include "picturefiles/decoder/DecoderParts.h"
#include "picturefiles/decoder/DecoderSandbox.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tq::decoders {

namespace {

// The environment a launcher starts with: none of the user's, but for what
// the executable needs to start as the program did (the search path of the
// libraries it was started with) and, in the tests' sanitizer builds, the
// sanitizers' options; and the loader told to bind every library call as
// it loads a library (kBindAtLoad), which the launcher drops again once
// started.
class LauncherEnvironment {
public:
    LauncherEnvironment()
    {
        for (const char* name : {"LD_LIBRARY_PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* value = std::getenv(name)) kept_.push_back(std::string(name) + "=" + value);
        kept_.push_back(std::string(kBindAtLoad) + "=1");
        for (std::string& entry : kept_) list_.push_back(entry.data());
        list_.push_back(nullptr);
    }
    char* const* list() const { return list_.data(); }

private:
    std::vector<std::string> kept_;
    std::vector<char*> list_;
};

std::shared_ptr<Launcher> spawnLauncher(const std::string& decodeName);

// A launcher ends when the program does (its parent-death signal), but the
// system counts the thread that started it as its parent, not the process:
// started from a read's thread (the browser's), it would end with that
// thread. So every launcher is started from one thread kept for the life
// of the process.
class LauncherStarter {
public:
    // The starter of this process; a new one in a fork's child, where the
    // parent's thread did not come through.
    static LauncherStarter* ofThisProcess()
    {
        static std::mutex made;
        static LauncherStarter* starter = nullptr;
        // Kept to the end, as the thread waits on it; the parent's, in a
        // fork's child, is left untouched (and held, not leaked).
        [[maybe_unused]] static LauncherStarter* inherited = nullptr;
        std::lock_guard<std::mutex> hold(made);
        if (starter && starter->owner_ == ::getpid()) return starter;
        auto* fresh = new LauncherStarter;
        try {
            std::thread(&LauncherStarter::run, fresh).detach();
        } catch (const std::system_error&) {
            delete fresh;
            return nullptr;
        }
        inherited = std::exchange(starter, fresh);
        return starter;
    }

    std::shared_ptr<Launcher> start(const std::string& decodeName)
    {
        std::lock_guard<std::mutex> oneAtATime(callers_);
        std::unique_lock<std::mutex> hold(lock_);
        asked_ = &decodeName;
        changed_.notify_all();
        changed_.wait(hold, [this] { return asked_ == nullptr; });
        return std::move(started_);
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            changed_.wait(hold, [this] { return asked_ != nullptr; });
            started_ = spawnLauncher(*asked_);
            asked_ = nullptr;
            changed_.notify_all();
        }
    }

    const pid_t owner_ = ::getpid();
    std::mutex callers_;
    std::mutex lock_;
    std::condition_variable changed_;
    const std::string* asked_ = nullptr;
    std::shared_ptr<Launcher> started_;
};

} // namespace

std::shared_ptr<Launcher> startLauncher(const std::string& decodeName)
{
    // Where no thread can be kept (a limit on the user's processes), the
    // caller starts it: a launcher that ends with its thread is replaced
    // at the next read.
    if (LauncherStarter* starter = LauncherStarter::ofThisProcess()) return starter->start(decodeName);
    return spawnLauncher(decodeName);
}

namespace {

std::shared_ptr<Launcher> spawnLauncher(const std::string& decodeName)
{
    const std::string exe = launcherExecutableFor(decodeName);
    int pair[2];
    if (exe.empty() || ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return nullptr;
    // Its end becomes kChannel there; one that is kChannel here already
    // would keep its close-on-exec mark through the move.
    if (pair[1] == kChannel) {
        const int moved = ::fcntl(pair[1], F_DUPFD_CLOEXEC, kChannel + 1);
        ::close(pair[1]);
        pair[1] = moved;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], kChannel);
    // Nothing of the user's: no standard output or error a decoder taken
    // over could write to (a terminal, a log the user kept).
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, kChannel + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const std::string decodeArgument = decodeName.empty() ? "-" : decodeName;
    const std::string programId = std::to_string(::getpid());
    char* const argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>(kLauncherArgument),
                          const_cast<char*>(decodeArgument.c_str()), const_cast<char*>(programId.c_str()), nullptr};
    const LauncherEnvironment environment;
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, exe.c_str(), &actions, &attributes, argv, environment.list());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pair[1]);
    if (pair[1] < 0 || failed != 0) {
        ::close(pair[0]);
        return nullptr;
    }
    neverWaitOn(pair[0]);
    auto launcher = std::make_shared<Launcher>();
    launcher->pid = pid;
    launcher->channel = pair[0];
    launcher->addressLimit = addressSpaceLimit();
    return launcher;
}

} // namespace

} // namespace tq::decoders
