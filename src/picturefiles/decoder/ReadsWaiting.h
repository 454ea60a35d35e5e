// The reads the pool serves, counted: those that asked for a decoder and
// have none yet, and those under way. From them follows how many decoders
// the pool keeps made or asked for. Every member expects the pool's lock
// held.
#pragma once

#include "picturefiles/decoder/DecoderProcess.h"

#include <algorithm>
#include <cstddef>

namespace tq::decoders {

// Decoders are kept ready beyond the reads that wait for one: kDecodersAhead,
// so that the next read finds one made, or as many as reads have at work,
// so that the next reads side by side (the browser's) find theirs made
// too.
struct ReadsWaiting {
    // Never more than underWay: a read comes under way (reading) before it
    // first asks for a decoder, and stops waiting (stopWaiting) before it
    // leaves.
    size_t waiting = 0;    // reads that asked and have no decoder yet
    size_t underWay = 0;   // reads asked and not yet taken or let go

    // A decoder for each read that waits and as many more as reads have at
    // work (kDecodersAhead at least). The subtraction rests on waiting
    // never being more than underWay.
    size_t decodersWanted() const { return waiting + std::max(kDecodersAhead, underWay - waiting); }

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
