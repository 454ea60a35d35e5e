// Waiting on something outside the program (a picture decoder) without
// freezing the windows: the wait runs the event loop, so the windows keep
// drawing and answering (their menus open), and shows the busy pointer.
// When it lasts longer than a moment, a small modal box says what is
// awaited and offers Cancel; Cancel or Escape in it end the wait.
//
// The moment before the box goes by the timer port (Ports.h), so a test
// steps it; whether the awaited thing has come is asked every few
// milliseconds of a timer of the wait's own, which nothing observes but
// the wait.
//
// What the windows may do while a wait runs: anything but close the main
// window (waiting() tells it to refuse), since the code that waits still
// holds the windows it was called for.
#pragma once

#include <functional>
#include <string>

namespace tq::platform {

// How long a wait goes without its box, in milliseconds.
inline constexpr int kWaitBoxDelayMs = 400;
// How often a wait asks whether what it waits for has come: often enough
// that a read's answer is taken up within a millisecond or two (a
// thumbnail's decode takes ten), and the question costs next to nothing.
inline constexpr int kWaitPollMs = 2;
// The box's object name, by which a test finds it.
inline constexpr const char* kWaitBoxName = "WaitBox";

enum class WaitEnd {
    Done,        // done() came to hold
    Cancelled,   // the user cancelled (or the program is quitting)
};

// Waits until done() holds, asking it at once and then every kWaitPollMs,
// with the busy pointer and the event loop running. After kWaitBoxDelayMs a
// box titled with the program's name shows text and a Cancel button. A
// wait started inside another runs to its own end first.
WaitEnd waitWhileAnswering(const std::function<bool()>& done, const std::string& text);

// True while a wait runs.
bool waiting();

// How many wait boxes have shown this run. A box is modal: while it shows,
// what the pointer does over the other windows reaches none of them (a
// button let go there is lost), so a window that follows the pointer
// compares this count to know that it may have missed something.
int waitBoxesShown();

} // namespace tq::platform
