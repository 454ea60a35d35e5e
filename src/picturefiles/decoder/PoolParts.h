// The pool's parts as its files share them (DecoderPool.cpp, PoolRead.cpp):
// its state under one lock, which is the decoders at its hand
// (DecoderSupply.h) and its clock (PoolClock.h); and one read's way from
// its request to its answer.
#pragma once

#include "picturefiles/decoder/DecoderProcess.h"
#include "picturefiles/decoder/DecoderSupply.h"
#include "picturefiles/decoder/LauncherProcess.h"
#include "picturefiles/decoder/PoolClock.h"
#include "picturefiles/decoder/ReadChanges.h"
#include "picturefiles/decoder/ReadLimits.h"
#include "picturefiles/PictureFile.h"
#include "picturefiles/checks/StructureCheck.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace tq {

// A fork's child finds the parent's state and lets it go untouched (its
// descriptors closed, the processes behind them and the clock's thread
// left alone) the first time it looks at it.
struct DecoderPool::State {
    Options options;
    pid_t owner = ::getpid();
    std::mutex lock;
    decoders::DecoderSupply supply;
    decoders::PoolClock clock{lock};

    explicit State(Options o) : options(std::move(o)), supply(options.decode) {}

    // Each of these takes the lock.
    std::optional<decoders::Decoder> takeReady(bool& counted);
    void stopWaiting(bool& counted);
    void reading(bool starts);
    void wantPlatformReader();
    uint64_t launchesFailed();
    bool hasEnded();
    void time(decoders::PoolClock::Timed* read);
    void untime(decoders::PoolClock::Timed* read);
    // Ends d, even when stopped, and keeps it (its block is being mapped).
    void kill(const decoders::Decoder& d);
    // Lets the decoder go (read is no longer timed).
    void letGo(decoders::Decoder& d, decoders::PoolClock::Timed* read);
    // Waits, up to the deadline, until something a decoder comes from may
    // have changed: an answer, a decoder's word, a limit passed. Only a read
    // that must wait (receive) calls this; it waits without the lock.
    void waitForChange(decoders::Clock::time_point deadline);
    // Ends the pool for good: its clock, its decoders and launchers.
    void end();

    // The lock held: a fork's child lets the parent's parts go.
    void forgetIfInherited();
};

// One read: its request and file, the decoder it was given, and how far it
// has come.
struct DecoderPool::Pending::Read final : decoders::PoolClock::Timed {
    using Clock = decoders::Clock;

    DecoderPool* pool = nullptr;
    PictureRequest request;
    std::optional<PictureFile> file;
    uint64_t budget = 0;
    // The pool's fixed processor time and wall-clock limit (a test's);
    // zero: by what the decoder tells (ReadLimits.h).
    std::chrono::seconds fixedTime{0};
    std::chrono::milliseconds fixedLimit{0};
    // Nobody watches it: a wall-clock limit ends it (none for a read the
    // user watches in the wait box).
    bool unwatched = false;
    // It asks only for the sides the file's header claims (sidesOf).
    bool sidesOnly = false;
    decoders::Decoder decoder;
    // When its decoder was sent the request: its wall-clock limit runs
    // from then.
    Clock::time_point sentAt{};
    // Until a decoder has it, how long the read waits for one; from then on,
    // how long its decode may take (never, when the user watches it), which
    // moves on once its decoder has told the sides its header claims.
    Clock::time_point deadline = Clock::time_point::max();
    // When the pool next counts its decoder's processor time against what
    // it has earned (spentItsAllowance), once a decoder has it.
    Clock::time_point countAt = Clock::time_point::max();
    // The pool's failed launches when it was asked: the pool's count only
    // grows, so the failures since are the count less this.
    uint64_t failedBefore = 0;
    int sendings = 0;
    bool waiting = false;  // counted among the reads that wait for a decoder
    bool underWay = false; // counted among the reads under way
    std::optional<PictureRefusal> refused;   // the answer, when no decoder will give one
    // Tells the asker that answered() may have changed (made when asked for).
    decoders::ReadChanges changes;

    // What its decoder has said, taken in under the pool's lock (hear):
    // its word that it took the request, the sides its file's header
    // claims, then its answer, or that its channel closed without one.
    struct Reply {
        std::string bytes;
        int fds[2] = {-1, -1};
        int count = -1;   // descriptors that came beside it; -1: no answer came
        void close();
    };
    bool taken = false;
    decoders::ToldSides told;
    std::optional<Reply> answer;
    // Its answer's block is sealed against writes: it is the program's at
    // once. Any other answer is taken once its decoder has ended.
    bool answerFixed = false;
    bool gone = false;
    // Its time limit passed before its answer came: its decoder was ended,
    // and an answer that came after is not taken (the pool's lock).
    bool late = false;

    Read() = default;
    // A request not taken: its decoder may be anywhere in its decode, so it
    // is ended rather than waited for.
    ~Read();
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;

    // The processor time its decode may have taken by what its decoder has
    // told, and its wall-clock limit (ReadLimits.h).
    std::chrono::seconds allowance() const;
    std::chrono::milliseconds wallLimit() const;

    // The clock's: the read's wall-clock limit or its next count of its
    // decoder's processor time, whichever comes first, and what passing it
    // does.
    Clock::time_point limit() const override { return std::min(deadline, countAt); }
    bool limitPassed() override;
    // Counts its decoder's processor time (the pool's lock held): true when
    // it has passed what the decoder has earned by what it told (its soft
    // limit, which a decoder taken over before it settled its time may
    // have raised, or ignores); otherwise sets when to count again.
    bool spentItsAllowance();

    // Takes in what its decoder has said, without waiting (the pool's lock
    // held): its word, the sides it told (which move its deadline on), and
    // then its answer, which is whatever else it says, or its channel
    // closing. What it says before its word is nonsense, kept as its answer
    // without descriptors, to be refused when taken.
    void hear();
    // Where the read stands once what came is taken in (the pool's lock
    // held).
    enum class Stand {
        Waiting,    // for its decoder's next word, or for its end once it
                    // answered (but for a block sealed against writes)
        Answered,   // its answer came and may be taken without waiting, or
                    // its decoder ended after taking it
        Late,       // its wall-clock limit passed first
        Resend,     // its decoder went before it took the request, or with
                    // its launcher: the file is not at fault
    };
    Stand stand();
    // Hands the request to a decoder of its own when one is ready, without
    // waiting (another one, when one is found dead before it took it); true
    // once it has one, or its answer (none can be had).
    bool dispatch();
    // Lets its decoder go and sends the request to another.
    void resend();
    // Whether its decoder, gone without an answer, went with its launcher
    // (the pool's lock held): then the file is not at fault, and the
    // request goes to another decoder as if it had not been taken.
    bool wentWithItsLauncher() const;
    // What its decoder's next change shows on: its channel, or once it
    // has answered, its process's descriptor (readable at its end).
    int awaited() const;
    // Has changes watch what may move the read on from where it stands:
    // what its decoder's next change shows on, or while it has none what it
    // waits on.
    void watchWhatComes();
    // What a read nobody watched is told when its wall-clock limit passed.
    PictureRefusal notAnswered() const;

    // answered(): true once the reply would be taken without waiting.
    bool looked();

    // receive(), in two steps: the reply awaited (the refusal instead, when
    // none will come), then taken and judged.
    std::optional<PictureRefusal> awaitReply(Reply& reply);
    OpenedPixels takeReply(Reply& reply);
};

} // namespace tq
