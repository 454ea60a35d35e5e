// The program's side of the decoder processes: its launcher, the decoders
// made ahead, and each read's way to its answer.
#include "picturefiles/decoder/DecoderParts.h"

#include "core/PictureMemory.h"
#include "picturefiles/decoder/DecoderMessages.h"
#include "picturefiles/decoder/SharedPixels.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tq {

using namespace decoders;

namespace {

using Clock = std::chrono::steady_clock;

// How long a launcher may take to answer a request for a decoder, and the
// decoder to say it is ready: one that takes longer is replaced.
constexpr std::chrono::seconds kLaunchLimit{10};
// How many decoders are kept ready beyond the reads that wait for one: one,
// so that the next read finds one made, or as many as reads have at work,
// so that the next reads side by side (the browser's) find theirs made
// too. Decoders are made as reads need them: a run that reads one picture
// makes two.
constexpr size_t kAhead = 1;
// How many decoders a read is sent to, when each is found dead before it
// took the request (it had read nothing of the file then): killed while it
// waited, or ended with its launcher. Every decoder made for the browser's
// reads side by side may have gone at once (with the launcher, or killed
// together), and one more is new.
constexpr int kMostSendings = 4 + 2;
// How many launches may fail in a row, while a read waits for a decoder,
// before it is told that none can be had: a launcher that could not be
// started, or that ended before it made a decoder, or that could not make
// one (a process limit).
constexpr uint64_t kMostFailedLaunches = 3;

// The environment a launcher starts with: none of the user's, but for what
// the executable needs to start as the program did (the search path of the
// libraries it was started with) and, in the tests' sanitizer builds, the
// sanitizers' options.
class LauncherEnvironment {
public:
    LauncherEnvironment()
    {
        for (const char* name : {"LD_LIBRARY_PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* value = std::getenv(name)) kept_.push_back(std::string(name) + "=" + value);
        for (std::string& entry : kept_) list_.push_back(entry.data());
        list_.push_back(nullptr);
    }
    char* const* list() const { return list_.data(); }

private:
    std::vector<std::string> kept_;
    std::vector<char*> list_;
};

// A launcher, as the program knows it.
struct Launcher {
    pid_t pid = 0;
    int channel = -1;
    std::deque<Clock::time_point> asked;   // when each unanswered request went
    bool madeOne = false;   // it has made a decoder
    // Not known to have ended: the decoders it made are its children, kept
    // unreaped until the program lets them go, so their numbers are theirs.
    bool running = true;
    // Asked for nothing more; ended once the program holds none of its
    // decoders.
    bool retired = false;
    int held = 0;   // its decoders the program holds
};

struct Decoder {
    int channel = -1;
    int handle = -1;   // the process's descriptor
    pid_t pid = 0;
    std::shared_ptr<Launcher> launcher;
    Clock::time_point readyBy{};   // when it must have said it is ready
};

// The program's end of a channel: never waited on in a send (a launcher or
// decoder that has stopped must not stop the program).
void neverWaitOn(int channel) { ::fcntl(channel, F_SETFL, ::fcntl(channel, F_GETFL) | O_NONBLOCK); }

} // namespace

struct DecoderPool::State {
    Options options;
    pid_t owner = 0;
    std::mutex lock;
    std::shared_ptr<Launcher> launcher;   // the one asked for decoders
    std::vector<std::shared_ptr<Launcher>> others;   // retired or ended, not yet reaped
    std::vector<Decoder> launched;   // answered for, not yet ready
    std::deque<Decoder> idle;        // ready, the oldest first
    uint64_t failedLaunches = 0;     // ever
    size_t waiting = 0;              // reads that asked and have no decoder yet
    size_t underWay = 0;             // reads asked and not yet taken or let go

    explicit State(Options o) : options(std::move(o)), owner(::getpid()) {}

    // ---- Launchers (the lock held) ----

    // Starts a launcher from its executable, with nothing of the program's
    // but its channel.
    bool startLauncher()
    {
        const std::string exe = launcherExecutableFor(options.decode);
        int pair[2];
        if (exe.empty() || ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
            ++failedLaunches;
            return false;
        }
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
        const std::string decodeName = options.decode.empty() ? "-" : options.decode;
        const std::string programId = std::to_string(::getpid());
        char* const argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>(kLauncherArgument),
                              const_cast<char*>(decodeName.c_str()), const_cast<char*>(programId.c_str()), nullptr};
        const LauncherEnvironment environment;
        pid_t pid = 0;
        const int failed = ::posix_spawn(&pid, exe.c_str(), &actions, &attributes, argv, environment.list());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(pair[1]);
        if (pair[1] < 0 || failed != 0) {
            ::close(pair[0]);
            ++failedLaunches;
            return false;
        }
        neverWaitOn(pair[0]);
        launcher = std::make_shared<Launcher>();
        launcher->pid = pid;
        launcher->channel = pair[0];
        return true;
    }

    // Ends a launcher: its channel closes (a launcher that runs ends the
    // decoders it still has then) and it is killed, even when stopped; it
    // is reaped now or at a later look. Its decoders the program holds are
    // left to the program.
    void endLauncher(std::shared_ptr<Launcher> l)
    {
        if (l->channel >= 0) ::close(l->channel);
        l->channel = -1;
        l->asked.clear();
        if (l->pid > 0) ::kill(l->pid, SIGKILL);
        if (launcher == l) launcher.reset();
        if (std::find(others.begin(), others.end(), l) == others.end()) others.push_back(l);
        reap(*l);
    }

    // Reaps a launcher that has ended, without waiting; true once it is.
    static bool reap(Launcher& l)
    {
        if (l.pid <= 0) return true;
        const pid_t got = ::waitpid(l.pid, nullptr, WNOHANG);
        if (got == 0 || (got < 0 && errno == EINTR)) return false;
        // Its decoders are not its children any more: their numbers may be
        // given to other processes once they end.
        l.running = false;
        l.pid = 0;
        return true;
    }

    // A launcher that does not answer in its limit is asked for nothing more
    // and replaced; the decoders it made stay good, and it is ended once the
    // program lets the last of them go.
    void retire(std::shared_ptr<Launcher> l)
    {
        l->retired = true;
        l->asked.clear();
        if (launcher == l) launcher.reset();
        others.push_back(l);
        if (l->held == 0) endLauncher(l);
    }

    // A launcher found ended (its channel closed, or reaped): one that
    // ended before it made a decoder counts as a launch that failed.
    void launcherGone(std::shared_ptr<Launcher> l)
    {
        if (!l->madeOne) ++failedLaunches;
        endLauncher(l);
    }

    // Asks the launcher for one more decoder, without waiting for it; a
    // launcher that has gone is replaced, once.
    bool askForDecoder()
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!launcher && !startLauncher()) return false;
            if (sendHead(launcher->channel, LaunchHead{})) {
                launcher->asked.push_back(Clock::now());
                return true;
            }
            launcherGone(launcher);
        }
        return false;
    }

    // Asks for decoders until there is one for each read that waits and as
    // many more as reads have at work (kAhead at least), made or asked for.
    void askAhead()
    {
        const size_t ahead = std::max(kAhead, underWay - waiting);
        while (idle.size() + launched.size() + (launcher ? launcher->asked.size() : 0) < waiting + ahead)
            if (!askForDecoder()) return;
    }

    // ---- Decoders ----

    // Ends d, even when stopped: through its process's descriptor, or, where
    // the system cannot signal through that, by its number while that is
    // still its own (its launcher keeps it unreaped).
    static void killDecoder(const Decoder& d)
    {
        const bool numberIsItsOwn = d.launcher && d.launcher->running;
        killProcess(d.handle, numberIsItsOwn ? d.pid : 0);
    }

    // Lets d go (the lock held): ended, its descriptors closed, and its
    // launcher told it may reap it.
    void letGoLocked(Decoder& d)
    {
        killDecoder(d);
        if (d.channel >= 0) ::close(d.channel);
        if (d.handle >= 0) ::close(d.handle);
        if (const std::shared_ptr<Launcher> l = d.launcher) {
            ReleaseHead release;
            release.pid = d.pid;
            if (l->channel >= 0) sendHead(l->channel, release);
            --l->held;
            if (l->retired && l->held == 0) endLauncher(l);
        }
        d = Decoder{};
    }

    void end(const Decoder& d)
    {
        std::lock_guard<std::mutex> hold(lock);
        killDecoder(d);
    }

    void letGo(Decoder& d)
    {
        std::lock_guard<std::mutex> hold(lock);
        letGoLocked(d);
    }

    // The launcher's answer to its oldest request: a decoder with its
    // channel and its process's descriptor (the program takes a decoder's
    // pixels only once it knows it has ended), or none.
    void takeAnswer()
    {
        const std::shared_ptr<Launcher> l = launcher;
        std::string message;
        int fds[2] = {-1, -1};
        const int count = receiveMessage(l->channel, message, fds);
        if (count < 0) {
            launcherGone(l);
            return;
        }
        l->asked.pop_front();
        LaunchedHead head;
        if (!readHead(message, head) || head.pid <= 0) {
            for (int i = 0; i < count; ++i) ::close(fds[i]);
            ++failedLaunches;
            return;
        }
        Decoder d;
        d.pid = head.pid;
        d.launcher = l;
        ++l->held;
        l->madeOne = true;
        d.channel = count >= 1 ? fds[0] : -1;
        d.handle = count >= 2 ? fds[1] : -1;
        if (d.channel < 0 || d.handle < 0) {
            ++failedLaunches;
            letGoLocked(d);
            return;
        }
        neverWaitOn(d.channel);
        d.readyBy = Clock::now() + kLaunchLimit;
        launched.push_back(d);
    }

    // Takes in, without waiting, what has come: the launcher's answers, the
    // word of the decoders answered for that they are ready, a launcher or
    // a decoder past its limit (the lock held).
    void look()
    {
        if (owner != ::getpid()) forgetInherited();
        std::erase_if(others, [](const std::shared_ptr<Launcher>& l) { return l->channel < 0 && reap(*l); });
        if (launcher && reap(*launcher)) launcherGone(launcher);
        while (launcher && !launcher->asked.empty() && readableNow(launcher->channel)) takeAnswer();
        if (launcher && !launcher->asked.empty() && Clock::now() - launcher->asked.front() > kLaunchLimit)
            retire(launcher);
        for (size_t i = 0; i < launched.size();) {
            Decoder& d = launched[i];
            if (readableNow(d.channel)) {
                std::string message;
                int fds[2] = {-1, -1};
                ReadyHead ready;
                const int count = receiveMessage(d.channel, message, fds);
                for (int k = 0; k < count; ++k) ::close(fds[k]);
                if (count == 0 && readHead(message, ready))
                    idle.push_back(d);
                else
                    letGoLocked(d);
            } else if (Clock::now() > d.readyBy) {
                letGoLocked(d);
            } else {
                ++i;
                continue;
            }
            launched.erase(launched.begin() + std::ptrdiff_t(i));
        }
    }

    // A decoder that has ended while it waited (killed, or gone with its
    // launcher) shows as readable: it is dropped, not handed a file.
    static bool stillWaiting(const Decoder& d) { return !readableNow(d.channel); }

    // A decoder ready for a request, taken without waiting; none when none
    // is ready yet, and the read is counted as waiting for one (`counted`,
    // the read's own mark, until it has one or goes). More are asked for,
    // so that the waiting reads and the next one find them.
    std::optional<Decoder> takeReady(bool& counted)
    {
        std::lock_guard<std::mutex> hold(lock);
        look();
        std::optional<Decoder> taken;
        while (!idle.empty() && !taken) {
            Decoder d = idle.front();
            idle.pop_front();
            if (stillWaiting(d))
                taken = d;
            else
                letGoLocked(d);
        }
        if (bool(taken) == counted) {
            counted = !counted;
            counted ? ++waiting : --waiting;
        }
        askAhead();
        return taken;
    }

    // A read that waited for a decoder and goes without one.
    void stopWaiting(bool& counted)
    {
        std::lock_guard<std::mutex> hold(lock);
        if (counted) --waiting;
        counted = false;
    }

    // A read comes under way, or leaves.
    void reading(bool starts)
    {
        std::lock_guard<std::mutex> hold(lock);
        starts ? ++underWay : --underWay;
    }

    uint64_t launchesFailed()
    {
        std::lock_guard<std::mutex> hold(lock);
        return failedLaunches;
    }

    // Waits, up to the deadline, until something a decoder comes from may
    // have changed: an answer, a decoder's word, a limit passed. Only a read
    // that must wait (receive) calls this; it waits without the lock.
    void waitForChange(Clock::time_point deadline)
    {
        std::vector<pollfd> watched;
        Clock::time_point until = deadline;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (launcher && !launcher->asked.empty()) {
                watched.push_back({launcher->channel, POLLIN, 0});
                until = std::min(until, launcher->asked.front() + kLaunchLimit);
            }
            for (const Decoder& d : launched) {
                watched.push_back({d.channel, POLLIN, 0});
                until = std::min(until, d.readyBy);
            }
        }
        // Nothing to wait for: the next look asks for a decoder anew.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (watched.empty() || left <= 0) return;
        ::poll(watched.data(), nfds_t(watched.size()), int(std::min<long long>(left, 1000)));
    }

    // After a fork the state belongs to the parent: its descriptors are
    // let go of here without touching the processes behind them.
    void forgetInherited()
    {
        const auto close = [](const Decoder& d) {
            ::close(d.channel);
            ::close(d.handle);
        };
        std::for_each(launched.begin(), launched.end(), close);
        std::for_each(idle.begin(), idle.end(), close);
        launched.clear();
        idle.clear();
        if (launcher) others.push_back(launcher);
        for (const std::shared_ptr<Launcher>& l : others)
            if (l->channel >= 0) ::close(l->channel);
        launcher.reset();
        others.clear();
        owner = ::getpid();
    }

    // Ends every decoder held and every launcher, and reaps the launchers.
    void endAll()
    {
        for (Decoder& d : launched) letGoLocked(d);
        launched.clear();
        for (Decoder& d : idle) letGoLocked(d);
        idle.clear();
        if (launcher) endLauncher(launcher);
        const std::vector<std::shared_ptr<Launcher>> ended = std::exchange(others, {});
        for (const std::shared_ptr<Launcher>& l : ended) {
            if (l->channel >= 0) endLauncher(l);
            if (l->pid > 0) {
                ::kill(l->pid, SIGKILL);
                while (::waitpid(l->pid, nullptr, 0) < 0 && errno == EINTR) {
                }
                l->pid = 0;
                l->running = false;
            }
        }
        others.clear();
    }
};

// One read: its request and file, the decoder it was given, and how far it
// has come.
struct DecoderPool::Pending::Read {
    DecoderPool* pool = nullptr;
    PictureRequest request;
    std::optional<PictureFile> file;
    uint64_t budget = 0;
    Decoder decoder;
    Clock::time_point deadline{};
    uint64_t failedBefore = 0;   // the pool's failed launches when it was asked
    bool taken = false;    // the decoder said it has the request
    int sendings = 0;
    bool waiting = false;  // counted among the reads that wait for a decoder
    bool underWay = false; // counted among the reads under way
    std::optional<PictureRefusal> refused;   // the answer, when no decoder will give one
    std::string early;     // a message answered() read that receive() is to take

    ~Read()
    {
        if (!pool) return;
        pool->state_->stopWaiting(waiting);
        if (underWay) pool->state_->reading(false);
        // A request not taken: its decoder may be anywhere in its decode, so
        // it is ended rather than waited for.
        if (decoder.channel >= 0) pool->state_->letGo(decoder);
    }

    // Hands the request to a decoder of its own when one is ready, without
    // waiting (another one, when one is found dead before it took it); true
    // once it has one, or its answer (none can be had).
    bool dispatch()
    {
        State& state = *pool->state_;
        while (!refused && decoder.channel < 0) {
            std::optional<Decoder> d;
            if (sendings < kMostSendings) d = state.takeReady(waiting);
            if (!d) {
                if (sendings >= kMostSendings || state.launchesFailed() - failedBefore >= kMostFailedLaunches) {
                    refused = PictureRefusal{PictureRefusal::Kind::NoDecoder};
                    state.stopWaiting(waiting);
                }
                break;
            }
            ++sendings;
            decoder = *d;
            taken = false;
            RequestHead head;
            head.reader = request.reader ? int32_t(request.reader->reader) : -1;
            head.format = request.reader ? request.reader->format : -1;
            head.flags = request.reader ? request.reader->flags : 0;
            head.budget = budget;
            head.fileBytes = file->size();
            const std::string message = requestMessage(head, request.path, request.ext);
            const int fd = file->descriptor();
            if (!sendMessage(decoder.channel, message.data(), message.size(), &fd, 1)) state.letGo(decoder);
        }
        return refused || decoder.channel >= 0;
    }

    // Reads what the decoder said: its word that it took the request, or
    // what is kept in `early` as its answer. A decoder gone before it took
    // the request has the request sent to another one; one gone after
    // refuses the file.
    void readWhatCame()
    {
        std::string message;
        int fds[2] = {-1, -1};
        const int count = receiveMessage(decoder.channel, message, fds);
        if (count == 0 && markOf(message) == kTakenMark) {
            taken = true;
            return;
        }
        // An answer before the word is nonsense; kept, it is refused below.
        for (int i = 0; i < std::max(count, 0); ++i) ::close(fds[i]);
        if (count >= 0) {
            early = message;
            return;
        }
        pool->state_->letGo(decoder);
        if (taken)
            refused = PictureRefusal{};
        else
            dispatch();
    }
};

DecoderPool::DecoderPool(Options options) : state_(std::make_unique<State>(std::move(options)))
{
    // One for the first read; the rest are asked for once reads come, not
    // beside the program's own start.
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->askForDecoder();
}

DecoderPool::~DecoderPool()
{
    std::lock_guard<std::mutex> hold(state_->lock);
    if (state_->owner != ::getpid())
        state_->forgetInherited();
    else
        state_->endAll();
}

OpenedPixels DecoderPool::decode(const PictureRequest& request)
{
    Pending pending = send(request);
    return receive(pending);
}

DecoderPool::Pending::Pending(Pending&& other) noexcept = default;
DecoderPool::Pending& DecoderPool::Pending::operator=(Pending&& other) noexcept = default;
DecoderPool::Pending::~Pending() = default;

DecoderPool::Pending DecoderPool::send(const PictureRequest& request)
{
    Pending pending;
    pending.read_ = std::make_unique<Pending::Read>();
    Pending::Read& read = *pending.read_;
    read.pool = this;
    read.request = request;
    read.budget = request.budget ? std::min(request.budget, pictureMemoryBudget()) : pictureMemoryBudget();
    read.deadline = Clock::now() + state_->options.timeLimit;
    read.failedBefore = state_->launchesFailed();
    // Only a regular file is read (or bytes the program holds); anything
    // else is refused here, without a decoder and without waiting on it.
    if (request.path.size() > kMostPathBytes || request.ext.size() > kMostExtBytes ||
        !(read.file = request.bytes ? request.bytes->file(request.path) : PictureFile::open(request.path))) {
        read.refused = PictureRefusal{};
        return pending;
    }
    state_->reading(true);
    read.underWay = true;
    read.dispatch();
    return pending;
}

bool DecoderPool::answered(Pending& pending)
{
    Pending::Read* read = pending.read_.get();
    for (;;) {
        if (!read || read->refused || !read->early.empty()) return true;
        if (Clock::now() >= read->deadline) return true;
        if (read->decoder.channel < 0) {
            if (!read->dispatch()) return false;
            continue;
        }
        if (!readableNow(read->decoder.channel)) return false;
        if (read->taken) return true;
        read->readWhatCame();
    }
}

namespace {

// Whether a picture of w x h is one the read could have asked for: a side
// the program allows, and no more memory than the read's budget.
bool withinRequest(int64_t w, int64_t h, uint64_t budget)
{
    return w >= 1 && h >= 1 && pictureSidesAllowed(w, h) && pictureMemoryNeed(w, h) <= budget;
}

// What a decoder may say of a file it refused; anything else it says is
// taken for a file it could not read. A picture "too large" must be one:
// a claim of a size the read's budget holds is not believed.
PictureRefusal refusalSaid(const ReplyHead& answer, uint64_t budget)
{
    using Kind = PictureRefusal::Kind;
    switch (Kind(answer.refusal)) {
    case Kind::TooLarge:
        if (answer.claimedWidth < 1 || answer.claimedHeight < 1 ||
            withinRequest(answer.claimedWidth, answer.claimedHeight, budget))
            return PictureRefusal{};
        return PictureRefusal::tooLarge(answer.claimedWidth, answer.claimedHeight);
    case Kind::NotConfined: return PictureRefusal{Kind::NotConfined};
    case Kind::OutOfMemory: return PictureRefusal{Kind::OutOfMemory};
    default: return PictureRefusal{};
    }
}

} // namespace

OpenedPixels DecoderPool::receive(Pending& pending)
{
    std::unique_ptr<Pending::Read> read = std::move(pending.read_);
    if (!read || read->pool != this) return refusedPicture();
    std::string reply;
    int fds[2] = {-1, -1};
    int count = -1;
    for (;;) {
        if (read->refused) return refusedPicture(*read->refused);
        if (!read->early.empty()) {
            reply = std::exchange(read->early, {});
            count = 0;
            break;
        }
        // A read that has no decoder yet waits for one, up to its deadline.
        if (read->decoder.channel < 0) {
            if (Clock::now() >= read->deadline) return refusedPicture({PictureRefusal::Kind::NoDecoder});
            if (!read->dispatch()) state_->waitForChange(read->deadline);
            continue;
        }
        // A decoder past the time limit is ended with the read.
        if (!waitReadable(read->decoder.channel, read->deadline)) return refusedPicture();
        if (read->taken) {
            count = receiveMessage(read->decoder.channel, reply, fds);
            break;
        }
        read->readWhatCame();
    }
    // From here the decoder is this call's: it ends on its own once it has
    // answered, and is ended here otherwise.
    Decoder decoder = std::exchange(read->decoder, Decoder{});
    ReplyHead answer;
    const bool wellFormed = readHead(reply, answer) && count == (answer.ok ? 1 : 0);
#if defined(__SANITIZE_ADDRESS__)
    if (markOf(reply) == kSanitizerMark) {
        std::fprintf(stderr, "A picture decoder stopped on a sanitizer report; stopping too. It began:\n%.*s\n",
                     int(reply.size() - sizeof(SanitizerHead)), reply.data() + sizeof(SanitizerHead));
        std::abort();
    }
#endif
    // The decoder is ended (it is ending anyway) while its block is mapped
    // here; the pixels are handed on only once it has: no process but this
    // one holds them then, and none can change them.
    state_->end(decoder);
    std::optional<BitsBuffer> pixels;
    // A picture the read did not ask for (larger than its budget) is refused
    // before anything of it is mapped: its block could take the program's
    // memory while it is taken in.
    if (wellFormed && answer.ok && withinRequest(answer.width, answer.height, read->budget))
        pixels = mapSharedPixels(fds[0], answer.width, answer.height);
    for (int i = 0; i < std::max(count, 0); ++i) ::close(fds[i]);
    // Its mappings are gone once it has ended (its descriptor shows it).
    const bool ended = waitReadable(decoder.handle, Clock::now() + kLaunchLimit);
    state_->letGo(decoder);
    if (!wellFormed || !ended) return refusedPicture();
    if (!answer.ok) return refusedPicture(refusalSaid(answer, read->budget));
    if (!pixels) return refusedPicture();
    OpenedPixels opened;
    opened.ok = true;
    opened.pixels = std::move(*pixels);
    opened.bitsPerPixel = int16_t(std::clamp(answer.bitsPerPixel, 0, 128));
    return opened;
}

} // namespace tq
