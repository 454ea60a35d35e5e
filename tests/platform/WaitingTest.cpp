// A close asked while waits run (endWaitsThen): every wait ends as its
// Cancel ends it, a wait started before the close is made ends at once,
// and the close runs once, from the event loop, after the outermost wait
// has returned and nothing that still holds the windows is left: no modal
// window, no handler letting pending messages run.
#include "platform/Waiting.h"
#include "support/TestPorts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QObject>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace tq::platform {
namespace {

const auto never = [] { return false; };

// A descriptor that has something to read for as long as it lives: a wait
// on it asks again at each turn of the event loop.
struct AlwaysTold {
    AlwaysTold() : fd(::eventfd(1, EFD_CLOEXEC)) {}
    ~AlwaysTold() { ::close(fd); }
    AlwaysTold(const AlwaysTold&) = delete;
    AlwaysTold& operator=(const AlwaysTold&) = delete;
    int get() const { return fd; }
    int fd;
};

// A wait asks whether what it waits for has come when its descriptor says
// something has, and not in between: the test's timer port never runs the
// wait's own timer, so the descriptor is the only thing that asks.
TEST(Waiting, AWaitAsksWhenItsDescriptorTellsIt)
{
    TestPorts ports;
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ASSERT_GE(wake, 0);
    std::atomic<bool> come{false};
    int before = 0;   // asked before it came
    std::thread answer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        come = true;
        const uint64_t one = 1;
        EXPECT_EQ(::write(wake, &one, sizeof one), ssize_t(sizeof one));
    });
    const WaitEnd end = waitWhileAnswering(
        [&] {
            const bool now = come.load();
            if (!now) ++before;
            return now;
        },
        wake, "told");
    answer.join();
    ::close(wake);
    EXPECT_EQ(end, WaitEnd::Done);
    EXPECT_LE(before, 1) << "asked at once and when told, nothing between";
}

TEST(Waiting, ACloseEndsEveryWaitAndIsMadeOnceTheyHaveReturned)
{
    TestPorts ports;
    QObject owner;
    int closes = 0, seconds = 0;
    const int boxesBefore = waitBoxesShown();
    bool started = false, asked = false;
    WaitEnd inner = WaitEnd::Done, late = WaitEnd::Done;
    // Inside the outer wait, an inner one; inside that, the close, twice.
    QTimer nest, close;
    nest.setInterval(1);
    close.setInterval(1);
    QObject::connect(&nest, &QTimer::timeout, [&] {
        if (started || !waiting()) return;
        started = true;
        inner = waitWhileAnswering(never, -1, "inner");
        EXPECT_EQ(closes, 0) << "made under the outer wait";
    });
    QObject::connect(&close, &QTimer::timeout, [&] {
        if (!started || asked) return;
        asked = true;
        ports.timers.tick();   // the boxes show
        endWaitsThen(&owner, [&] { ++closes; });
        endWaitsThen(&owner, [&] { ++seconds; });
    });
    nest.start();
    close.start();
    const WaitEnd outer = waitWhileAnswering(never, -1, "outer");
    nest.stop();
    close.stop();

    EXPECT_TRUE(asked);
    EXPECT_EQ(inner, WaitEnd::Cancelled);
    EXPECT_EQ(outer, WaitEnd::Cancelled);
    EXPECT_EQ(waitBoxesShown() - boxesBefore, 2);
    EXPECT_FALSE(waiting());
    // Before the close is made, a wait holds nothing up.
    late = waitWhileAnswering(never, -1, "late");
    EXPECT_EQ(late, WaitEnd::Cancelled);
    EXPECT_EQ(closes, 0) << "made before the event loop ran";

    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(seconds, 0) << "the first close stands";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(closes, 1);
    // Then waits wait again.
    const AlwaysTold told;
    int asks = 0;
    EXPECT_EQ(waitWhileAnswering([&] { return ++asks > 3; }, told.get(), "again"), WaitEnd::Done);
}

TEST(Waiting, ACloseWaitsForWhatStillHoldsTheWindows)
{
    TestPorts ports;
    int closes = 0;

    // A modal window left open: made once it goes.
    {
        QObject owner;
        auto dialog = std::make_unique<QDialog>();
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        endWaitsThen(&owner, [&] { ++closes; });
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(closes, 0) << "made under a modal window";
        dialog->hide();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(closes, 1);
    }

    // A handler letting pending messages run: made after it.
    {
        QObject owner;
        ports.pump.onRun = [] { QCoreApplication::sendPostedEvents(); };
        endWaitsThen(&owner, [&] { ++closes; });
        DoEvents();
        EXPECT_EQ(ports.pump.runs, 1);
        EXPECT_EQ(closes, 1) << "made inside the handler";
        ports.pump.onRun = nullptr;
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(closes, 2);
    }

    // What was to close went first: nothing is made, and waits wait.
    {
        auto owner = std::make_unique<QObject>();
        endWaitsThen(owner.get(), [&] { ++closes; });
        owner.reset();
        const AlwaysTold told;
        int asks = 0;
        EXPECT_EQ(waitWhileAnswering([&] { return ++asks > 3; }, told.get(), "again"), WaitEnd::Done);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(closes, 2);
    }
}

// What the wait box shows, read while it shows.
struct BoxSeen {
    QString title;
    QString text;
    std::optional<QString> file;   // nullopt: no name line
    QString time;
    int width = 0;
};

// Waits for nothing that comes, and reads the box after `ticks` ticks of
// the test's timer port (the box shows at the first; each is a second),
// then cancels it with Escape.
BoxSeen seeWaitBox(TestPorts& ports, const WaitSubject& subject, int ticks)
{
    BoxSeen seen;
    bool read = false;
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (read || !waiting()) return;
        read = true;
        for (int i = 0; i < ticks; ++i) ports.timers.tick();
        QWidget* box = QApplication::activeModalWidget();
        if (!box || box->objectName() != QLatin1String(kWaitBoxName)) return;
        const auto label = [box](const char* name) -> std::optional<QString> {
            const auto* l = box->findChild<QLabel*>(QString::fromLatin1(name));
            if (!l || !l->isVisibleTo(box)) return std::nullopt;
            return l->text();
        };
        seen.title = box->windowTitle();
        seen.text = label(kWaitTextName).value_or(QString());
        seen.file = label(kWaitFileName);
        seen.time = label(kWaitTimeName).value_or(QString());
        seen.width = box->width();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    look.start();
    EXPECT_EQ(waitWhileAnswering(never, -1, subject), WaitEnd::Cancelled);
    EXPECT_TRUE(read);
    return seen;
}

// The box says what it waits for, for which file and for how long: its
// whole title, the name as plain text (a byte that is no part of a
// character as U+FFFD), a long name cut in its middle so its beginning and
// its extension show, and the seconds its timer has counted.
TEST(Waiting, TheBoxNamesItsFileAndCountsTheSecondsWaited)
{
    TestPorts ports;
    const std::string longName =
        "a-photo-of-the-long-summer-by-the-lake-in-the-north-taken-on-the-third-day-number-0042.png";
    struct Case {
        const char* what;
        std::string name;
        int ticks;
        std::optional<QString> file;
        const char* time;
    };
    const Case cases[] = {
        {"a short name", "holiday.png", 1, QStringLiteral("holiday.png"), "Time waited: 0:01"},
        {"bytes that are no text", "\xff\xfe.png", 3, QStringLiteral(u"\uFFFD\uFFFD.png"), "Time waited: 0:03"},
        {"no file", "", 75, std::nullopt, "Time waited: 1:15"},
        {"an hour and more", "<b>bold</b>.png", 3725, QStringLiteral("<b>bold</b>.png"), "Time waited: 1:02:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BoxSeen seen = seeWaitBox(ports, {"Reading the picture...", c.name}, c.ticks);
        EXPECT_EQ(seen.title, QStringLiteral("Talvex Quarlend"));
        EXPECT_EQ(seen.text, QStringLiteral("Reading the picture..."));
        EXPECT_EQ(seen.file, c.file);
        EXPECT_EQ(seen.time, QString::fromLatin1(c.time));
        // Room for the whole title beside the window manager's icon and
        // buttons, at least four heights of its font.
        const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
        EXPECT_GE(seen.width, title.horizontalAdvance(seen.title) + 4 * title.height());
    }

    const BoxSeen seen = seeWaitBox(ports, {"Reading the picture...", longName}, 1);
    ASSERT_TRUE(seen.file);
    const QString shown = *seen.file;
    EXPECT_LT(shown.size(), qsizetype(longName.size())) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("a-photo-of"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("0042.png"))) << shown.toStdString();
    // The font's ellipsis, or three dots where it has none.
    EXPECT_TRUE(shown.contains(QChar(0x2026)) || shown.contains(QStringLiteral("..."))) << shown.toStdString();
}

} // namespace
} // namespace tq::platform

