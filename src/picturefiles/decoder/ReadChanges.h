// What tells a read's asker, without its asking, that the read may have
// moved on: one descriptor (an epoll set) that becomes readable when the
// read's decoder says something or ends, or, while the read waits for a
// decoder, when its launcher answers, a decoder made for the pool says it
// is ready, or the pool's parts change under another thread (the pool's
// nudge). A window watches it instead of asking on a timer
// (platform/Waiting.h). Only a limit passing comes without a word on it.
#pragma once

#include <vector>

namespace tq::decoders {

class ReadChanges {
public:
    ReadChanges() = default;
    ~ReadChanges();
    ReadChanges(const ReadChanges&) = delete;
    ReadChanges& operator=(const ReadChanges&) = delete;

    // The descriptor, made at the first call; -1 when none can be had (the
    // asker then asks on its own).
    int descriptor();
    bool made() const { return set_ >= 0; }
    // Takes in what it has told, so that it tells only what comes next
    // (the nudge is told once for each nudging; the channels for as long as
    // something waits on them).
    void told();
    // Watches exactly the channels given (told while they have something
    // to read or are closed at the far end) and the pool's nudge (told
    // once each time it is nudged). Nothing when the descriptor was not
    // made.
    void watch(const std::vector<int>& channels, int nudge);

private:
    int set_ = -1;
    std::vector<int> watched_;
    int nudge_ = -1;
};

// The pool's nudge: a descriptor every read waiting for a decoder watches,
// written when the pool's launchers or decoders made ahead changed.
int makeNudge();
void nudge(int nudge);

} // namespace tq::decoders
