// A launcher and the decoders it made, as the program knows them: the
// processes behind the pool, their descriptors, and who may reap whom.
// Every member expects the pool's lock held.
#pragma once

#include "picturefiles/decoder/DecoderProcess.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

namespace tq::decoders {

using Clock = std::chrono::steady_clock;

// The program's end of a channel: never waited on in a send (a launcher or
// decoder that has stopped must not stop the program).
void neverWaitOn(int channel);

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
    // The limit on the address space it was started under, as its decoders
    // are (DecoderSandbox.h, addressSpaceLimit).
    uint64_t addressLimit = UINT64_MAX;

    // Asks it for one more decoder, without waiting for it, holding the
    // platform's picture reader when withPlatformReader; false when its
    // channel is gone.
    bool askForDecoder(bool withPlatformReader);
    // Its oldest request has gone unanswered past the limit.
    bool overdue() const;
    // It has ended or is ending: ended by the program, reaped, or its end of
    // the channel closed (which a process's end does before the system
    // sends its children their parent-death signal). Its decoders end with
    // it, through no fault of a file's.
    bool ending() const;
    // Tells it the program has let its decoder go (it may reap it); one
    // retired is ended once it holds none of the program's.
    void release(pid_t decoder);
    // Ends it: its channel closes (a launcher that runs ends the decoders it
    // still has then) and it is killed, even when stopped; it is reaped now
    // or at a later look. Its decoders the program holds are left to the
    // program.
    void end();
    // Reaps it once it has ended, without waiting; true once it is.
    bool reap();
    // Kills it, even when stopped, and waits until it is reaped.
    void killAndReap();
};

struct Decoder {
    int channel = -1;
    int handle = -1;   // the process's descriptor
    pid_t pid = 0;
    std::shared_ptr<Launcher> launcher;
    Clock::time_point readyBy{};   // when it must have said it is ready
    uint64_t readySpace = 0;   // the address space it said it held when ready

    // What a launcher answered to its oldest request, taken from its channel.
    enum class Answer {
        Made,        // a decoder with its channel and its process's descriptor
        NoDecoder,   // none could be made, one came without its descriptors, or
                     // the process named is not the launcher's child
        Gone,        // the launcher's channel is gone
    };
    static Answer fromAnswer(const std::shared_ptr<Launcher>& l, Decoder& made);

    // The processor time it has taken, as the system counts it (its
    // threads' user and system time), read while its number is still its
    // own (its launcher keeps it unreaped until it is let go); nothing when
    // that cannot be told.
    std::optional<std::chrono::milliseconds> processorTime() const;
    // Ends it, even when stopped: through its process's descriptor, or,
    // where the system cannot signal through that, by its number while that
    // is still its own (its launcher keeps it unreaped).
    void kill() const;
    // Lets it go: ended, its descriptors closed, and its launcher told it
    // may reap it.
    void letGo();
    // Closes its descriptors without touching the process behind them.
    void forget() const;
};

} // namespace tq::decoders
