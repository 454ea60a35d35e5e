// The pool's hold on its launchers: the one it asks for decoders, those it
// retired or found ended and has not reaped yet, and how many launches
// failed. Every member expects the pool's lock held.
#pragma once

#include "picturefiles/decoder/LauncherProcess.h"

#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tq::decoders {

class DecoderLauncherHandle {
public:
    explicit DecoderLauncherHandle(std::string decodeName) : decodeName_(std::move(decodeName)) {}

    // Starts the launcher unless one runs, without asking it for anything:
    // it loads its libraries meanwhile. A launcher that could not be
    // started counts as a launch that failed.
    void start();
    // Asks the launcher for one more decoder, without waiting for it; a
    // launcher that has gone is replaced, once. Once a read has needed the
    // platform's picture reader (wantPlatformReader), every launcher is
    // asked to hold it.
    bool askForDecoder();
    void wantPlatformReader() { platformReader_ = true; }
    // Requests for decoders not yet answered.
    size_t asked() const { return launcher_ ? launcher_->asked.size() : 0; }
    // The channel of the launcher asked for decoders; -1 for none.
    int channel() const { return launcher_ ? launcher_->channel : -1; }
    // Launches that failed, ever: a launcher that could not be started or
    // ended before it made a decoder, or an answer without one.
    uint64_t launchesFailed() const { return failedLaunches_; }

    // Takes in, without waiting, the launcher's answers (the decoders
    // answered for are handed back), a launcher ended or past its limit,
    // and those ended before that can be reaped now.
    std::vector<Decoder> look();
    // Adds what an answer may come on, and when the oldest request is due.
    void watch(std::vector<pollfd>& watched, Clock::time_point& until) const;

    // After a fork the launchers belong to the parent: their channels are
    // closed here without touching the processes behind them.
    void forgetInherited();
    // Ends every launcher and reaps it.
    void endAll();

private:
    void end(std::shared_ptr<Launcher> l);
    void retire(std::shared_ptr<Launcher> l);
    void gone(std::shared_ptr<Launcher> l);

    std::string decodeName_;
    std::shared_ptr<Launcher> launcher_;   // the one asked for decoders
    std::vector<std::shared_ptr<Launcher>> others_;   // retired or ended, not yet reaped
    uint64_t failedLaunches_ = 0;
    bool platformReader_ = false;
};

} // namespace tq::decoders
