// A close asked while waits run (endWaitsThen): every wait ends as its
// Cancel ends it, a wait started before the close is made ends at once,
// and the close runs once, from the event loop, after the outermost wait
// has returned and nothing that still holds the windows is left: no modal
// window, no handler letting pending messages run.
#include "platform/Waiting.h"
#include "support/TestPorts.h"

#include <QCoreApplication>
#include <QDialog>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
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

} // namespace
} // namespace tq::platform
