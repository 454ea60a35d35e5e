// The program's side of the decoder processes: the pool that keeps its
// launcher and the decoders made ahead, and each read's way to its answer.
#include "picturefiles/decoder/DecoderParts.h"

#include "core/PictureMemory.h"
#include "picturefiles/decoder/DecoderLauncherHandle.h"
#include "picturefiles/decoder/DecoderMessages.h"
#include "picturefiles/decoder/DecoderSandbox.h"
#include "picturefiles/decoder/DecodersReady.h"
#include "picturefiles/decoder/LauncherProcess.h"
#include "picturefiles/decoder/PlatformReaderModule.h"
#include "picturefiles/decoder/ReadChanges.h"
#include "picturefiles/decoder/ReadLimits.h"
#include "picturefiles/decoder/ReadsWaiting.h"
#include "picturefiles/decoder/ReplyJudge.h"
#include "picturefiles/decoder/SharedPixels.h"

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tq {

using namespace decoders;

// The pool's parts under one lock: its launchers, the decoders they made
// ahead, and the reads that want them. A fork's child finds the parent's
// and lets them go untouched.
struct DecoderPool::State {
    Options options;
    pid_t owner = 0;
    std::mutex lock;
    DecoderLauncherHandle launchers;
    DecodersReady ready;
    ReadsWaiting reads;
    // The reads nobody watches whose decoder has their request, until their
    // answer is taken: the pool's clock ends each decoder at its read's
    // wall-clock limit, whether or not anyone asks after the read then (the
    // browser asks on a timer, and may not), and marks the read late.
    std::vector<Pending::Read*> timed;
    std::condition_variable timedChanged;
    std::thread* clock = nullptr;   // started with the first read timed
    std::thread* inheritedClock = nullptr;   // the parent's, after a fork: never joined
    bool stopping = false;          // the clock is to stop
    // Ended for good (the program's exit): no launcher is started any more,
    // and a read is told no decoder can be had.
    bool ended = false;
    // Written when what a read waiting for a decoder watches changed under
    // another read's hands (ReadChanges.h).
    int nudge = makeNudge();

    explicit State(Options o) : options(std::move(o)), owner(::getpid()), launchers(options.decode) {}
    ~State()
    {
        if (nudge >= 0) ::close(nudge);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // What the reads waiting for a decoder go by: when it changes, they are
    // nudged.
    struct Seen {
        size_t made = 0, ready = 0, asked = 0;
        int channel = -1;
        uint64_t failed = 0;
        bool ended = false;
        bool operator==(const Seen&) const = default;
    };
    Seen seen() const
    {
        return {this->ready.count(), this->ready.ready(), launchers.asked(), launchers.channel(),
                launchers.launchesFailed(), ended};
    }

    // Takes in, without waiting, what has come: the launcher's answers, the
    // word of the decoders answered for that they are ready, a launcher or
    // a decoder past its limit (the lock held).
    void look()
    {
        if (owner != ::getpid()) forgetInherited();
        for (const Decoder& d : launchers.look()) ready.answeredFor(d);
        ready.look();
    }

    // Asks for decoders until there are as many made or asked for as the
    // reads want (the lock held).
    void askAhead()
    {
        if (ended) return;
        const size_t wanted = reads.decodersWanted();
        while (ready.count() + launchers.asked() < wanted)
            if (!launchers.askForDecoder()) return;
    }

    // The channels a read without a decoder waits on: the launcher's, while
    // it owes answers, and those of the decoders it made that have not said
    // they are ready (the lock held).
    std::vector<int> channelsToWatch() const
    {
        std::vector<pollfd> watched;
        Clock::time_point until = Clock::time_point::max();
        launchers.watch(watched, until);
        ready.watch(watched, until);
        std::vector<int> channels;
        for (const pollfd& p : watched) channels.push_back(p.fd);
        return channels;
    }

    void end(const Decoder& d)
    {
        std::lock_guard<std::mutex> hold(lock);
        d.kill();
    }

    // Lets the decoder of read go (read is no longer timed).
    void letGo(Decoder& d, Pending::Read* read)
    {
        std::lock_guard<std::mutex> hold(lock);
        untime(read);
        if (d.channel >= 0) d.letGo();
    }

    // The clock's part (the lock held): read is timed from now on, until
    // untimed; the clock is started with the first.
    void time(Pending::Read* read);
    void untime(Pending::Read* read) { std::erase(timed, read); }
    // Ends, at its time limit, the decoder of each read timed whose answer
    // has not come, and marks the read late; until the pool stops it.
    void keepTime();
    void stopClock()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            stopping = true;
            timedChanged.notify_all();
        }
        if (clock && owner == ::getpid()) {
            clock->join();
            delete clock;
        } else if (clock) {
            inheritedClock = clock;
        }
        clock = nullptr;
    }

    bool hasEnded()
    {
        std::lock_guard<std::mutex> hold(lock);
        return ended;
    }

    // A decoder ready for a request, taken without waiting; none when none
    // is ready yet, and the read is counted as waiting for one (`counted`,
    // the read's own mark, until it has one or goes). More are asked for,
    // so that the waiting reads and the next one find them.
    std::optional<Decoder> takeReady(bool& counted)
    {
        std::lock_guard<std::mutex> hold(lock);
        const Seen before = seen();
        look();
        std::optional<Decoder> taken = ready.take();
        reads.asked(bool(taken), counted);
        askAhead();
        if (seen() != before) decoders::nudge(nudge);
        return taken;
    }

    void stopWaiting(bool& counted)
    {
        std::lock_guard<std::mutex> hold(lock);
        reads.stopWaiting(counted);
    }

    void reading(bool starts)
    {
        std::lock_guard<std::mutex> hold(lock);
        reads.reading(starts);
    }

    // A read has come that may need the platform's picture reader: the
    // launcher is to hold it for the decoders it makes from now on.
    void wantPlatformReader()
    {
        std::lock_guard<std::mutex> hold(lock);
        launchers.wantPlatformReader();
    }

    uint64_t launchesFailed()
    {
        std::lock_guard<std::mutex> hold(lock);
        return launchers.launchesFailed();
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
            launchers.watch(watched, until);
            ready.watch(watched, until);
        }
        // Nothing to wait for: the next look asks for a decoder anew.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (watched.empty() || left <= 0) return;
        ::poll(watched.data(), nfds_t(watched.size()), int(std::min<long long>(left, kLookAgainAfter.count())));
    }

    // After a fork the state belongs to the parent: its descriptors are
    // let go of here without touching the processes behind them.
    void forgetInherited()
    {
        ready.forgetInherited();
        launchers.forgetInherited();
        // The parent's nudge is the parent's to write.
        if (nudge >= 0) ::close(nudge);
        nudge = makeNudge();
        // The parent's clock did not come through the fork: its thread is
        // left as it is, never joined.
        inheritedClock = std::exchange(clock, nullptr);
        timed.clear();
        owner = ::getpid();
    }

    // Ends every decoder held and every launcher, and reaps the launchers.
    void endAll()
    {
        ready.endAll();
        launchers.endAll();
    }
};

// One read: its request and file, the decoder it was given, and how far it
// has come.
struct DecoderPool::Pending::Read {
    DecoderPool* pool = nullptr;
    PictureRequest request;
    std::optional<PictureFile> file;
    uint64_t budget = 0;
    // The sides the file's header claims, as the program read them, and
    // the processor time its decode may take.
    std::optional<PictureSize> claimed;
    std::chrono::seconds processorTime{0};
    // Nobody watches it: a wall-clock limit ends it (none for a read the
    // user watches in the wait box).
    std::chrono::milliseconds wallLimit{0};
    Decoder decoder;
    // Until a decoder has it, how long the read waits for one; from then on,
    // how long its decode may take (never, when the user watches it).
    Clock::time_point deadline = Clock::time_point::max();
    // The pool's failed launches when it was asked: the pool's count only
    // grows, so the failures since are the count less this.
    uint64_t failedBefore = 0;
    bool taken = false;    // the decoder said it has the request
    int sendings = 0;
    bool waiting = false;  // counted among the reads that wait for a decoder
    bool underWay = false; // counted among the reads under way
    std::optional<PictureRefusal> refused;   // the answer, when no decoder will give one
    std::string early;     // a message answered() read that receive() is to take
    // Tells the asker that answered() may have changed (made when asked for).
    ReadChanges changes;
    // Its time limit passed before its answer came: its decoder was ended,
    // and an answer that came after is not taken (the pool's lock).
    bool late = false;

    ~Read()
    {
        if (!pool) return;
        pool->state_->stopWaiting(waiting);
        if (underWay) pool->state_->reading(false);
        // A request not taken: its decoder may be anywhere in its decode, so
        // it is ended rather than waited for.
        pool->state_->letGo(decoder, this);
    }

    // Whether its decoder's answer has come (the pool's lock held): a
    // message beyond the decoder's word that it took the request, on the
    // channel or read already.
    bool answerCame() const
    {
        if (!early.empty()) return true;
        int queued = 0;
        if (::ioctl(decoder.channel, SIOCINQ, &queued) != 0) return false;
        return size_t(queued) > (taken ? 0 : sizeof(TakenHead));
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
                if (sendings >= kMostSendings || state.launchesFailed() - failedBefore >= kMostFailedLaunches ||
                    state.hasEnded()) {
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
            head.processorSeconds = uint64_t(processorTime.count());
            const std::string message = requestMessage(head, request.path, request.ext);
            const int fd = file->descriptor();
            if (!sendMessage(decoder.channel, message.data(), message.size(), &fd, 1)) {
                state.letGo(decoder, this);
            } else if (wallLimit.count() > 0) {
                deadline = Clock::now() + wallLimit;
                std::lock_guard<std::mutex> hold(state.lock);
                state.time(this);
            }
        }
        return refused || decoder.channel >= 0;
    }

    // Whether its decoder, gone without an answer, went with its launcher
    // (the pool's lock held): then the file is not at fault, and the
    // request goes to another decoder as if it had not been taken.
    bool wentWithItsLauncher()
    {
        if (!decoder.launcher || !decoder.launcher->ending()) return false;
        taken = false;
        return true;
    }

    // Reads what the decoder said: its word that it took the request, or
    // what is kept in `early` as its answer. A decoder gone before it took
    // the request (or with its launcher) has the request sent to another
    // one; one gone after refuses the file.
    void readWhatCame()
    {
        {
            // Under the lock: the clock judges by what is left to read.
            std::lock_guard<std::mutex> hold(pool->state_->lock);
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
            wentWithItsLauncher();
        }
        pool->state_->letGo(decoder, this);
        if (taken)
            refused = PictureRefusal{};
        else
            dispatch();
    }

    // Has changes watch what may move the read on from where it stands:
    // its decoder's channel, or while it has none what it waits on.
    void watchWhatComes()
    {
        if (!changes.made()) return;
        State& state = *pool->state_;
        std::lock_guard<std::mutex> hold(state.lock);
        changes.watch(decoder.channel >= 0 ? std::vector<int>{decoder.channel} : state.channelsToWatch(), state.nudge);
    }

    // What a read nobody watched is told when its wall-clock limit passed.
    PictureRefusal notAnswered() const
    {
        PictureRefusal notInTime{PictureRefusal::Kind::NotAnswered};
        notInTime.seconds = std::chrono::ceil<std::chrono::seconds>(wallLimit).count();
        return notInTime;
    }
};

void DecoderPool::State::time(Pending::Read* read)
{
    timed.push_back(read);
    timedChanged.notify_all();
    if (clock || ended) return;
    // Where no thread can be had (a limit on the user's processes), a
    // decoder is ended at its limit when its read is next asked after.
    try {
        clock = new std::thread(&State::keepTime, this);
    } catch (const std::system_error&) {
    }
}

void DecoderPool::State::keepTime()
{
    std::unique_lock<std::mutex> hold(lock);
    while (!stopping) {
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        std::erase_if(timed, [&](Pending::Read* read) {
            if (read->deadline > now) {
                next = std::min(next, read->deadline);
                return false;
            }
            if (!read->answerCame()) {
                read->decoder.kill();
                read->late = true;
            }
            return true;
        });
        if (next == Clock::time_point::max())
            timedChanged.wait(hold);
        else
            timedChanged.wait_until(hold, next);
    }
}

DecoderPool::DecoderPool(Options options) : state_(std::make_unique<State>(std::move(options)))
{
    // Only the launcher, so that its start goes on beside the program's:
    // decoders are asked for once reads come, and a run that reads nothing
    // forks none.
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->launchers.start();
}

DecoderPool::~DecoderPool() { end(); }

void DecoderPool::end()
{
    state_->stopClock();
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->ended = true;
    if (state_->owner != ::getpid()) {
        state_->forgetInherited();
    } else {
        state_->endAll();
        // A read waiting for a decoder is told none can be had.
        nudge(state_->nudge);
    }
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
    read.failedBefore = state_->launchesFailed();
    // Only a regular file is read (or bytes the program holds); anything
    // else is refused here, without a decoder and without waiting on it.
    if (request.path.size() > kMostPathBytes || request.ext.size() > kMostExtBytes ||
        !(read.file = request.bytes ? request.bytes->file(request.path) : PictureFile::open(request.path))) {
        read.refused = PictureRefusal{};
        return pending;
    }
    const Options& o = state_->options;
    read.claimed = claimedSides(*read.file, request);
    read.processorTime = o.processorTime.count() > 0 ? o.processorTime
                                                     : processorTimeFor(read.claimed, read.budget, read.file->size());
    if (request.watcher == ReadWatcher::Nobody) {
        read.wallLimit = o.unwatchedLimit.count() > 0 ? o.unwatchedLimit : kUnwatchedTimeFactor * read.processorTime;
        read.deadline = Clock::now() + std::max<std::chrono::milliseconds>(read.wallLimit, kLeastDecoderWait);
    }
    if (needsPlatformReader(request)) state_->wantPlatformReader();
    state_->reading(true);
    read.underWay = true;
    read.dispatch();
    return pending;
}

bool DecoderPool::answered(Pending& pending)
{
    Pending::Read* read = pending.read_.get();
    if (read) read->changes.told();
    for (;;) {
        if (!read || read->refused || !read->early.empty()) return true;
        if (Clock::now() >= read->deadline) return true;
        if (read->decoder.channel < 0) {
            if (!read->dispatch()) break;
            continue;
        }
        if (!readableNow(read->decoder.channel)) break;
        if (read->taken) return true;
        read->readWhatCame();
    }
    read->watchWhatComes();
    return false;
}

int DecoderPool::changes(Pending& pending)
{
    Pending::Read* read = pending.read_.get();
    if (!read) return -1;
    const bool made = read->changes.made();
    const int fd = read->changes.descriptor();
    read->watchWhatComes();
    // What changed since the read last looked told nobody: it is told now.
    if (!made) nudge(state_->nudge);
    return fd;
}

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
            std::lock_guard<std::mutex> hold(state_->lock);
            state_->untime(read.get());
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
        // A decoder past the wall-clock limit is ended with the read.
        if (!waitReadable(read->decoder.channel, read->deadline)) return refusedPicture(read->notAnswered());
        if (read->taken) {
            // Taken under the lock, so that the clock and this read agree
            // whether it came in time.
            std::unique_lock<std::mutex> hold(state_->lock);
            state_->untime(read.get());
            if (!read->late) count = receiveMessage(read->decoder.channel, reply, fds);
            if (count >= 0 || read->late || !read->wentWithItsLauncher()) break;
            hold.unlock();
            state_->letGo(read->decoder, read.get());
            read->dispatch();
            continue;
        }
        read->readWhatCame();
    }
    // The clock ended its decoder at the wall-clock limit, before the answer
    // came.
    if (read->late) return refusedPicture(read->notAnswered());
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
    // here.
    state_->end(decoder);
    std::optional<HandedPixels> handed;
    // A picture the read did not ask for (larger than its budget), or a
    // block the program made itself, is refused before anything of it is
    // mapped: its block could take the program's memory while it is taken
    // in, or show the file's bytes as pixels.
    if (wellFormed && answer.ok && withinRequest(answer.width, answer.height, read->budget) &&
        !isTheReadsOwnFile(fds[0], *read->file))
        handed = mapSharedPixels(fds[0], answer.width, answer.height);
    for (int i = 0; i < std::max(count, 0); ++i) ::close(fds[i]);
    // A block sealed against writes is the program's at once. Any other
    // answer is taken only once the decoder has ended: no process but this
    // one holds its pixels then, and none can change them (its mappings are
    // gone once it has ended, which its descriptor shows).
    const bool ended = (handed && handed->unwritable) || waitReadable(decoder.handle, Clock::now() + kDecoderEndWait);
    const uint64_t room = decodeRoomUnder(decoder.launcher ? decoder.launcher->addressLimit : UINT64_MAX,
                                          decoder.readySpace, read->budget, read->file->size());
    state_->letGo(decoder, nullptr);
    if (!wellFormed || !ended) return refusedPicture();
    if (!answer.ok) return refusedPicture(refusalSaid(answer, {read->budget, room, read->claimed, read->processorTime}));
    if (!handed) return refusedPicture();
    OpenedPixels opened;
    opened.ok = true;
    opened.pixels = std::move(handed->pixels);
    opened.bitsPerPixel = int16_t(std::clamp(answer.bitsPerPixel, 0, kMostBitsPerPixel));
    return opened;
}

} // namespace tq
