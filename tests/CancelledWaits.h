// The user who cancels the waits for a decoder (platform/Waiting.h): while
// this lives, the next `count` waits that start each have their moment
// stepped on the test's timer port, so their box shows, and Escape pressed
// in the box. A read that is quick but not instant would be cancelled as
// well, so a test counts the waits it means to cancel, the first ones that
// start. Its own timer is Qt's, so it runs inside a wait's event loop.
#pragma once

#include "platform/Waiting.h"
#include "support/TestPorts.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace tq::testing {

// The wait box showing now, or null.
inline QDialog* shownWaitBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(platform::kWaitBoxName) && w->isVisible()) return qobject_cast<QDialog*>(w);
    return nullptr;
}

class CancelWaits {
public:
    explicit CancelWaits(platform::FakeTimers& timers, int count = 1)
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this, &timers, count] {
            if (boxes >= count || !platform::waiting()) return;
            timers.tick();
            QWidget* box = QApplication::activeModalWidget();
            if (!box || box->objectName() != QLatin1String(platform::kWaitBoxName)) return;
            ++boxes;
            QTest::keyClick(box, Qt::Key_Escape);
        });
        timer_.start();
    }

    // The boxes cancelled so far.
    int boxes = 0;

private:
    QTimer timer_;
};

// The user who acts while a read goes on: while this lives, once the first
// wait has started, `act` runs inside it (a second choice, a second
// command: any wait it starts runs to its own end first), and then that
// first wait is cancelled as CancelWaits does.
class ActDuringAWait {
public:
    ActDuringAWait(platform::FakeTimers& timers, std::function<void()> act)
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this, &timers, act = std::move(act)] {
            if (cancelled || acted || !platform::waiting()) return;
            acted = true;
            act();
            timers.tick();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String(platform::kWaitBoxName) && w->isVisible()) {
                    QTest::keyClick(w, Qt::Key_Escape);
                    cancelled = true;
                }
        });
        timer_.start();
    }

    bool acted = false;       // act ran inside the wait
    bool cancelled = false;   // and the wait was cancelled after it

private:
    QTimer timer_;
};

} // namespace tq::testing
