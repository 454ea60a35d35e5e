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
    // The sides the file's header claims, as the program read them, and
    // the processor time its decode may take.
    std::optional<PictureSize> claimed;
    std::chrono::seconds processorTime{0};
    // Nobody watches it: a wall-clock limit ends it (none for a read the
    // user watches in the wait box).
    std::chrono::milliseconds wallLimit{0};
    decoders::Decoder decoder;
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
    decoders::ReadChanges changes;
    // Its time limit passed before its answer came: its decoder was ended,
    // and an answer that came after is not taken (the pool's lock).
    bool late = false;

    Read() = default;
    // A request not taken: its decoder may be anywhere in its decode, so it
    // is ended rather than waited for.
    ~Read();
    Read(const Read&) = delete;
    Read& operator=(const Read&) = delete;

    // The clock's: the read's wall-clock limit, and what passing it does.
    Clock::time_point limit() const override { return deadline; }
    void limitPassed() override;

    // Whether its decoder's answer has come (the pool's lock held): a
    // message beyond the decoder's word that it took the request, on the
    // channel or read already.
    bool answerCame() const;
    // Hands the request to a decoder of its own when one is ready, without
    // waiting (another one, when one is found dead before it took it); true
    // once it has one, or its answer (none can be had).
    bool dispatch();
    // Whether its decoder, gone without an answer, went with its launcher
    // (the pool's lock held): then the file is not at fault, and the
    // request goes to another decoder as if it had not been taken.
    bool wentWithItsLauncher();
    // Reads what the decoder said: its word that it took the request, or
    // what is kept in `early` as its answer. A decoder gone before it took
    // the request (or with its launcher) has the request sent to another
    // one; one gone after refuses the file.
    void readWhatCame();
    // Has changes watch what may move the read on from where it stands: its
    // decoder's channel, or while it has none what it waits on.
    void watchWhatComes();
    // What a read nobody watched is told when its wall-clock limit passed.
    PictureRefusal notAnswered() const;

    // answered(): true once the reply would be taken without waiting.
    bool looked();

    // receive(), in two steps: the reply awaited (the refusal instead, when
    // none will come), then taken and judged.
    struct Reply {
        std::string bytes;
        int fds[2] = {-1, -1};
        int count = -1;   // descriptors that came beside it
    };
    std::optional<PictureRefusal> awaitReply(Reply& reply);
    OpenedPixels takeReply(Reply& reply);
};

} // namespace tq
