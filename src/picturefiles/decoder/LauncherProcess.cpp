#include "picturefiles/decoder/LauncherProcess.h"

#include "picturefiles/decoder/DecoderMessages.h"
#include "picturefiles/decoder/DecoderParts.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace tq::decoders {

void neverWaitOn(int channel) { ::fcntl(channel, F_SETFL, ::fcntl(channel, F_GETFL) | O_NONBLOCK); }

bool Launcher::askForDecoder()
{
    if (!sendHead(channel, LaunchHead{})) return false;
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
    Decoder d;
    d.pid = head.pid;
    d.launcher = l;
    ++l->held;
    l->madeOne = true;
    d.channel = count >= 1 ? fds[0] : -1;
    d.handle = count >= 2 ? fds[1] : -1;
    if (d.channel < 0 || d.handle < 0) {
        d.letGo();
        return Answer::NoDecoder;
    }
    neverWaitOn(d.channel);
    d.readyBy = Clock::now() + kLaunchLimit;
    made = d;
    return Answer::Made;
}

void Decoder::kill() const
{
    const bool numberIsItsOwn = launcher && launcher->running;
    killProcess(handle, numberIsItsOwn ? pid : 0);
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
