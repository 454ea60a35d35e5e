/*
 * Acts as a minimal window manager for a test X server, driven only from handlePending on the
 * caller's thread. The constructor claims the root window's substructure redirect, detecting
 * refusal through a temporary error handler, then swaps in a handler that ignores all later
 * errors. When it runs, it advertises _NET_WM_MOVERESIZE in _NET_SUPPORTED. handlePending grants
 * map and configure requests, shifts transient windows up by kShift on unmap or remap, and defers
 * remapped main windows by one round before shifting them down. Every change is announced to the
 * owning program with a synthetic ConfigureNotify.
 */
#include "FakeWindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tq::testing {

namespace {

// Set by noteRefusal while the redirect request is synced; reset at the start of each
// construction.
bool gRedirectRefused = false;

// Another client holds the redirect already (a window manager of the
// server's): this one does not run.
int noteRefusal(Display*, XErrorEvent* e)
{
    if (e->error_code == BadAccess) gRedirectRefused = true;
    return 0;
}

// A window gone before its request is handled is no error of the test's.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

} // namespace

FakeWindowManager::FakeWindowManager(const std::string& display) : d_(XOpenDisplay(display.c_str()))
{
    if (!d_) return;
    gRedirectRefused = false;
    // Flushes earlier traffic so that only the redirect request's error reaches noteRefusal.
    XSync(d_, False);
    previousHandler_ = reinterpret_cast<void*>(XSetErrorHandler(noteRefusal));
    XSelectInput(d_, DefaultRootWindow(d_), SubstructureRedirectMask | SubstructureNotifyMask);
    // The sync makes any BadAccess from XSelectInput arrive while noteRefusal is still installed;
    // without it, the error could reach ignoreErrors and be lost.
    XSync(d_, False);
    XSetErrorHandler(ignoreErrors);
    running_ = !gRedirectRefused;
    markerType_ = XInternAtom(d_, "TQ_TEST_MARKER", False);
    stateType_ = XInternAtom(d_, "WM_STATE", False);
    if (!running_) return;
    // Programs hand it their caption drags only where it says it runs them.
    moveResizeType_ = XInternAtom(d_, "_NET_WM_MOVERESIZE", False);
    // XChangeProperty with format 32 takes an array of Atom, so the stored unsigned long is
    // converted back.
    Atom supported = static_cast<Atom>(moveResizeType_);
    XChangeProperty(d_, DefaultRootWindow(d_), XInternAtom(d_, "_NET_SUPPORTED", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&supported), 1);
    XSync(d_, False);
}

void FakeWindowManager::sendMarker(unsigned long window, unsigned long serial)
{
    if (!d_) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = markerType_;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(serial);
    XSendEvent(d_, window, False, NoEventMask, &e);
    XSync(d_, False);
}

FakeWindowManager::~FakeWindowManager()
{
    if (!d_) return;
    // The advertisement is removed only if this instance put it there.
    if (running_) XDeleteProperty(d_, DefaultRootWindow(d_), XInternAtom(d_, "_NET_SUPPORTED", False));
    XCloseDisplay(d_);
    // The previous handler is restored only after the connection is closed, so errors raised
    // during the close still go to ignoreErrors.
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(previousHandler_));
}

bool FakeWindowManager::isTransient(unsigned long window) const
{
    Window owner = 0;
    return XGetTransientForHint(d_, window, &owner) && owner != 0;
}

std::pair<int, int> FakeWindowManager::placeOf(unsigned long window) const
{
    XWindowAttributes a{};
    // Gives {-1, -1} when there is no connection or the window no longer exists.
    if (!d_ || !XGetWindowAttributes(d_, window, &a)) return {-1, -1};
    return {a.x, a.y};
}

void FakeWindowManager::report(unsigned long window)
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d_, window, &a)) return;
    XEvent e{};
    e.xconfigure.type = ConfigureNotify;
    e.xconfigure.event = window;
    e.xconfigure.window = window;
    e.xconfigure.x = a.x;
    e.xconfigure.y = a.y;
    e.xconfigure.width = a.width;
    e.xconfigure.height = a.height;
    XSendEvent(d_, window, False, StructureNotifyMask, &e);
}

void FakeWindowManager::setNormalState(unsigned long window)
{
    // ICCCM's WM_STATE: NormalState (1), no icon window.
    long state[2] = {1, 0};
    XChangeProperty(d_, window, stateType_, stateType_, 32, PropModeReplace, reinterpret_cast<unsigned char*>(state),
                    2);
}

void FakeWindowManager::moveUp(unsigned long window)
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d_, window, &a)) return;
    // Counted in ownMoves_; the downward placement in handlePending is not.
    XMoveWindow(d_, window, a.x, a.y - kShift);
    ++ownMoves_;
}

int FakeWindowManager::handlePending()
{
    if (!running_) return 0;
    // Everything the programs sent so far has reached the server, and its
    // events for this connection are here.
    XSync(d_, False);
    int handled = 0;
    // The main windows mapped again last round are placed now.
    const std::set<unsigned long> placing = std::move(toPlace_);
    toPlace_.clear();
    for (const unsigned long w : placing) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d_, w, &a)) continue;
        XMoveWindow(d_, w, a.x, a.y + kShift);
        report(w);
        ++handled;
    }
    while (XPending(d_) > 0) {
        XEvent e{};
        XNextEvent(d_, &e);
        ++handled;
        switch (e.type) {
        case MapRequest: {
            const Window w = e.xmaprequest.window;
            // insert reports false for a window mapped before, marking a remap.
            const bool again = !mapped_.insert(w).second;
            const bool transient = isTransient(w);
            if (again && transient) moveUp(w);
            XMapWindow(d_, w);
            setNormalState(w);
            report(w);
            // The main window is mapped at the program's place first and shifted kShift down only
            // on the following handlePending call.
            if (again && !transient) toPlace_.insert(w);
            break;
        }
        case ConfigureRequest: {
            const XConfigureRequestEvent& r = e.xconfigurerequest;
            XWindowChanges c{};
            c.x = r.x;
            c.y = r.y;
            c.width = r.width;
            c.height = r.height;
            c.border_width = r.border_width;
            XConfigureWindow(d_, r.window,
                             static_cast<unsigned>(r.value_mask) & (CWX | CWY | CWWidth | CWHeight | CWBorderWidth), &c);
            report(r.window);
            break;
        }
        case UnmapNotify: {
            // The server's own notice of a window its program unmapped (the
            // program's synthetic copy of it says the same again).
            const XUnmapEvent& u = e.xunmap;
            // Only the server's own notice seen through the root's substructure mask counts;
            // synthetic copies, unknown windows and main windows are skipped.
            if (u.send_event || u.event != DefaultRootWindow(d_) || !mapped_.count(u.window) || !isTransient(u.window))
                break;
            moveUp(u.window);
            report(u.window);
            break;
        }
        case ClientMessage: {
            // A caption drag (direction 8: move) the program hands over.
            const XClientMessageEvent& m = e.xclient;
            // data.l[2] holds the direction and 8 means move; each dragNextMoveTo arms exactly one
            // drag.
            if (m.message_type != moveResizeType_ || m.data.l[2] != 8 || !dragPending_) break;
            dragPending_ = false;
            XMoveWindow(d_, m.window, dragTo_.first, dragTo_.second);
            report(m.window);
            break;
        }
        case DestroyNotify:
            // Drops the window from both sets, so a recycled XID starts as a first map.
            mapped_.erase(e.xdestroywindow.window);
            toPlace_.erase(e.xdestroywindow.window);
            break;
        default: break;
        }
    }
    XSync(d_, False);
    return handled;
}

} // namespace tq::testing
