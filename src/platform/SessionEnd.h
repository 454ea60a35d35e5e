// The session ending the program: SIGTERM (a logout, `kill`) and SIGHUP
// (the terminal or session that started it gone) end it as its Exit does,
// without questions, since nobody is there to answer them.
//
// A signal handler may do next to nothing safely, least of all call Qt: it
// writes a byte to a pipe of the watch's own, and the event loop, watching
// the pipe, runs what the program does about it. That is whichever loop
// runs then: the main one, a modal dialog's or a wait's.
#pragma once

#include <functional>
#include <memory>

class QObject;

namespace tq::platform {

// What SIGTERM and SIGHUP do once a watch has gone.
enum class AfterTheWatch {
    // What they did before it came (a watch that lives for a while in a
    // longer run, a test's).
    HandlingOfBefore,
    // Nothing: the watch is the program's, and it goes while the program
    // ends, whether a signal or Exit began the ending. A signal that comes
    // while the rest of the exit runs (the windows torn down, the private
    // temporary folder removed) is taken by that exit; it neither kills the
    // process half-way through it nor begins another.
    TakenByTheExit,
};

class SessionEndWatch {
public:
    // From now on SIGTERM and SIGHUP run `ended` from the event loop, once,
    // however many arrive. One watch at a time; when it goes, the signals
    // are handled as `after` says.
    explicit SessionEndWatch(std::function<void()> ended, AfterTheWatch after = AfterTheWatch::HandlingOfBefore);
    ~SessionEndWatch();
    SessionEndWatch(const SessionEndWatch&) = delete;
    SessionEndWatch& operator=(const SessionEndWatch&) = delete;

    // False when no pipe could be had: the signals then keep their
    // handling of before (they end the process).
    bool watching() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Nobody answers any more: every modal window and menu open now is closed
// as its Cancel or Escape closes it, and so is each that opens from now
// on, for as long as the program context lasts. The code that opened one
// then goes on as after a Cancel.
void refuseQuestions();
// True once questions are refused: a changed document closes without
// asking whether to save it.
bool questionsRefused();

// Refuses questions, ends every wait as its Cancel does (endWaitsThen,
// Waiting.h), and runs `then` from the event loop once no wait, modal
// window or menu is left and every event loop above `mainLoopLevel` (the
// level of the loop the program's windows run in) has returned: a dialog
// closed just now still holds its loop until the code that opened it goes
// on. Dropped if `owner` goes first.
void endSessionThen(QObject* owner, int mainLoopLevel, std::function<void()> then);

} // namespace tq::platform
