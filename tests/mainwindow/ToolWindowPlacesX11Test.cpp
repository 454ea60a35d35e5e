// The tool windows' places through screen captures on a real X server with
// a window manager that moves them on its own: the test starts an X server
// of its own (Xvfb) and runs the program's half in a copy of this test
// program on that display (Qt's X11 platform), where a fake window manager
// shares the program's thread.
#include "FakeWindowManager.h"
#include "XvfbServer.h"

#include "program/ProgramContext.h"
#include "program/Settings.h"
#include "mainwindow/StartedProgramFixture.h"
#include "platform/Folders.h"
#include "toolwindows/FloatingToolWindow.h"

#include <QCoreApplication>
#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QThread>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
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

// The program started on the display under the test's window manager, with
// the settings edit gives, and what the test does to it.
struct ToolWindowPlacesOnTheDisplay : StartedProgramFixture {
    BuiltToolWindows registered;
    std::unique_ptr<FakeWindowManager> wm;
    std::unique_ptr<MarkerWatch> watch;
    // A window of the test's own, never shown, that the markers go to: the
    // program's windows come and go with the captures.
    QWidget markers;
    std::unique_ptr<mStart> shell;
    std::vector<QWidget*> tools;

    void TearDown() override
    {
        if (!shell) return;
        fMain* main = shell->main();
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            if (auto* doc = qobject_cast<fImage*>(sub->widget())) doc->Changed = false;
        main->close();
        shell.reset();
    }

    // Runs only on an X display (the cases below start it there), and
    // skips the case anywhere else.
    void startUnderTheWindowManager(const std::function<void(Settings&)>& edit)
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "the program's half of a case of ToolWindowPlacesUnderX11, which runs it on a display "
                            "of its own";
        const char* display = std::getenv("DISPLAY");
        ASSERT_NE(display, nullptr);
        // Running before the program makes its first window, as a window
        // manager does.
        wm = std::make_unique<FakeWindowManager>(display);
        ASSERT_TRUE(wm->running());

        platform::setProgramFolder(program.string());
        writeSettings(edit);
        ASSERT_FALSE(HasFatalFailure());
        // A small screen for the grab double: the capture's own pixels are
        // not what these cases are about.
        DibRecord screen;
        screen.header = BitsHeader::forDib(8, 6);
        screen.width = 8;
        screen.height = 6;
        screen.bits.assign(4u * 8u * 6u, 0x40);
        ports.screenGrab.screen = screen;

        shell = makeShell();
        ASSERT_TRUE(shell->StartApplication());
        markers.winId();
        watch = std::make_unique<MarkerWatch>(wm->markerType());
        ASSERT_TRUE(settleDisplay());
        const auto toolSlots = toolWindowSlots();
        for (std::size_t i = 0; i < toolSlots.size(); ++i) {
            QWidget* w = shell->toolWindow(static_cast<int>(i));
            ASSERT_NE(w, nullptr) << toolSlots[i].name;
            ASSERT_TRUE(w->isVisible()) << toolSlots[i].name;
            tools.push_back(w);
        }
    }

    ::testing::AssertionResult settleDisplay() { return settle(*wm, *watch, markers); }

    // Capture > Background, its half second included.
    void captureBackground()
    {
        shell->menus().item("CAPTURE", 2)->trigger();
        // The half second before the grab: the window manager sees the
        // windows go.
        ASSERT_TRUE(settleDisplay());
        ports.timers.runAll();
        ASSERT_TRUE(settleDisplay());
    }

    // Each tool window where the widget and the server have it.
    void expectPlaces(const std::vector<QPoint>& places)
    {
        const auto toolSlots = toolWindowSlots();
        for (std::size_t i = 0; i < tools.size(); ++i) {
            SCOPED_TRACE(toolSlots[i].name);
            EXPECT_TRUE(tools[i]->isVisible());
            EXPECT_EQ(tools[i]->pos(), places[i]);
            // Where the server has it, not only where the widget thinks.
            EXPECT_EQ(wm->placeOf(tools[i]->winId()), std::make_pair(places[i].x(), places[i].y()));
        }
    }
};

} // namespace

// The program's half: every tool window shown at a place of its own.
TEST_F(ToolWindowPlacesOnTheDisplay, FiveCapturesUnderAWindowManager)
{
    startUnderTheWindowManager([](Settings& s) {
        const auto toolSlots = toolWindowSlots();
        for (std::size_t i = 0; i < toolSlots.size(); ++i) {
            s.*toolSlots[i].visible = true;
            s.*toolSlots[i].collapsed = false;
            s.*toolSlots[i].left = kPlaces[i].x() * kTwipsPerPixel;
            s.*toolSlots[i].top = kPlaces[i].y() * kTwipsPerPixel;
        }
    });
    if (IsSkipped() || HasFatalFailure()) return;
    const std::vector<QPoint> places(std::begin(kPlaces), std::end(kPlaces));
    expectPlaces(places);

    // Capture > Background: every tool window is hidden and shown again,
    // and the window manager moves each on its own as it goes and comes.
    for (int capture = 1; capture <= 5; ++capture) {
        SCOPED_TRACE(::testing::Message() << "capture " << capture);
        const int movesBefore = wm->movesOfItsOwn();
        captureBackground();
        ASSERT_FALSE(HasFatalFailure());
        // Two moves of its own per window: as it withdraws it, as it maps it.
        EXPECT_EQ(wm->movesOfItsOwn() - movesBefore, 2 * static_cast<int>(tools.size()));
        expectPlaces(places);
    }
    EXPECT_TRUE(ports.messageBoxes.shown.empty());
}

// The program's half: a fresh editor's windows at their first places; the
// user drags the Color Box elsewhere (the window manager carries the drag
// out) and rolls the history window up.
TEST_F(ToolWindowPlacesOnTheDisplay, CapturesAfterTheUserArrangedTheWindows)
{
    startUnderTheWindowManager([](Settings& s) {
        for (const ToolWindowSlot& slot : toolWindowSlots()) s.*slot.visible = true;
    });
    if (IsSkipped() || HasFatalFailure()) return;

    auto* colour = qobject_cast<FloatingToolWindow*>(tools[0]);
    auto* history = qobject_cast<FloatingToolWindow*>(tools[2]);
    ASSERT_TRUE(colour && history);
    const QPoint dropped(700, 300);
    wm->dragNextMoveTo(dropped.x(), dropped.y());
    const QPoint grip(30, colour->strip()->height() / 2);
    QTest::mousePress(colour->strip(), Qt::LeftButton, {}, grip);
    QTest::mouseMove(colour->strip(), grip + QPoint(-10, 5));
    ASSERT_TRUE(settleDisplay());
    ASSERT_EQ(colour->pos(), dropped) << "the drag was not the window manager's";
    QTest::mouseClick(history->pMm, Qt::LeftButton);
    ASSERT_TRUE(settleDisplay());
    ASSERT_EQ(history->pMmTag(), QStringLiteral("1"));

    std::vector<QPoint> left;
    for (const QWidget* w : tools) left.push_back(w->pos());
    for (int capture = 1; capture <= 5; ++capture) {
        SCOPED_TRACE(::testing::Message() << "capture " << capture);
        captureBackground();
        ASSERT_FALSE(HasFatalFailure());
        expectPlaces(left);
    }
    EXPECT_EQ(programSettings().ColorBoxLeft, dropped.x() * kTwipsPerPixel);
    EXPECT_EQ(programSettings().ColorBoxTop, dropped.y() * kTwipsPerPixel);
    EXPECT_TRUE(ports.messageBoxes.shown.empty());
}

// Five captures in a row on an X server of the test's own under a window
// manager that moves the tool windows on its own as they go and come: after
// each, every tool window is where it was, also after the user moved one
// and rolled another up.
TEST(ToolWindowPlacesUnderX11, CapturesLeaveEveryToolWindowInItsPlace)
{
    for (const char* half : {"FiveCapturesUnderAWindowManager", "CapturesAfterTheUserArrangedTheWindows"}) {
        const XvfbServer server("1600x1000x24");
        EXPECT_TRUE(runCaseOnTheServer(server, std::string("ToolWindowPlacesOnTheDisplay.") + half));
    }
}
