// The decoders' launcher: a new image of the launcher's executable (or of a
// test program, for the decodes it names), started with nothing but its
// channel, that forks one decoder per request.
#include "picturefiles/decoder/DecoderParts.h"

#include "picturefiles/decoder/DecoderMessages.h"
#include "picturefiles/decoder/DecoderSandbox.h"
#include "picturefiles/decoder/PlatformReaderModule.h"
#include "picturefiles/decoder/ReadLimits.h"
#include "platform/HeapTuning.h"

#include <fcntl.h>
#include <linux/oom.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

// The install's launcher folder as a path from its executables' folder
// (bin to libexec/talvex-quarlend), set by the build from the folders the
// install was configured with (the top CMakeLists.txt).
#ifndef TQ_INSTALLED_LAUNCHER_FOLDER
#error "TQ_INSTALLED_LAUNCHER_FOLDER: the build sets it for this file"
#endif

// A function marked [[gnu::noinline]] here makes a call the launcher may
// make at that function alone (launcherSites in
// cmake/CheckLauncherReads.cmake): kept out of line, the call stays in it.
namespace tq::decoders {

namespace {

constexpr const char* kInstalledLauncherFolder = TQ_INSTALLED_LAUNCHER_FOLDER;

std::map<std::string, DecodeSteps>& namedDecodes()
{
    static std::map<std::string, DecodeSteps> names;
    return names;
}

std::string& executablePath()
{
    static std::string path;
    return path;
}

// Short of memory, the kernel ends the process with the highest score
// first: a decoder (and the launcher it is forked from, which a read can
// replace) before the editor and its unsaved documents.
[[gnu::noinline]] void offerToTheOutOfMemoryKiller()
{
    const int fd = ::open("/proc/self/oom_score_adj", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    const std::string most = std::to_string(OOM_SCORE_ADJ_MAX);
    (void)!::write(fd, most.data(), most.size());
    ::close(fd);
}

void liftFileSizeLimit()
{
    rlimit fileSize{};
    if (::getrlimit(RLIMIT_FSIZE, &fileSize) == 0 && fileSize.rlim_cur != fileSize.rlim_max) {
        fileSize.rlim_cur = fileSize.rlim_max;
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
    }
}

// Has the system end this process, even stopped, when the thread that
// started it ends (its parent: for a launcher, the program's thread kept
// for starting launchers, LauncherStart.cpp; for a decoder, the launcher);
// one whose parent went before the signal was asked for ends now.
void endWithParent(pid_t parent)
{
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(0);
}

// Ends one of its decoders (it may have ended already) and reaps it.
void endAndReap(pid_t pid)
{
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

DecodeSteps findDecode(const std::string& name)
{
    if (name.empty() || name == "-") return {&claimedSides, &decodePictureFile};
    const auto found = namedDecodes().find(name);
    return found == namedDecodes().end() ? DecodeSteps{} : found->second;
}

void rememberOwnExecutable()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) executablePath().assign(path, size_t(n));
}

// Empty until startPictureDecoders has run: an executable whose main does
// not start by asking whether it is a launcher must not be started as one.
const std::string& ownExecutable() { return executablePath(); }

std::string launcherExecutableFor(const std::string& decodeName)
{
    const std::string& own = ownExecutable();
    if (own.empty() || !(decodeName.empty() || decodeName == "-")) return own;
    return leanLauncherFor(own);
}

std::string leanLauncherFor(const std::string& executable)
{
    const std::string folder = executable.substr(0, executable.rfind('/') + 1);
    // The one beside it first: an executable of the build has its own copy
    // there, made with it, which an install that happens to lie above the
    // build folder must not stand in for.
    const std::string beside = folder + kLauncherExecutable;
    if (::access(beside.c_str(), X_OK) == 0) return beside;
    return folder + kInstalledLauncherFolder + "/" + kLauncherExecutable;
}

[[gnu::noinline]] void keepOnly(int keep)
{
    if (keep != kChannel) {
        ::dup2(keep, kChannel);
        ::close(keep);
    }
    ::syscall(SYS_close_range, unsigned(kChannel + 1), ~0u, 0u);
}

[[gnu::noinline]] int processHandle(pid_t pid)
{
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    return fd >= 0 ? int(fd) : -1;
#else
    (void)pid;
    return -1;
#endif
}

namespace {
std::atomic<bool> handleSignalsFail{false};
} // namespace

void failSignalsThroughHandles(bool fail) { handleSignalsFail = fail; }

[[gnu::noinline]] bool killThroughHandle(int handle)
{
#ifdef SYS_pidfd_send_signal
    // ESRCH: it has ended already, and nothing is left to do.
    if (handle >= 0 && !handleSignalsFail)
        return ::syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0) == 0 || errno == ESRCH;
#endif
    (void)handle;
    return false;
}

[[noreturn]] void runLauncher(const std::string& decodeName, pid_t program)
{
    // Started by the program with its channel as kChannel; anything else
    // it might have been left is closed.
    keepOnly(kChannel);
    // The loader has read it as the process started, and keeps binding at
    // load for the libraries loaded from here on; the decoders see no more
    // of the environment than the launcher was started with.
    ::unsetenv(kBindAtLoad);
    endWithParent(program);
    const DecodeSteps decode = findDecode(decodeName);
    if (!decode.decode) ::_exit(1);
    ::signal(SIGPIPE, SIG_IGN);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    offerToTheOutOfMemoryKiller();
    // Large blocks stay in the heap, where the room reserved with huge pages
    // is (DecoderSandbox.h).
    platform::keepLargeBlocksInHeap();
    findPlatformReaderModule();
    preparePictureLibraries();
    isolateLauncher();
    // Asked again: a change of the process's credentials would have cleared it.
    endWithParent(program);
    const pid_t launcher = ::getpid();
    // The allow-list is compiled into a memory file here, and a decoder
    // hands its picture over in one: to the kernel, files written. A limit
    // on the size of files, which the program may run under, is lifted as
    // far as it may be, for the decoders too, which set their own when they
    // confine themselves to what their block needs.
    liftFileSizeLimit();
    // Compiled once for every decoder it forks: a decoder only loads it.
    const CompiledAllowList allowList = compileAllowList();

    // The decoders it made are kept unreaped until the program lets them go
    // (ReleaseHead): until then a decoder's number is its own, and the
    // program may end it by that number where the system cannot signal
    // through its descriptor.
    std::set<pid_t> decoders;
    // The program's end of the channel closes when the program ends, however
    // it ends: the launcher ends then, and the decoders it still has with it.
    std::string message;
    for (;;) {
        int fds[2];
        const int count = receiveMessage(kChannel, message, fds);
        if (count < 0) break;
        for (int i = 0; i < count; ++i) ::close(fds[i]);
        ReleaseHead released;
        if (readHead(message, released)) {
            if (decoders.erase(released.pid)) endAndReap(released.pid);
            continue;
        }
        LaunchHead asked;
        if (!readHead(message, asked)) continue;
        // Loaded once, here, so that every decoder forked from now on
        // holds it without loading it again.
        if (asked.withPlatformReader) holdPlatformReader();
        int pair[2];
        LaunchedHead head;
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
            if (!sendHead(kChannel, head)) break;
            continue;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pair[0]);
            endWithParent(launcher);
            runDecoder(pair[1], decode, allowList);
        }
        ::close(pair[1]);
        int handOver[2] = {pair[0], -1};
        size_t n = 0;
        if (pid > 0) {
            decoders.insert(pid);
            head.pid = pid;
            handOver[1] = processHandle(pid);
            n = handOver[1] >= 0 ? 2 : 1;
        }
        const bool sent = sendHead(kChannel, head, handOver, n);
        for (int fd : handOver)
            if (fd >= 0) ::close(fd);
        if (!sent) break;
    }
    for (const pid_t pid : decoders) endAndReap(pid);
    ::_exit(0);
}

} // namespace tq::decoders

namespace tq {

NamedPictureDecode::NamedPictureDecode(const char* name, PictureDecode decode, PictureSides sides)
{
    decoders::namedDecodes()[name] = {sides ? sides : &decoders::claimedSides, decode};
}

int runDecodersLauncher(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], decoders::kLauncherArgument) == 0)
        decoders::runLauncher(argv[2], pid_t(std::atol(argv[3])));
    return 2;
}

} // namespace tq
