#include "platform/Waiting.h"

#include "platform/PlainText.h"
#include "platform/Ports.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace tq::platform {
namespace {

int runningWaits = 0;
int boxesShown = 0;

// The wait box: the text and a Cancel button, modal for the whole program
// so that, once it shows, nothing else is started behind it.
QDialog* makeWaitBox(const std::string& text)
{
    auto* box = new QDialog(QApplication::activeWindow());
    box->setObjectName(QString::fromLatin1(kWaitBoxName));
    box->setWindowTitle(QString::fromUtf8(kProgramName));
    box->setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(box);
    auto* label = new PlainLabel(box, QString::fromStdString(text));
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, box);
    QObject::connect(buttons, &QDialogButtonBox::rejected, box, &QDialog::reject);
    layout->addWidget(buttons);
    return box;
}

} // namespace

WaitEnd waitWhileAnswering(const std::function<bool()>& done, const std::string& text)
{
    if (done()) return WaitEnd::Done;

    struct Running {
        Running()
        {
            ++runningWaits;
            QApplication::setOverrideCursor(Qt::BusyCursor);
        }
        ~Running()
        {
            QApplication::restoreOverrideCursor();
            --runningWaits;
        }
    } running;

    QEventLoop loop;
    bool cancelled = false;
    QTimer poll;
    poll.setInterval(kWaitPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });

    // The box belongs to the window it is placed over: a window that goes
    // during the wait takes the box with it, and the pointer then reads
    // null. One still there at the end goes with the wait.
    QPointer<QDialog> box;
    std::unique_ptr<Ticker> moment;
    moment = makeTicker(kWaitBoxDelayMs, [&] {
        moment->stop();
        if (box) return;
        box = makeWaitBox(text);
        ++boxesShown;
        QObject::connect(box, &QDialog::rejected, &loop, [&] {
            cancelled = true;
            loop.quit();
        });
        box->show();
    });

    poll.start();
    moment->start();
    loop.exec();
    poll.stop();
    moment.reset();
    delete box.data();
    // A loop ended from outside (the program quitting) counts as cancelled.
    if (cancelled) return WaitEnd::Cancelled;
    return done() ? WaitEnd::Done : WaitEnd::Cancelled;
}

bool waiting() { return runningWaits > 0; }

int waitBoxesShown() { return boxesShown; }

} // namespace tq::platform
