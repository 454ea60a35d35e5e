#include "picturefiles/decoder/LauncherProcess.h"

#include "picturefiles/decoder/DecoderMessages.h"
#include "picturefiles/decoder/DecoderParts.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <sstream>
#include <string>

namespace tq::decoders {

namespace {

// The first bytes of a small file of the system's (under /proc); empty when
// it cannot be read.
std::string smallFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char text[1024];
    ssize_t n = 0;
    do {
        n = ::read(fd, text, sizeof text - 1);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    return n > 0 ? std::string(text, size_t(n)) : std::string();
}

// The number of the process a process descriptor of this process's reaches,
// as the system shows it; 0 when handle is no such descriptor, -1 once
// the process has been reaped (its number may be another's then).
pid_t processOfHandle(int handle)
{
    const std::string info = smallFile("/proc/self/fdinfo/" + std::to_string(handle));
    const size_t at = info.find("\nPid:");
    long pid = 0;
    if (at == std::string::npos || std::sscanf(info.c_str() + at + 5, "%ld", &pid) != 1) return 0;
    return pid_t(pid);
}

// The parent of the process numbered pid; 0 when there is none.
pid_t parentOf(pid_t pid)
{
    const std::string stat = smallFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    char state = 0;
    long parent = 0;
    if (close == std::string::npos || std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &parent) != 2) return 0;
    return pid_t(parent);
}

// Whether the process handle reaches is numbered pid and is a child of
// parent's. Its parent is read by its number, and the number is its own
// throughout only while it is not reaped: so its descriptor is asked
// again after, and must still reach it unreaped (a signal of none through
// it is taken, where the system can send one so).
bool processIsChildOf(int handle, pid_t pid, pid_t parent)
{
    if (handle < 0 || pid <= 0 || parent <= 0 || processOfHandle(handle) != pid) return false;
    if (parentOf(pid) != parent || processOfHandle(handle) != pid) return false;
#ifdef SYS_pidfd_send_signal
    if (::syscall(SYS_pidfd_send_signal, handle, 0, nullptr, 0) != 0 && errno == ESRCH) return false;
#endif
    return true;
}

} // namespace

void neverWaitOn(int channel) { ::fcntl(channel, F_SETFL, ::fcntl(channel, F_GETFL) | O_NONBLOCK); }

bool Launcher::askForDecoder(bool withPlatformReader)
{
    LaunchHead head;
    head.withPlatformReader = withPlatformReader ? 1 : 0;
    if (!sendHead(channel, head)) return false;
    asked.push_back(Clock::now());
    return true;
}

bool Launcher::overdue() const { return !asked.empty() && Clock::now() - asked.front() > kLaunchLimit; }

bool Launcher::ending() const
{
    if (channel < 0 || !running) return true;
    pollfd p{channel, 0, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP);
}

void Launcher::release(pid_t decoder)
{
    ReleaseHead release;
    release.pid = decoder;
    if (channel >= 0) sendHead(channel, release);
    --held;
    if (retired && held == 0) end();
}

void Launcher::end()
{
    if (channel >= 0) ::close(channel);
    channel = -1;
    asked.clear();
    if (pid > 0) ::kill(pid, SIGKILL);
    reap();
}

bool Launcher::reap()
{
    if (pid <= 0) return true;
    const pid_t got = ::waitpid(pid, nullptr, WNOHANG);
    if (got == 0 || (got < 0 && errno == EINTR)) return false;
    // Its decoders are not its children any more: their numbers may be
    // given to other processes once they end.
    running = false;
    pid = 0;
    return true;
}

void Launcher::killAndReap()
{
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid = 0;
    running = false;
}

// The program takes a decoder's pixels that are not sealed against writes
// only once it knows it has ended: hence its process's descriptor beside
// its channel.
Decoder::Answer Decoder::fromAnswer(const std::shared_ptr<Launcher>& l, Decoder& made)
{
    std::string message;
    int fds[2] = {-1, -1};
    const int count = receiveMessage(l->channel, message, fds);
    if (count < 0) return Answer::Gone;
    l->asked.pop_front();
    LaunchedHead head;
    if (!readHead(message, head) || head.pid <= 0) {
        for (int i = 0; i < count; ++i) ::close(fds[i]);
        return Answer::NoDecoder;
    }
    // A decoder is taken only once the process its launcher named is
    // checked to be that launcher's child: a launcher that lied could
    // otherwise have the program end another process of the user's. One
    // that is not is let go untouched.
    if (count < 2 || !processIsChildOf(fds[1], head.pid, l->pid)) {
        for (int i = 0; i < count; ++i) ::close(fds[i]);
        // A launcher ends and reaps only a decoder of its own that it is
        // told of.
        ReleaseHead release;
        release.pid = head.pid;
        sendHead(l->channel, release);
        return Answer::NoDecoder;
    }
    Decoder d;
    d.pid = head.pid;
    d.launcher = l;
    ++l->held;
    l->madeOne = true;
    d.channel = fds[0];
    d.handle = fds[1];
    neverWaitOn(d.channel);
    d.readyBy = Clock::now() + kLaunchLimit;
    made = d;
    return Answer::Made;
}

std::optional<std::chrono::milliseconds> Decoder::processorTime() const
{
    if (pid <= 0 || handle < 0) return std::nullopt;
    const std::string stat = smallFile("/proc/" + std::to_string(pid) + "/stat");
    // After the command's closing parenthesis: the state (field 3) and ten
    // fields more, then its user time (14) and system time (15), in ticks.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string skipped;
    for (int field = 3; field < 14; ++field) fields >> skipped;
    unsigned long long user = 0, system = 0;
    if (!(fields >> user >> system)) return std::nullopt;
    // Read by its number, which was its own throughout only if its
    // descriptor still reaches it unreaped after.
    if (processOfHandle(handle) != pid) return std::nullopt;
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (ticks <= 0) return std::nullopt;
    return std::chrono::milliseconds((user + system) * 1000 / (unsigned long long)(ticks));
}

void Decoder::kill() const
{
    if (killThroughHandle(handle)) return;
    // Its number is its own while its launcher keeps it unreaped: a
    // launcher that has not ended, and is still its parent.
    if (pid > 0 && launcher && launcher->running && parentOf(pid) == launcher->pid) ::kill(pid, SIGKILL);
}

void Decoder::letGo()
{
    kill();
    if (channel >= 0) ::close(channel);
    if (handle >= 0) ::close(handle);
    if (const std::shared_ptr<Launcher> l = launcher) l->release(pid);
    *this = Decoder{};
}

void Decoder::forget() const
{
    ::close(channel);
    ::close(handle);
}

} // namespace tq::decoders
