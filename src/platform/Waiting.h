// Waiting on something outside the program (a picture decoder) without
// freezing the windows: the wait runs the event loop, so the windows keep
// drawing and answering (their menus open), and shows the busy pointer.
// When it lasts longer than a moment, a small modal box says what is
// awaited, for which file and how long it has been awaited, and offers
// Cancel; Cancel or Escape in it end the wait. The box is wide enough for its whole title (the
// program's name) beside the window manager's buttons, and a long name is
// cut in its middle, so its beginning and its extension show.
//
// The moment before the box and the seconds it counts go by the timer
// port (Ports.h), so a test steps them; whether the awaited thing has come
// is asked when a descriptor the caller gives becomes readable (a
// decoder's word), and every kLookAgainMs besides, for what comes without
// a word.
//
// What the windows may do while a wait runs: anything but close at once,
// since the code that waits still holds the windows it was called for. A
// close asked meanwhile is not lost: it ends every wait as Cancel does and
// is made once they have all returned (endWaitsThen). The box being modal,
// Qt would drop a window manager's close of a window behind it; the main
// window hears it all the same (passWindowManagerCloses).
#pragma once

#include <functional>
#include <string>

class QObject;
class QWidget;

namespace tq::platform {

// How long a wait goes without its box, in milliseconds.
inline constexpr int kWaitBoxDelayMs = 400;
// How often a wait for a thread of the program's own (the clipboard's
// encoding of a copy, QtPorts.cpp) asks whether it is done.
inline constexpr int kWaitPollMs = 2;
// The box's object name, by which a test finds it, and its labels': what
// is awaited, the file's name and the time waited.
inline constexpr const char* kWaitBoxName = "WaitBox";
inline constexpr const char* kWaitTextName = "WaitText";
inline constexpr const char* kWaitFileName = "WaitFile";
inline constexpr const char* kWaitTimeName = "WaitTime";
// How wide the box's text is, in average characters of its font; a name
// longer than that is cut in its middle ("...").
inline constexpr int kWaitTextCharacters = 48;

// What a wait is for, as its box says it.
struct WaitSubject {
    // What is awaited ("Reading the picture...").
    std::string text;
    // The name of the file it is for, as the file system holds it (bytes
    // that need not be UTF-8); empty for none.
    std::string name;
};

// "Time waited: 0:05", "Time waited: 12:30", "Time waited: 1:02:05".
std::string waitedText(int seconds);

enum class WaitEnd {
    Done,        // done() came to hold
    Cancelled,   // the user cancelled (or the program is quitting)
};

// Waits until done() holds, asking it at once, then whenever `wake` is
// readable and every kLookAgainMs (Ports.h) besides, with the busy pointer
// and the event loop running; a wake of -1 is asked on the timer alone.
// Both are watched on the event loop the wait runs, whatever the timer
// port. After kWaitBoxDelayMs a box titled with the program's name shows
// the subject, the seconds waited since the wait began (a tick of a timer
// of the port each), and a Cancel button. A wait started inside another
// runs to its own end first.
WaitEnd waitWhileAnswering(const std::function<bool()>& done, int wake, const WaitSubject& subject);
inline WaitEnd waitWhileAnswering(const std::function<bool()>& done, int wake, const std::string& text)
{
    return waitWhileAnswering(done, wake, WaitSubject{text, {}});
}

// True while a wait runs.
bool waiting();

// Ends every wait running now as its Cancel ends it (its box goes), and
// every wait that starts before `then` has run at once the same way; then
// runs `then` from the event loop once the outermost wait has returned,
// no handler is letting pending messages run (DoEvents, Ports.h) and no
// modal window or menu is left open over the program (else once it has
// gone): what opened them still holds the windows. Asked again before
// that, the first `then` stands: one close, never two. `then` is dropped
// if `owner` goes first.
void endWaitsThen(QObject* owner, std::function<void()> then);

// While a wait runs, a window manager's close of `window` (its title bar's
// close button) reaches it as a close event even when a modal window (the
// wait's box) blocks it, where Qt would drop it. On X11, for as long as
// the window lives.
void passWindowManagerCloses(QWidget* window);

// How many wait boxes have shown this run. A box is modal: while it shows,
// what the pointer does over the other windows reaches none of them (a
// button let go there is lost), so a window that follows the pointer
// compares this count to know that it may have missed something.
int waitBoxesShown();

} // namespace tq::platform
