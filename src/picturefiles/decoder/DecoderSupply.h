// The decoders at a pool's hand: its launchers (DecoderLauncherHandle.h),
// the decoders they made ahead of the reads (DecodersReady.h), and the
// count of the reads that want them (ReadsWaiting.h), from which follows
// how many are asked for; and the nudge that tells the reads waiting for a
// decoder that these changed under another read's hands (ReadChanges.h).
// Every member expects the pool's lock held.
#pragma once

#include "picturefiles/decoder/DecoderLauncherHandle.h"
#include "picturefiles/decoder/DecodersReady.h"
#include "picturefiles/decoder/ReadsWaiting.h"

#include <poll.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tq::decoders {

class DecoderSupply {
public:
    explicit DecoderSupply(std::string decodeName);
    ~DecoderSupply();
    DecoderSupply(const DecoderSupply&) = delete;
    DecoderSupply& operator=(const DecoderSupply&) = delete;

    // Starts the launcher without asking it for anything: it loads its
    // libraries beside the program's own start.
    void start() { launchers_.start(); }

    // A decoder ready for a request, taken without waiting; none when none
    // is ready yet, and the read is counted as waiting for one (`counted`,
    // the read's own mark, until it has one or goes). More are asked for,
    // so that the waiting reads and the next one find them; the reads
    // waiting are nudged when what they wait on changed.
    std::optional<Decoder> take(bool& counted);
    // A read that waited for a decoder goes without one.
    void stopWaiting(bool& counted) { reads_.stopWaiting(counted); }
    // A read comes under way, or leaves.
    void reading(bool starts) { reads_.reading(starts); }
    // A read has come that may need the platform's picture reader: the
    // launcher is to hold it for the decoders it makes from now on.
    void wantPlatformReader() { launchers_.wantPlatformReader(); }
    // Launches that failed, ever.
    uint64_t launchesFailed() const { return launchers_.launchesFailed(); }

    // Adds the channels a read without a decoder waits on (the launcher's,
    // while it owes answers, and those of the decoders it made that have
    // not said they are ready), and when the first of their limits is due.
    void watch(std::vector<pollfd>& watched, Clock::time_point& until) const;
    std::vector<int> channelsToWatch() const;
    int nudge() const { return nudge_; }

    // Ended for good (the program's exit): no launcher is started any more,
    // and a read is told no decoder can be had.
    bool ended() const { return ended_; }
    // Ends it so: every decoder held and every launcher ended, the
    // launchers reaped, and the reads waiting told.
    void end();
    // After a fork the supply belongs to the parent: its descriptors are
    // let go of here without touching the processes behind them.
    void forgetInherited();

private:
    // What the reads waiting for a decoder go by: when it changes, they are
    // nudged.
    struct Seen {
        size_t made = 0, ready = 0, asked = 0;
        int channel = -1;
        uint64_t failed = 0;
        bool ended = false;
        bool operator==(const Seen&) const = default;
    };
    Seen seen() const;
    // Takes in, without waiting, what has come: the launcher's answers, the
    // word of the decoders answered for that they are ready, a launcher or
    // a decoder past its limit.
    void look();
    // Asks for decoders until there are as many made or asked for as the
    // reads want.
    void askAhead();

    DecoderLauncherHandle launchers_;
    DecodersReady ready_;
    ReadsWaiting reads_;
    int nudge_;
    bool ended_ = false;
};

} // namespace tq::decoders
