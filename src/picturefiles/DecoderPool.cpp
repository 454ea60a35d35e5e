// The program's side of the decoder processes: its launcher, the decoders
// made ahead, and each read's way to its answer.
#include "picturefiles/DecoderParts.h"

#include "core/PictureMemory.h"
#include "picturefiles/DecoderMessages.h"
#include "picturefiles/SharedPixels.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tq {

using namespace decoders;

namespace {

// How long a launcher may take to start a decoder that says it is ready.
constexpr std::chrono::seconds kLaunchLimit{10};
// How many decoders are made ahead of the reads: as many as the browser
// reads at once, so that none of its reads waits for a fork. One waiting
// costs little more than its process entry.
constexpr size_t kAhead = 4;
// How many decoders a read is sent to, when each is found dead before it
// took the request (it had read nothing of the file then): killed while it
// waited, or ended with its launcher. Every decoder made ahead may have
// gone at once (with the launcher, or killed together), and one more is new.
constexpr int kMostSendings = int(kAhead) + 2;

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

struct Decoder {
    int channel = -1;
    int handle = -1;   // the process's descriptor, where the system gives one
    pid_t pid = 0;
};

} // namespace

struct DecoderPool::State {
    Options options;
    pid_t owner = 0;
    std::mutex lock;
    int launcherChannel = -1;
    pid_t launcher = 0;
    int launchesAsked = 0;   // requests for a decoder not yet answered
    std::vector<Decoder> idle;

    explicit State(Options o) : options(std::move(o)), owner(::getpid()) {}

    // Starts a launcher from the program's executable, with nothing of the
    // program's but its channel.
    bool startLauncher()
    {
        const std::string& exe = ownExecutable();
        if (exe.empty()) return false;
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return false;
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
        pid_t pid = 0;
        const LauncherEnvironment environment;
        const int failed = ::posix_spawn(&pid, exe.c_str(), &actions, &attributes, argv, environment.list());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(pair[1]);
        if (pair[1] < 0 || failed != 0) {
            ::close(pair[0]);
            return false;
        }
        launcher = pid;
        launcherChannel = pair[0];
        launchesAsked = 0;
        return true;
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

    static void endDecoder(Decoder& d)
    {
        killProcess(d.handle, d.pid);
        if (d.channel >= 0) ::close(d.channel);
        if (d.handle >= 0) ::close(d.handle);
        d = Decoder{};
    }

    // Asks the launcher for one more decoder, without waiting for it; a
    // launcher that has gone is replaced, once.
    bool askForDecoder()
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (launcherChannel < 0 && !startLauncher()) return false;
            if (sendHead(launcherChannel, LaunchHead{})) {
                ++launchesAsked;
                return true;
            }
            endLauncher();
        }
        return false;
    }

    // The launcher's answer to the oldest request, with the decoder's word
    // that it is ready; nothing when it has none to give (a decoder could
    // not be started, or the launcher is gone).
    std::optional<Decoder> takeLaunched()
    {
        if (launchesAsked <= 0 || launcherChannel < 0) return std::nullopt;
        --launchesAsked;
        const auto deadline = std::chrono::steady_clock::now() + kLaunchLimit;
        std::string message;
        int fds[2] = {-1, -1};
        const int count = waitReadable(launcherChannel, deadline) ? receiveMessage(launcherChannel, message, fds) : -1;
        if (count < 0) {
            endLauncher();
            return std::nullopt;
        }
        LaunchedHead head;
        // A decoder comes with its process's descriptor: the program takes
        // its pixels only once it knows the decoder has ended.
        if (!readHead(message, head) || head.pid <= 0 || count < 2) {
            for (int i = 0; i < count; ++i) ::close(fds[i]);
            return std::nullopt;
        }
        Decoder d;
        d.channel = fds[0];
        d.handle = fds[1];
        d.pid = head.pid;
        ReadyHead ready;
        if (!waitReadable(d.channel, deadline) || receiveMessage(d.channel, message, fds) != 0 ||
            !readHead(message, ready)) {
            endDecoder(d);
            return std::nullopt;
        }
        return d;
    }

    // Ends d; waitEnded then waits, up to the deadline, until it has: its
    // mappings are gone then (false when it has not ended by the deadline),
    // and its channel and process descriptor are let go.
    static void end(const Decoder& d) { killProcess(d.handle, d.pid); }
    static bool waitEnded(Decoder& d, std::chrono::steady_clock::time_point deadline)
    {
        const bool ended = waitReadable(d.handle, deadline);
        endDecoder(d);
        return ended;
    }

    // A decoder that has ended while it waited (killed, or gone with its
    // launcher) shows as readable: it is dropped, not handed a file.
    static bool stillWaiting(const Decoder& d) { return !readableNow(d.channel); }

    // A launcher that has ended is reaped and forgotten, so that the next
    // decoder comes from a new one rather than from a channel with no one
    // behind it.
    void forgetEndedLauncher()
    {
        if (launcher > 0 && ::waitpid(launcher, nullptr, WNOHANG) == launcher) {
            launcher = 0;
            endLauncher();
        }
    }

    // Asks for decoders until kAhead are made or asked for.
    void askAhead()
    {
        while (idle.size() + size_t(launchesAsked) < kAhead)
            if (!askForDecoder()) return;
    }

    std::optional<Decoder> takeDecoder()
    {
        std::lock_guard<std::mutex> hold(lock);
        if (owner != ::getpid()) forgetInherited();
        forgetEndedLauncher();
        // The decoders the launcher has made since are taken in first, the
        // oldest first.
        while (launchesAsked > 0 && launcherChannel >= 0 && readableNow(launcherChannel))
            if (std::optional<Decoder> d = takeLaunched()) idle.push_back(*d);
        std::optional<Decoder> taken;
        while (!idle.empty() && !taken) {
            Decoder d = idle.front();
            idle.erase(idle.begin());
            if (stillWaiting(d))
                taken = d;
            else
                endDecoder(d);
        }
        // A launcher being ended may still answer once, or take one more
        // request before its channel closes: a third try has a new one.
        for (int attempt = 0; !taken && attempt < 3; ++attempt) {
            if (launchesAsked == 0 && !askForDecoder()) break;
            taken = takeLaunched();
            if (!taken) forgetEndedLauncher();
        }
        // The next reads find decoders ready.
        if (taken) askAhead();
        return taken;
    }

    // A decoder given up: ended, and a launcher that went with it reaped
    // now, not at the next read.
    void drop(Decoder d)
    {
        std::lock_guard<std::mutex> hold(lock);
        endDecoder(d);
        forgetEndedLauncher();
    }

    // What drop does beside ending the decoder, for one already ended
    // (waitEnded): a launcher that went with it is reaped now.
    void reapEndedLauncher()
    {
        std::lock_guard<std::mutex> hold(lock);
        forgetEndedLauncher();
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
        if (launcherChannel >= 0) ::close(launcherChannel);
        launcherChannel = -1;
        launcher = 0;
        launchesAsked = 0;
        owner = ::getpid();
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
    std::chrono::steady_clock::time_point deadline{};
    bool taken = false;    // the decoder said it has the request
    int sendings = 0;
    std::optional<PictureRefusal> refused;   // the answer, when no decoder will give one
    std::string early;     // a message answered() read that receive() is to take

    ~Read()
    {
        // A request not taken: its decoder may be anywhere in its decode, so
        // it is ended rather than waited for.
        if (pool && decoder.channel >= 0) pool->state_->drop(decoder);
    }

    // Hands the request to a decoder of its own (another one, when one is
    // found dead before it took it); the refusal when none can be had.
    void dispatch()
    {
        while (sendings < kMostSendings) {
            ++sendings;
            if (decoder.channel >= 0) pool->state_->drop(std::exchange(decoder, Decoder{}));
            std::optional<Decoder> d = pool->state_->takeDecoder();
            if (!d) break;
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
            if (sendMessage(decoder.channel, message.data(), message.size(), &fd, 1)) return;
        }
        if (decoder.channel >= 0) pool->state_->drop(std::exchange(decoder, Decoder{}));
        refused = PictureRefusal{PictureRefusal::Kind::NoDecoder};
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
        if (!taken && sendings < kMostSendings) {
            dispatch();
            return;
        }
        pool->state_->drop(std::exchange(decoder, Decoder{}));
        refused = PictureRefusal{};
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
    if (state_->owner != ::getpid()) {
        state_->forgetInherited();
        return;
    }
    for (Decoder& d : state_->idle) State::endDecoder(d);
    state_->idle.clear();
    state_->endLauncher();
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
    read.deadline = std::chrono::steady_clock::now() + state_->options.timeLimit;
    // Only a regular file is read; anything else is refused here, without
    // a decoder and without waiting on it.
    if (request.path.size() > kMostPathBytes || request.ext.size() > kMostExtBytes ||
        !(read.file = PictureFile::open(request.path))) {
        read.refused = PictureRefusal{};
        return pending;
    }
    read.dispatch();
    return pending;
}

bool DecoderPool::answered(Pending& pending)
{
    Pending::Read* read = pending.read_.get();
    for (;;) {
        if (!read || read->refused || !read->early.empty() || read->decoder.channel < 0) return true;
        if (std::chrono::steady_clock::now() >= read->deadline) return true;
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
    const Decoder d = std::exchange(read->decoder, Decoder{});
    ReplyHead answer;
    const bool wellFormed = readHead(reply, answer) && count == (answer.ok ? 1 : 0);
#if defined(__SANITIZE_ADDRESS__)
    if (markOf(reply) == kSanitizerMark) {
        std::fprintf(stderr, "A picture decoder stopped on a sanitizer report (above); stopping too.\n");
        std::abort();
    }
#endif
    // The decoder is ended (it is ending anyway) while its block is mapped
    // here; the pixels are handed on only once it has: no process but this
    // one holds them then, and none can change them.
    Decoder decoder = d;
    State::end(decoder);
    std::optional<BitsBuffer> pixels;
    // A picture the read did not ask for (larger than its budget) is refused
    // before anything of it is mapped: its block could take the program's
    // memory while it is taken in.
    if (wellFormed && answer.ok && withinRequest(answer.width, answer.height, read->budget))
        pixels = mapSharedPixels(fds[0], answer.width, answer.height);
    for (int i = 0; i < std::max(count, 0); ++i) ::close(fds[i]);
    const bool ended = State::waitEnded(decoder, std::chrono::steady_clock::now() + kLaunchLimit);
    state_->reapEndedLauncher();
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
