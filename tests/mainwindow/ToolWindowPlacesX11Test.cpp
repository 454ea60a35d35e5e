// The tool windows' places through screen captures on a real X server with
// a window manager that moves them on its own: the test starts an X server
// of its own (Xvfb) and runs the program's half in a copy of this test
// program on that display (Qt's X11 platform), where a fake window manager
// shares the program's thread.
#include "FakeWindowManager.h"
#include "XvfbServer.h"

#include "document/ProgramContext.h"
#include "document/Settings.h"
#include "mainwindow/StartedProgramFixture.h"
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QThread>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace tq;
using tq::testing::FakeWindowManager;

namespace {

// A place for each tool window (Color, Textures, History, Panoramic,
// Browser), none of them its default one, so the start-up leaves them
// where they are whatever the main window's bars.
const QPoint kPlaces[] = {{1100, 120}, {1100, 420}, {60, 300}, {700, 560}, {380, 140}};

struct ToolWindowPlacesOnTheDisplay : StartedProgramFixture {
    BuiltToolWindows registered;
};

// Sees the window manager's markers as the program takes in its events.
class MarkerWatch : public QAbstractNativeEventFilter {
public:
    explicit MarkerWatch(unsigned long type) : type_(type) { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~MarkerWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    MarkerWatch(const MarkerWatch&) = delete;
    MarkerWatch& operator=(const MarkerWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        if ((e->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
        const auto* m = static_cast<const xcb_client_message_event_t*>(message);
        if (m->type == type_) seen_ = m->data.data32[0];
        return false;
    }
    unsigned long seen() const { return seen_; }

private:
    unsigned long type_;
    unsigned long seen_ = 0;
};

// Until the program has taken in everything the server sent it so far: its
// events are read on a thread of their own, which a busy machine may hold
// back past any number of syncs.
::testing::AssertionResult takeInEverything(FakeWindowManager& wm, MarkerWatch& watch, QWidget& window)
{
    static unsigned long serial = 0;
    wm.sendMarker(window.winId(), ++serial);
    QElapsedTimer waited;
    waited.start();
    while (watch.seen() != serial && waited.elapsed() < 10000) {
        QCoreApplication::processEvents();
        if (watch.seen() != serial) QThread::usleep(200);
    }
    if (watch.seen() != serial) return ::testing::AssertionFailure() << "the program never took in its events";
    // And what they queued (a repair of a place).
    QCoreApplication::sendPostedEvents();
    return ::testing::AssertionSuccess();
}

// The program's requests reach the server, the window manager answers
// them, the program takes in what it answered and acts on it (its queued
// calls included), until the window manager has nothing left to do.
::testing::AssertionResult settle(FakeWindowManager& wm, MarkerWatch& watch, QWidget& window)
{
    for (int round = 0; round < 200; ++round) {
        QGuiApplication::sync();
        if (::testing::AssertionResult taken = takeInEverything(wm, watch, window); !taken) return taken;
        QGuiApplication::sync();
        if (wm.handlePending() == 0) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the window manager and the program never came to rest";
}

} // namespace

// The program's half: runs only on an X display (the case below starts it
// there), and skips itself anywhere else.
TEST_F(ToolWindowPlacesOnTheDisplay, FiveCapturesUnderAWindowManager)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "the program's half of ToolWindowPlacesUnderX11, which runs it on a display of its own";
    const char* display = std::getenv("DISPLAY");
    ASSERT_NE(display, nullptr);
    // Running before the program makes its first window, as a window
    // manager does.
    FakeWindowManager wm(display);
    ASSERT_TRUE(wm.running());

    platform::setProgramFolder(program.string());
    writeSettings([](Settings& s) {
        const auto toolSlots = toolWindowSlots();
        for (std::size_t i = 0; i < toolSlots.size(); ++i) {
            s.*toolSlots[i].visible = true;
            s.*toolSlots[i].collapsed = false;
            s.*toolSlots[i].left = kPlaces[i].x() * kTwipsPerPixel;
            s.*toolSlots[i].top = kPlaces[i].y() * kTwipsPerPixel;
        }
    });
    ASSERT_FALSE(HasFatalFailure());
    // A small screen for the grab double: the capture's own pixels are not
    // what this test is about.
    DibRecord screen;
    screen.header = BitsHeader::forDib(8, 6);
    screen.width = 8;
    screen.height = 6;
    screen.bits.assign(4u * 8u * 6u, 0x40);
    ports.screenGrab.screen = screen;

    auto shell = makeShell();
    ASSERT_TRUE(shell->StartApplication());
    fMain* main = shell->main();
    // A window of the test's own, never shown, that the markers go to: the
    // program's windows come and go with the captures.
    QWidget markers;
    markers.winId();
    MarkerWatch watch(wm.markerType());
    ASSERT_TRUE(settle(wm, watch, markers));
    const auto toolSlots = toolWindowSlots();
    std::vector<QWidget*> tools;
    for (std::size_t i = 0; i < toolSlots.size(); ++i) {
        QWidget* w = shell->toolWindow(static_cast<int>(i));
        ASSERT_NE(w, nullptr) << toolSlots[i].name;
        ASSERT_TRUE(w->isVisible()) << toolSlots[i].name;
        ASSERT_EQ(w->pos(), kPlaces[i]) << toolSlots[i].name;
        tools.push_back(w);
    }

    // Capture > Background: every tool window is hidden and shown again,
    // and the window manager moves each on its own as it goes and comes.
    for (int capture = 1; capture <= 5; ++capture) {
        SCOPED_TRACE(::testing::Message() << "capture " << capture);
        const int movesBefore = wm.movesOfItsOwn();
        shell->menus().item("CAPTURE", 2)->trigger();
        // The half second before the grab: the window manager sees the
        // windows go.
        ASSERT_TRUE(settle(wm, watch, markers));
        ports.timers.runAll();
        ASSERT_TRUE(settle(wm, watch, markers));
        // Two moves of its own per window: as it withdraws it, as it maps it.
        EXPECT_EQ(wm.movesOfItsOwn() - movesBefore, 2 * static_cast<int>(tools.size()));
        for (std::size_t i = 0; i < tools.size(); ++i) {
            SCOPED_TRACE(toolSlots[i].name);
            EXPECT_TRUE(tools[i]->isVisible());
            EXPECT_EQ(tools[i]->pos(), kPlaces[i]);
            // Where the server has it, not only where the widget thinks.
            EXPECT_EQ(wm.placeOf(tools[i]->winId()), std::make_pair(kPlaces[i].x(), kPlaces[i].y()));
        }
    }
    EXPECT_TRUE(ports.messageBoxes.shown.empty());
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
        if (auto* doc = qobject_cast<fImage*>(sub->widget())) doc->Changed = false;
    main->close();
}

// Five captures in a row on an X server of the test's own under a window
// manager that moves the tool windows on its own as they go and come: after
// each, every tool window is where it was.
TEST(ToolWindowPlacesUnderX11, FiveCapturesLeaveEveryToolWindowInItsPlace)
{
    const XvfbServer server("1600x1000x24");
    EXPECT_TRUE(runCaseOnTheServer(server, "ToolWindowPlacesOnTheDisplay.FiveCapturesUnderAWindowManager"));
}
