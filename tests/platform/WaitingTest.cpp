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

#include <memory>

namespace tq::platform {
namespace {

const auto never = [] { return false; };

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
        inner = waitWhileAnswering(never, "inner");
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
    const WaitEnd outer = waitWhileAnswering(never, "outer");
    nest.stop();
    close.stop();

    EXPECT_TRUE(asked);
    EXPECT_EQ(inner, WaitEnd::Cancelled);
    EXPECT_EQ(outer, WaitEnd::Cancelled);
    EXPECT_EQ(waitBoxesShown() - boxesBefore, 2);
    EXPECT_FALSE(waiting());
    // Before the close is made, a wait holds nothing up.
    late = waitWhileAnswering(never, "late");
    EXPECT_EQ(late, WaitEnd::Cancelled);
    EXPECT_EQ(closes, 0) << "made before the event loop ran";

    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(seconds, 0) << "the first close stands";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(closes, 1);
    // Then waits wait again.
    int asks = 0;
    EXPECT_EQ(waitWhileAnswering([&] { return ++asks > 3; }, "again"), WaitEnd::Done);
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
        int asks = 0;
        EXPECT_EQ(waitWhileAnswering([&] { return ++asks > 3; }, "again"), WaitEnd::Done);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(closes, 2);
    }
}

} // namespace
} // namespace tq::platform
