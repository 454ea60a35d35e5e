// The decoders the pool has made ahead of the reads: those a launcher has
// answered for that have not yet said they are ready, and those that have,
// waiting for a request. Every member expects the pool's lock held.
#pragma once

#include "picturefiles/decoder/LauncherProcess.h"

#include <poll.h>

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace tq::decoders {

class DecodersReady {
public:
    // A decoder a launcher has answered for; it is to say it is ready by
    // its readyBy.
    void answeredFor(const Decoder& d) { launched_.push_back(d); }
    // Takes in, without waiting, the word of the decoders answered for that
    // they are ready; one that said anything else, or is past its limit, is
    // let go.
    void look();
    // Adds the channels that word may come on, and when the first is due.
    void watch(std::vector<pollfd>& watched, Clock::time_point& until) const;

    // The oldest decoder ready that still waits for a request; none when
    // none is.
    std::optional<Decoder> take();
    // Decoders made or answered for, and those of them ready.
    size_t count() const { return idle_.size() + launched_.size(); }
    size_t ready() const { return idle_.size(); }

    // After a fork the decoders belong to the parent: their descriptors are
    // closed here without touching the processes behind them.
    void forgetInherited();
    // Lets every decoder go.
    void endAll();

private:
    std::vector<Decoder> launched_;   // answered for, not yet ready
    std::deque<Decoder> idle_;        // ready, the oldest first
};

} // namespace tq::decoders
