// Closing the main window while a picture read is waited for: the close
// ends the read as its Cancel does and, once the code that waited has let
// go, closes the program as File > Exit does, a changed document asking
// first. The title bar's close arrives as a close event to the window:
// sent straight to it on the offscreen platform, and from the window
// manager's side on an X server of the test's own, where the modal wait
// box stands in its way.
#include "XvfbServer.h"
#include "CancelledWaits.h"
#include "DyingDecoder.h"
#include "mainwindow/StartedProgramFixture.h"
#include "platform/Waiting.h"
#include "program/SettingsFile.h"

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

using namespace tq;
namespace fs = std::filesystem;

namespace {

using platform::MsgResult;
using tq::testing::shownWaitBox;

constexpr const char* kAsks = "This image has changed.\r\nDo you want to save it ?";

struct CloseDuringARead : StartedProgramFixture {
    QTemporaryDir pictures;
    std::unique_ptr<mStart> shell;

    void TearDown() override
    {
        if (!shell) return;
        for (QMdiSubWindow* sub : shell->main()->mdiArea()->subWindowList())
            if (auto* doc = qobject_cast<fImage*>(sub->widget())) doc->Changed = false;
        shell->main()->close();
        shell.reset();
    }
    std::string picture(const QString& name)
    {
        const std::string path = pictures.filePath(name).toStdString();
        QImage plain(4, 3, QImage::Format_RGB32);
        plain.fill(Qt::gray);
        EXPECT_TRUE(plain.save(QString::fromStdString(path), "PNG"));
        return path;
    }
    // File > Open, the open dialog answering with path.
    void open(const std::string& path)
    {
        ports.pictureDialogs.answers.push_back(platform::FileDialogAnswer{path, 1, pictures.path().toStdString()});
        shell->menus().item("FILE", 1)->trigger();
    }
    int documents() const { return static_cast<int>(shell->main()->mdiArea()->subWindowList().size()); }
    int prompts() const
    {
        int n = 0;
        for (const platform::MessageBoxRequest& shown : ports.messageBoxes.shown)
            if (shown.text.find(kAsks) != std::string::npos) ++n;
        return n;
    }
    // Started, with one document opened and changed since.
    void startWithAChangedDocument()
    {
        shell = makeShell();
        ASSERT_TRUE(shell->StartApplication());
        open(picture(QStringLiteral("plain.png")));
        ASSERT_EQ(documents(), 1);
        shell->main()->MenuExec("INVERT");
        auto* changed = qobject_cast<fImage*>(shell->main()->mdiArea()->subWindowList()[0]->widget());
        ASSERT_TRUE(changed && changed->Changed);
    }
};

// Sees the program take in a window manager's close of one window.
class CloseTakenIn : public QAbstractNativeEventFilter {
public:
    CloseTakenIn(unsigned long window, unsigned long deleteWindow) : window_(window), deleteWindow_(deleteWindow)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~CloseTakenIn() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    CloseTakenIn(const CloseTakenIn&) = delete;
    CloseTakenIn& operator=(const CloseTakenIn&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        if ((e->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
        const auto* m = static_cast<const xcb_client_message_event_t*>(message);
        if (m->window == window_ && m->data.data32[0] == deleteWindow_) taken = true;
        return false;
    }
    bool taken = false;

private:
    unsigned long window_;
    unsigned long deleteWindow_;
};

// The same on an X display: run there by the case below.
struct CloseDuringAReadOnTheDisplay : CloseDuringARead {};

} // namespace

// Asked from the title bar (after the box has shown) or from File > Exit
// (its menus open during a read, before the box), in a read or in a read
// started inside another: the read (both) ends with no document and no
// message, nothing is asked until the code that read has returned, then the
// changed document asks once. Cancel there keeps the program running, and
// it reads and closes as usual afterwards; No closes it.
TEST_F(CloseDuringARead, EndsTheReadThenClosesAsExitDoes)
{
    const tq::testing::HangingDecoders decoders;
    const std::string hangs = picture(QStringLiteral("hangs.png"));
    const std::string alsoHangs = picture(QStringLiteral("also-hangs.png"));
    const std::string later = picture(QStringLiteral("later.png"));

    struct Way {
        const char* name;
        std::function<void(mStart&)> close;
    };
    const Way titleBar{"the title bar's close", [this](mStart& s) {
                           // The moment passes: the box shows, and the close goes to
                           // the window as Qt hands it on.
                           ports.timers.tick();
                           QDialog* box = shownWaitBox();
                           ASSERT_NE(box, nullptr);
                           QCloseEvent close;
                           QCoreApplication::sendEvent(s.main()->windowHandle(), &close);
                           EXPECT_FALSE(box->isVisible()) << "the box went with the close";
                       }};
    const Way fileExit{"File > Exit", [](mStart& s) {
                           ASSERT_EQ(shownWaitBox(), nullptr);
                           s.menus().item("mnuExit", -1)->trigger();
                       }};
    struct Case {
        const char* name;
        const Way& way;
        bool nested;         // asked in a read started while another waited
        MsgResult answer;    // to the changed document's question
    };
    const Case cases[] = {
        {"closed, Cancel", titleBar, false, MsgResult::Cancel},
        {"closed, No", titleBar, false, MsgResult::No},
        {"exited, No", fileExit, false, MsgResult::No},
        {"closed twice in a nested read, No", titleBar, true, MsgResult::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove(Module8::SettingsFile(program), ec);
        ports.messageBoxes.shown.clear();
        startWithAChangedDocument();
        ASSERT_FALSE(HasFatalFailure());

        // Inside the read (the inner one when nested): the close.
        bool innerStarted = false, asked = false;
        QTimer closer, nester;
        closer.setInterval(1);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (asked || !platform::waiting() || (c.nested && !innerStarted)) return;
            asked = true;
            c.way.close(*shell);
            if (c.nested) {
                QCloseEvent again;
                QCoreApplication::sendEvent(shell->main()->windowHandle(), &again);
            }
            EXPECT_EQ(prompts(), 0) << "asked under the read";
        });
        nester.setInterval(1);
        QObject::connect(&nester, &QTimer::timeout, [&] {
            if (!c.nested || innerStarted || !platform::waiting()) return;
            innerStarted = true;
            open(alsoHangs);
        });
        closer.start();
        nester.start();
        open(hangs);
        closer.stop();
        nester.stop();

        ASSERT_TRUE(asked);
        EXPECT_EQ(innerStarted, c.nested);
        EXPECT_FALSE(platform::waiting());
        EXPECT_EQ(documents(), 1) << "no document from the read";
        EXPECT_TRUE(ports.messageBoxes.shown.empty()) << "asked or told under the read";
        EXPECT_TRUE(shell->main()->isVisible());

        // The code that read has returned: the close comes.
        ports.messageBoxes.answers.push_back(c.answer);
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(ports.messageBoxes.shown.size(), 1u);
        EXPECT_EQ(prompts(), 1);
        const bool closes = c.answer != MsgResult::Cancel;
        EXPECT_EQ(shell->unloaded(), closes);
        EXPECT_EQ(shell->main()->isVisible(), !closes);
        EXPECT_EQ(fs::exists(Module8::SettingsFile(program)), closes);
        if (!closes) {
            EXPECT_EQ(documents(), 1);
            // Nothing of the close is left over: a read waits again, and
            // the next close asks again and closes.
            open(later);
            EXPECT_EQ(documents(), 2);
            ports.messageBoxes.answers.push_back(MsgResult::No);
            EXPECT_TRUE(shell->main()->close());
            EXPECT_EQ(prompts(), 2);
            EXPECT_TRUE(shell->unloaded());
        }
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(prompts(), closes ? 1 : 2) << "closed twice";
        shell.reset();
    }
}

// The program's half: the close comes from the window manager's side
// while the box shows, a changed document open; answered No, the program
// closes.
TEST_F(CloseDuringAReadOnTheDisplay, TheTitleBarsCloseEndsTheReadAndCloses)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "the program's half of CloseDuringAReadUnderX11, which runs it on a display of its own";
    const char* display = std::getenv("DISPLAY");
    ASSERT_NE(display, nullptr);
    const XTestConnection x(display);
    ASSERT_NE(x.d, nullptr);
    const tq::testing::HangingDecoders decoders;
    startWithAChangedDocument();
    ASSERT_FALSE(HasFatalFailure());
    const unsigned long window = shell->main()->winId();
    const CloseTakenIn seen(window, x.atom("WM_DELETE_WINDOW"));

    // Once the box shows, the close; once the program has taken it in, the
    // box is gone with the read, or the close was dropped (and the box is
    // cancelled, so that the case ends).
    bool sent = false, dropped = false, judged = false;
    QPointer<QDialog> box;
    QTimer inside;
    inside.setInterval(1);
    QObject::connect(&inside, &QTimer::timeout, [&] {
        if (!platform::waiting() || judged) return;
        if (!sent) {
            ports.timers.tick();
            box = shownWaitBox();
            ASSERT_NE(box, nullptr);
            ASSERT_EQ(QGuiApplication::modalWindow(), box->windowHandle());
            sent = true;
            x.closeAsAWindowManagerDoes(window);
            return;
        }
        if (!seen.taken) return;
        judged = true;
        if (box && box->isVisible()) {
            dropped = true;
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
    inside.start();
    open(picture(QStringLiteral("hangs.png")));
    inside.stop();

    ASSERT_TRUE(sent);
    EXPECT_FALSE(dropped) << "the close was dropped";
    EXPECT_EQ(documents(), 1);
    EXPECT_TRUE(ports.messageBoxes.shown.empty());
    ports.messageBoxes.answers.push_back(MsgResult::No);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(prompts(), 1);
    EXPECT_TRUE(shell->unloaded());
    EXPECT_FALSE(shell->main()->isVisible());
}

// On an X server of the test's own, the title bar's close of the main
// window while the modal box of a read shows ends the read, and the
// program then closes, asking first of its changed document.
TEST(CloseDuringAReadUnderX11, TheTitleBarsCloseEndsTheReadAndCloses)
{
    const XvfbServer server("1024x768x24");
    EXPECT_TRUE(runCaseOnTheServer(server, "CloseDuringAReadOnTheDisplay.TheTitleBarsCloseEndsTheReadAndCloses"));
}
