// The reads the pool serves, counted: those that asked for a decoder and
// have none yet, and those under way. From them follows how many decoders
// the pool keeps made or asked for. Every member expects the pool's lock
// held.
#pragma once

#include <algorithm>
#include <cstddef>

namespace tq::decoders {

// How many decoders are kept ready beyond the reads that wait for one: one,
// so that the next read finds one made, or as many as reads have at work,
// so that the next reads side by side (the browser's) find theirs made
// too. Decoders are made as reads need them: a run that reads one picture
// makes two.
inline constexpr size_t kAhead = 1;

struct ReadsWaiting {
    size_t waiting = 0;    // reads that asked and have no decoder yet
    size_t underWay = 0;   // reads asked and not yet taken or let go

    // A decoder for each read that waits and as many more as reads have at
    // work (kAhead at least).
    size_t decodersWanted() const { return waiting + std::max(kAhead, underWay - waiting); }

    // A read that asked for a decoder and got one or not: one without is
    // counted as waiting (`counted`, the read's own mark, until it has one
    // or goes).
    void asked(bool gotOne, bool& counted)
    {
        if (gotOne != counted) return;
        counted = !counted;
        counted ? ++waiting : --waiting;
    }

    // A read that waited for a decoder and goes without one.
    void stopWaiting(bool& counted)
    {
        if (counted) --waiting;
        counted = false;
    }

    // A read comes under way, or leaves.
    void reading(bool starts) { starts ? ++underWay : --underWay; }
};

} // namespace tq::decoders
