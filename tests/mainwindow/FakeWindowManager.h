// A window manager of the test's own, for an X server of the test's own:
// it takes the root window's substructure requests as a real one does and
// moves the owned windows (tool windows) on its own the way a framing
// window manager may, so that a test sees what the program does about it.
//
// It runs only when the test asks (handlePending), on the test's thread, so
// the test decides when the window manager has had its say. No X header
// comes with this one (Xlib's one-word macros stay out of the Qt code).
#pragma once

#include <set>
#include <string>
#include <utility>

struct _XDisplay;

namespace tq::testing {

class FakeWindowManager {
public:
    // How far it moves a window on its own each time (pixels, upwards).
    static constexpr int kShift = 40;

    // Connects to the server named by display (":N") and takes its
    // substructure requests; running() is false where either failed.
    explicit FakeWindowManager(const std::string& display);
    ~FakeWindowManager();
    FakeWindowManager(const FakeWindowManager&) = delete;
    FakeWindowManager& operator=(const FakeWindowManager&) = delete;

    bool running() const { return running_; }

    // Handles every request and notice the server holds for it and returns
    // how many there were; once it returns 0, the programs' requests so far
    // are all answered.
    //
    // What it does with them, for a window owned by another (a transient):
    // - withdrawn (hidden) by its program, the window is put back on the
    //   root where its frame stood, kShift pixels above where it was;
    // - mapped again, it goes where the window manager puts such a window,
    //   kShift pixels above where the program asked;
    // for a window owned by none (a main window) mapped again: it is placed
    // anew once it is mapped, kShift pixels below where it was (the round
    // after the one that mapped it);
    // for a caption drag a program hands it (_NET_WM_MOVERESIZE, which it
    // says it supports): the window goes where dragNextMoveTo said, and the
    // program hears nothing of the button's release, as under a real drag
    // the window manager holds the pointer;
    // any other request is done as asked. Each window it maps is given the
    // normal state (WM_STATE), and each change is reported to the window's
    // program (the synthetic ConfigureNotify a window manager sends).
    int handlePending();

    // The next caption drag a program hands it takes the window to (x, y),
    // as if the user dragged it there and let go.
    void dragNextMoveTo(int x, int y)
    {
        dragTo_ = {x, y};
        dragPending_ = true;
    }

    // Where the server has a window (root coordinates).
    std::pair<int, int> placeOf(unsigned long window) const;
    // How many moves of owned windows it made on its own (not asked by a
    // program).
    int movesOfItsOwn() const { return ownMoves_; }

    // Sends window's program a marker (a client message of type
    // markerType() carrying serial) after everything it was sent so far:
    // a program takes in its events in the order the server sent them, so
    // once it has the marker it has taken in every answer before it.
    void sendMarker(unsigned long window, unsigned long serial);
    unsigned long markerType() const { return markerType_; }

private:
    void report(unsigned long window);
    void moveUp(unsigned long window);
    bool isTransient(unsigned long window) const;
    void setNormalState(unsigned long window);

    _XDisplay* d_ = nullptr;
    void* previousHandler_ = nullptr;   // the process's X error handler before this one
    bool running_ = false;
    int ownMoves_ = 0;
    unsigned long markerType_ = 0;
    unsigned long moveResizeType_ = 0;
    unsigned long stateType_ = 0;
    std::set<unsigned long> mapped_;    // the windows it has mapped once
    std::set<unsigned long> toPlace_;   // main windows mapped again, placed next round
    std::pair<int, int> dragTo_;
    bool dragPending_ = false;
};

} // namespace tq::testing
