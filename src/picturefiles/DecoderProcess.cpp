#include "picturefiles/DecoderProcess.h"

#include "core/PictureMemory.h"
#include "picturefiles/DecoderSandbox.h"
#include "picturefiles/PictureBudget.h"
#include "picturefiles/SharedPixels.h"
#include "platform/HeapTuning.h"

#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <utility>

namespace tq {

namespace {

// ---- The messages ---------------------------------------------------------
// Each is one datagram of a sequenced-packet socket: a head, then the texts
// it counts; a reply that hands over a picture carries its memory file's
// descriptor beside it.

constexpr uint32_t kRequestMark = 0x54515251;   // "TQRQ"
constexpr uint32_t kReplyMark = 0x54515250;     // "TQRP"
// A decoder's last words when a sanitizer stops it (sanitizer builds only).
constexpr uint32_t kSanitizerMark = 0x54515341;   // "TQSA"
// The launcher's answer to a request for a decoder.
constexpr uint32_t kLaunchedMark = 0x5451444C;   // "TQDL"
// A decoder's first message: it is set up and waits for a file.
constexpr uint32_t kReadyMark = 0x54514452;   // "TQDR"
constexpr char kLaunchRequest = 'L';

struct RequestHead {
    uint32_t mark;
    int32_t reader;   // -1: the reader the extension names
    int32_t format;
    int32_t flags;
    uint64_t budget;
    uint32_t pathBytes;
    uint32_t extBytes;
};

struct ReplyHead {
    uint32_t mark;
    int32_t ok;
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;
    uint32_t errorBytes;
};

struct LaunchedHead {
    uint32_t mark;
    int32_t pid;   // 0: no decoder could be started
};

constexpr size_t kMostPathBytes = PATH_MAX;
constexpr size_t kMostExtBytes = 255;
// A reply's text is a refusal: a line, never a page.
constexpr size_t kMostErrorBytes = 1024;
constexpr size_t kMostMessageBytes = sizeof(RequestHead) + kMostPathBytes + kMostExtBytes;

// Sends bytes, with the descriptors in fds beside them; false when the peer
// is gone (never a signal: the program must not end because a decoder did).
bool sendMessage(int socket, const void* bytes, size_t size, const int* fds, size_t fdCount)
{
    iovec part{const_cast<void*>(bytes), size};
    msghdr msg{};
    msg.msg_iov = &part;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    if (fdCount) {
        msg.msg_control = control;
        msg.msg_controllen = CMSG_SPACE(fdCount * sizeof(int));
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(fdCount * sizeof(int));
        std::memcpy(CMSG_DATA(c), fds, fdCount * sizeof(int));
    }
    for (;;) {
        const ssize_t sent = ::sendmsg(socket, &msg, MSG_NOSIGNAL);
        if (sent == ssize_t(size)) return true;
        if (sent < 0 && errno == EINTR) continue;
        return false;
    }
}

// Receives one message into bytes (resized to what came), with up to two
// descriptors (closed on exec) into fds; the count of descriptors that came,
// or -1 when the peer is gone or the message was cut.
int receiveMessage(int socket, std::string& bytes, int fds[2])
{
    bytes.resize(kMostMessageBytes + kMostErrorBytes);
    iovec part{bytes.data(), bytes.size()};
    msghdr msg{};
    msg.msg_iov = &part;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t got = 0;
    do {
        got = ::recvmsg(socket, &msg, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    int count = 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
        const size_t n = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < n; ++i) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            if (count < 2)
                fds[count++] = fd;
            else
                ::close(fd);
        }
    }
    const bool cut = (msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0;
    if (got <= 0 || cut) {
        for (int i = 0; i < count; ++i) ::close(fds[i]);
        return -1;
    }
    bytes.resize(size_t(got));
    return count;
}

// Waits until socket has something to read or is closed; false when
// deadline came first.
bool waitReadable(int socket, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                 std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{socket, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::min<long long>(left.count(), INT_MAX)));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return true;   // the read will tell
    }
}

// A descriptor that reaches a process itself, not its number, which the
// system may give another process once the first has been reaped.
int processHandle(pid_t pid)
{
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    return fd >= 0 ? int(fd) : -1;
#else
    (void)pid;
    return -1;
#endif
}

void killProcess(int handle, pid_t pid)
{
#ifdef SYS_pidfd_send_signal
    if (handle >= 0) {
        ::syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0);
        return;
    }
#endif
    (void)handle;
    if (pid > 0) ::kill(pid, SIGKILL);
}

// A forked process keeps the first three descriptors and `keep`, which
// becomes descriptor 3; every other one it inherited is closed.
void keepOnly(int keep)
{
    if (keep != 3) {
        ::dup2(keep, 3);
        ::close(keep);
    }
    ::syscall(SYS_close_range, 4u, ~0u, 0u);
}

// ---- A decoder ------------------------------------------------------------

constexpr int kChannel = 3;

#if defined(__SANITIZE_ADDRESS__)
// A sanitizer's report in a decoder is a fault of the program's own code
// (the libraries are not instrumented): the decoder says so before it goes,
// and the program stops too, so the run that found it fails.
void tellSanitizerStopped()
{
    ReplyHead head{};
    head.mark = kSanitizerMark;
    sendMessage(kChannel, &head, sizeof head, nullptr, 0);
}
#endif

// The blocks made for the current request, with their memory files.
struct MadeBlock {
    const uint8_t* bytes;
    int fd;
};

std::optional<PictureRequest> parseRequest(const std::string& m, uint64_t& budget)
{
    RequestHead head{};
    if (m.size() < sizeof head) return std::nullopt;
    std::memcpy(&head, m.data(), sizeof head);
    if (head.mark != kRequestMark || head.pathBytes > kMostPathBytes || head.extBytes > kMostExtBytes ||
        m.size() != sizeof head + head.pathBytes + head.extBytes)
        return std::nullopt;
    PictureRequest request;
    request.path.assign(m.data() + sizeof head, head.pathBytes);
    request.ext.assign(m.data() + sizeof head + head.pathBytes, head.extBytes);
    if (head.reader >= 0) {
        mBitmap::ReadRoute route;
        route.reader = mBitmap::Reader(head.reader);
        route.format = head.format;
        route.flags = head.flags;
        request.reader = route;
    }
    budget = head.budget;
    return request;
}

// Decodes one request and sends the reply; false when the program is gone.
bool serveRequest(const std::string& message, PictureDecode decode)
{
    uint64_t budget = 0;
    const std::optional<PictureRequest> request = parseRequest(message, budget);
    if (!request) return false;
    setPictureMemoryBudget(budget);
    limitDecoderMemory(budget);

    std::vector<MadeBlock> made;
    const PixelsMaker make = [&made](int w, int h) {
        int fd = -1;
        std::optional<BitsBuffer> block = makeSharedPixels(w, h, fd);
        if (!block) throw std::bad_alloc();
        made.push_back({block->data(), fd});
        return std::move(*block);
    };
    ReplyHead head{};
    head.mark = kReplyMark;
    std::string error;
    int handOver = -1;
    {
        OpenedPixels opened;
        try {
            opened = decode(*request, make);
        } catch (const std::bad_alloc&) {
            opened = OpenedPixels{};
        } catch (const std::length_error&) {
            opened = OpenedPixels{};
        }
        if (opened.ok) {
            for (const MadeBlock& b : made)
                if (b.bytes == opened.pixels.data()) handOver = b.fd;
            // A decode that made its buffer elsewhere hands over a copy.
            if (handOver < 0) {
                try {
                    BitsBuffer shared = make(opened.pixels.width(), opened.pixels.height());
                    std::memcpy(shared.data(), opened.pixels.data(), opened.pixels.byteSize());
                    handOver = made.back().fd;
                } catch (const std::bad_alloc&) {
                    opened.ok = false;
                }
            }
        }
        if (handOver >= 0 && !sealSharedPixels(handOver)) handOver = -1;
        head.ok = handOver >= 0 ? 1 : 0;
        head.width = opened.pixels.width();
        head.height = opened.pixels.height();
        head.bitsPerPixel = opened.bitsPerPixel;
        if (!head.ok) error = opened.errorText.substr(0, kMostErrorBytes);
        // The buffers go with the decode: the memory file keeps the pixels.
    }
    head.errorBytes = uint32_t(error.size());
    std::string reply(reinterpret_cast<const char*>(&head), sizeof head);
    reply += error;
    const bool sent = sendMessage(kChannel, reply.data(), reply.size(), &handOver, handOver >= 0 ? 1 : 0);
    for (const MadeBlock& b : made) ::close(b.fd);
    return sent;
}

[[noreturn]] void runDecoder(int channel, pid_t launcher, PictureDecode decode)
{
    // Ends with the launcher (which also keeps it from leaving a core file).
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != launcher) ::_exit(0);   // the launcher went before the line above
    keepOnly(channel);
    ::signal(SIGPIPE, SIG_IGN);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(tellSanitizerStopped);
#endif
    // The picture memory handed over is a file to the kernel: a limit on
    // the size of files written, which the program may run under, is lifted
    // as far as it may be (the decoder writes no file).
    rlimit fileSize{};
    if (::getrlimit(RLIMIT_FSIZE, &fileSize) == 0 && fileSize.rlim_cur != fileSize.rlim_max) {
        fileSize.rlim_cur = fileSize.rlim_max;
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
    }
    // Large blocks stay in the heap (whatever the process it was forked
    // from chose), where the room reserved with huge pages is.
    platform::keepLargeBlocksInHeap();
    reserveDecoderHeap();
    confineDecoder();
    // The time a request may take starts with the request: the program
    // hands a decoder no file before it has said it is ready.
    const uint32_t readyMark = kReadyMark;
    if (!sendMessage(kChannel, &readyMark, sizeof readyMark, nullptr, 0)) ::_exit(0);
    // Free memory goes back to the system once the decoder has waited a
    // while for the next request.
    constexpr int kIdleMs = 2000;
    bool trimmed = true;
    std::string message;
    for (;;) {
        pollfd p{kChannel, POLLIN, 0};
        const int ready = ::poll(&p, 1, trimmed ? -1 : kIdleMs);
        if (ready == 0) {
            ::malloc_trim(0);
            reserveDecoderHeap();
            trimmed = true;
            continue;
        }
        if (ready < 0 && errno == EINTR) continue;
        int fds[2];
        const int count = receiveMessage(kChannel, message, fds);
        if (count < 0) break;
        for (int i = 0; i < count; ++i) ::close(fds[i]);
        if (!serveRequest(message, decode)) break;
        trimmed = false;
    }
    ::_exit(0);
}

// ---- The launcher ---------------------------------------------------------

[[noreturn]] void runLauncher(int channel, pid_t program, PictureDecode decode)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != program) ::_exit(0);   // the program went before the line above
    keepOnly(channel);
    // Decoders are reaped as they end, never left as zombies.
    struct sigaction reap {};
    reap.sa_handler = SIG_IGN;
    reap.sa_flags = SA_NOCLDWAIT;
    ::sigaction(SIGCHLD, &reap, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);

    std::string message;
    for (;;) {
        int fds[2];
        const int count = receiveMessage(kChannel, message, fds);
        if (count < 0) break;
        for (int i = 0; i < count; ++i) ::close(fds[i]);
        if (message.size() != 1 || message[0] != kLaunchRequest) continue;
        int pair[2];
        LaunchedHead head{kLaunchedMark, 0};
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
            if (!sendMessage(kChannel, &head, sizeof head, nullptr, 0)) break;
            continue;
        }
        const pid_t self = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pair[0]);
            runDecoder(pair[1], self, decode);
        }
        ::close(pair[1]);
        int handOver[2] = {pair[0], -1};
        size_t n = 0;
        if (pid > 0) {
            head.pid = pid;
            handOver[1] = processHandle(pid);
            n = handOver[1] >= 0 ? 2 : 1;
        }
        const bool sent = sendMessage(kChannel, &head, sizeof head, handOver, n);
        for (int fd : handOver)
            if (fd >= 0) ::close(fd);
        if (!sent) break;
    }
    ::_exit(0);
}

} // namespace

// ---- The program's side ---------------------------------------------------

struct DecoderPool::State {
    struct Decoder {
        int channel = -1;
        int handle = -1;   // the process's descriptor, where the system gives one
        pid_t pid = 0;
    };

    Options options;
    pid_t owner = 0;
    mutable std::mutex lock;
    int launcherChannel = -1;
    pid_t launcher = 0;
    int launchesAsked = 0;   // requests for a decoder not yet answered
    std::vector<Decoder> idle;
    std::vector<pid_t> started;   // every decoder not known to have ended

    explicit State(Options o) : options(std::move(o)), owner(::getpid()) {}

    void startLauncher()
    {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return;
        const pid_t program = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pair[0]);
            runLauncher(pair[1], program, options.decode);
        }
        ::close(pair[1]);
        if (pid < 0) {
            ::close(pair[0]);
            return;
        }
        launcher = pid;
        launcherChannel = pair[0];
        launchesAsked = 0;
    }

    // Ends the launcher (its decoders end with it) and reaps it.
    void endLauncher()
    {
        if (launcherChannel >= 0) ::close(launcherChannel);
        launcherChannel = -1;
        if (launcher > 0) {
            ::kill(launcher, SIGKILL);
            while (::waitpid(launcher, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        launcher = 0;
        launchesAsked = 0;
    }

    void endDecoder(Decoder& d)
    {
        killProcess(d.handle, d.pid);
        if (d.channel >= 0) ::close(d.channel);
        if (d.handle >= 0) ::close(d.handle);
        started.erase(std::remove(started.begin(), started.end(), d.pid), started.end());
        d = Decoder{};
    }

    // Asks the launcher for one more decoder, without waiting for it; a
    // launcher that has gone is replaced.
    bool askForDecoder()
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (launcherChannel < 0) startLauncher();
            if (launcherChannel < 0) return false;
            if (sendMessage(launcherChannel, &kLaunchRequest, 1, nullptr, 0)) {
                ++launchesAsked;
                return true;
            }
            endLauncher();
        }
        return false;
    }

    // The launcher's answer to the oldest request; nothing when it has none
    // to give (a decoder could not be started, or the launcher is gone).
    std::optional<Decoder> takeLaunched()
    {
        if (launchesAsked <= 0 || launcherChannel < 0) return std::nullopt;
        --launchesAsked;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        if (!waitReadable(launcherChannel, deadline)) {
            endLauncher();
            return std::nullopt;
        }
        std::string message;
        int fds[2] = {-1, -1};
        const int count = receiveMessage(launcherChannel, message, fds);
        if (count < 0) {
            endLauncher();
            return std::nullopt;
        }
        LaunchedHead head{};
        if (message.size() == sizeof head) std::memcpy(&head, message.data(), sizeof head);
        if (head.mark != kLaunchedMark || head.pid <= 0 || count < 1) {
            for (int i = 0; i < count; ++i) ::close(fds[i]);
            return std::nullopt;
        }
        Decoder d;
        d.channel = fds[0];
        d.handle = count > 1 ? fds[1] : -1;
        d.pid = head.pid;
        started.push_back(d.pid);
        // Its word that it is ready, within the same time as a launch.
        uint32_t mark = 0;
        if (waitReadable(d.channel, deadline) && receiveMessage(d.channel, message, fds) == 0 &&
            message.size() == sizeof mark)
            std::memcpy(&mark, message.data(), sizeof mark);
        if (mark != kReadyMark) {
            endDecoder(d);
            return std::nullopt;
        }
        return d;
    }

    // A decoder that has ended while it waited (killed, or gone with its
    // launcher) shows as readable: it is dropped, not handed a file.
    static bool stillWaiting(const Decoder& d)
    {
        pollfd p{d.channel, POLLIN, 0};
        return ::poll(&p, 1, 0) == 0;
    }

    std::optional<Decoder> takeDecoder()
    {
        std::lock_guard<std::mutex> hold(lock);
        std::optional<Decoder> taken;
        while (!idle.empty() && !taken) {
            Decoder d = idle.back();
            idle.pop_back();
            if (stillWaiting(d))
                taken = d;
            else
                endDecoder(d);
        }
        for (int attempt = 0; !taken && attempt < 2; ++attempt) {
            if (launchesAsked == 0 && !askForDecoder()) break;
            taken = takeLaunched();
        }
        // The next caller finds one ready.
        if (taken && idle.empty() && launchesAsked == 0) askForDecoder();
        return taken;
    }

    void giveBack(const Decoder& d)
    {
        std::lock_guard<std::mutex> hold(lock);
        idle.push_back(d);
    }

    void drop(Decoder d)
    {
        std::lock_guard<std::mutex> hold(lock);
        endDecoder(d);
        // A launcher that went with it is reaped now, not at the next read.
        if (launcher > 0 && ::waitpid(launcher, nullptr, WNOHANG) == launcher) {
            launcher = 0;
            endLauncher();
        }
        if (idle.empty() && launchesAsked == 0) askForDecoder();
    }

    // After a fork the state belongs to the parent: its descriptors are
    // let go of here without touching the processes behind them.
    void forgetInherited()
    {
        for (Decoder& d : idle) {
            ::close(d.channel);
            if (d.handle >= 0) ::close(d.handle);
        }
        idle.clear();
        started.clear();
        if (launcherChannel >= 0) ::close(launcherChannel);
        launcherChannel = -1;
        launcher = 0;
        launchesAsked = 0;
        owner = ::getpid();
    }
};

namespace {

OpenedPixels refused(std::string text = kLoadErrorText)
{
    OpenedPixels r;
    r.errorText = std::move(text);
    return r;
}

// The text for a decoder's refusal: the program's own message of a picture
// too large, with the size the decoder read, or the usual one.
std::string refusalText(const std::string& said)
{
    static const std::string lead = [] {
        const std::string sample = pictureTooLargeToOpenText(1, 1);
        return sample.substr(0, sample.find(": ") + 2);
    }();
    if (said.compare(0, lead.size(), lead) != 0) return kLoadErrorText;
    long long w = 0, h = 0;
    char by = 0;
    if (std::sscanf(said.c_str() + lead.size(), "%lld %c %lld", &w, &by, &h) != 3 || by != 'x' || w < 1 || h < 1)
        return kLoadErrorText;
    return pictureTooLargeToOpenText(w, h);
}

} // namespace

DecoderPool::DecoderPool(Options options) : state_(std::make_unique<State>(std::move(options)))
{
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->askForDecoder();
}

DecoderPool::~DecoderPool()
{
    if (state_->owner != ::getpid()) {
        state_->forgetInherited();
        return;
    }
    for (State::Decoder& d : state_->idle) state_->endDecoder(d);
    state_->idle.clear();
    state_->endLauncher();
}

OpenedPixels DecoderPool::decode(const PictureRequest& request)
{
    Pending pending = send(request);
    return receive(pending);
}

DecoderPool::Pending::Pending(Pending&& other) noexcept
    : pool_(std::exchange(other.pool_, nullptr)), channel_(std::exchange(other.channel_, -1)),
      handle_(std::exchange(other.handle_, -1)), pid_(std::exchange(other.pid_, 0)), deadline_(other.deadline_)
{
}

DecoderPool::Pending& DecoderPool::Pending::operator=(Pending&& other) noexcept
{
    if (this != &other) {
        end();
        pool_ = std::exchange(other.pool_, nullptr);
        channel_ = std::exchange(other.channel_, -1);
        handle_ = std::exchange(other.handle_, -1);
        pid_ = std::exchange(other.pid_, 0);
        deadline_ = other.deadline_;
    }
    return *this;
}

DecoderPool::Pending::~Pending() { end(); }

// A request not taken: its decoder may be anywhere in its decode, so it is
// ended rather than waited for.
void DecoderPool::Pending::end()
{
    if (pool_ && channel_ >= 0) pool_->state_->drop(State::Decoder{channel_, handle_, pid_});
    pool_ = nullptr;
    channel_ = handle_ = -1;
    pid_ = 0;
}

DecoderPool::Pending DecoderPool::send(const PictureRequest& request)
{
    Pending pending;
    if (request.path.size() > kMostPathBytes || request.ext.size() > kMostExtBytes) return pending;
    {
        std::lock_guard<std::mutex> hold(state_->lock);
        if (state_->owner != ::getpid()) state_->forgetInherited();
    }
    std::optional<State::Decoder> taken = state_->takeDecoder();
    if (!taken) return pending;
    State::Decoder d = *taken;

    RequestHead head{};
    head.mark = kRequestMark;
    head.reader = request.reader ? int32_t(request.reader->reader) : -1;
    head.format = request.reader ? request.reader->format : -1;
    head.flags = request.reader ? request.reader->flags : 0;
    head.budget = pictureMemoryBudget();
    head.pathBytes = uint32_t(request.path.size());
    head.extBytes = uint32_t(request.ext.size());
    std::string message(reinterpret_cast<const char*>(&head), sizeof head);
    message += request.path;
    message += request.ext;
    if (!sendMessage(d.channel, message.data(), message.size(), nullptr, 0)) {
        state_->drop(d);
        return pending;
    }
    pending.pool_ = this;
    pending.channel_ = d.channel;
    pending.handle_ = d.handle;
    pending.pid_ = d.pid;
    pending.deadline_ = std::chrono::steady_clock::now() + state_->options.timeLimit;
    return pending;
}

OpenedPixels DecoderPool::receive(Pending& pending)
{
    if (pending.pool_ != this || pending.channel_ < 0) {
        pending.end();
        return refused();
    }
    if (!waitReadable(pending.channel_, pending.deadline_)) {
        pending.end();
        return refused();
    }
    // From here the decoder is this call's: given back or dropped below.
    const State::Decoder d{pending.channel_, pending.handle_, pending.pid_};
    pending.pool_ = nullptr;
    pending.channel_ = pending.handle_ = -1;
    pending.pid_ = 0;
    std::string reply;
    int fds[2] = {-1, -1};
    const int count = receiveMessage(d.channel, reply, fds);
    ReplyHead answer{};
    if (count >= 0 && reply.size() >= sizeof answer) std::memcpy(&answer, reply.data(), sizeof answer);
#if defined(__SANITIZE_ADDRESS__)
    if (answer.mark == kSanitizerMark) {
        std::fprintf(stderr, "A picture decoder stopped on a sanitizer report (above); stopping too.\n");
        std::abort();
    }
#endif
    const bool wellFormed = count >= 0 && answer.mark == kReplyMark && answer.errorBytes <= kMostErrorBytes &&
                            reply.size() == sizeof answer + answer.errorBytes && count == (answer.ok ? 1 : 0);
    if (!wellFormed) {
        for (int i = 0; i < std::max(count, 0); ++i) ::close(fds[i]);
        state_->drop(d);
        return refused();
    }
    state_->giveBack(d);
    if (!answer.ok) return refused(refusalText(reply.substr(sizeof answer)));
    std::optional<BitsBuffer> pixels = mapSharedPixels(fds[0], answer.width, answer.height);
    ::close(fds[0]);
    if (!pixels || answer.width < 1 || answer.height < 1) return refused();
    OpenedPixels opened;
    opened.ok = true;
    opened.pixels = std::move(*pixels);
    opened.bitsPerPixel = int16_t(std::clamp(answer.bitsPerPixel, 0, 128));
    return opened;
}

bool DecoderPool::answered(const Pending& pending)
{
    if (pending.channel_ < 0) return true;
    if (std::chrono::steady_clock::now() >= pending.deadline_) return true;
    pollfd p{pending.channel_, POLLIN, 0};
    return ::poll(&p, 1, 0) != 0;
}

std::vector<pid_t> DecoderPool::decoderIds() const
{
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->started;
}

pid_t DecoderPool::launcherId() const
{
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->launcher;
}

// ---- The program's decoders ---------------------------------------------

namespace {

std::atomic<DecoderPool*> placed{nullptr};

DecoderPool& programPool()
{
    // Made once and kept to the end: the launcher goes with the program.
    static DecoderPool* pool = new DecoderPool();
    return *pool;
}

} // namespace

void startPictureDecoders() { (void)programPool(); }

DecoderPool& pictureDecoders()
{
    if (DecoderPool* p = placed.load()) return *p;
    return programPool();
}

ScopedPictureDecoders::ScopedPictureDecoders(DecoderPool& pool) : previous_(placed.exchange(&pool)) {}

ScopedPictureDecoders::~ScopedPictureDecoders() { placed.store(previous_); }

OpenedPixels readPicture(const PictureRequest& request) { return pictureDecoders().decode(request); }

struct PictureReading::Sent {
    DecoderPool& pool;
    DecoderPool::Pending pending;
};

PictureReading::PictureReading(const PictureRequest& request)
{
    DecoderPool& pool = pictureDecoders();
    sent_ = std::make_unique<Sent>(Sent{pool, pool.send(request)});
}

PictureReading::~PictureReading() = default;
PictureReading::PictureReading(PictureReading&& other) noexcept = default;
PictureReading& PictureReading::operator=(PictureReading&& other) noexcept = default;

bool PictureReading::answered() { return !sent_ || DecoderPool::answered(sent_->pending); }

OpenedPixels PictureReading::take()
{
    if (!sent_) return refused();
    OpenedPixels opened = sent_->pool.receive(sent_->pending);
    sent_.reset();
    return opened;
}

std::optional<DibRecord> readPlatformPicture(const std::string& path)
{
    mBitmap::ReadRoute platform;
    platform.reader = mBitmap::Reader::PlatformLoader;
    const OpenedPixels opened = readPicture({path, {}, platform});
    if (!opened.ok) return std::nullopt;
    return DibRecord::fromPixels(opened.pixels);
}

} // namespace tq
