#include "platform/Waiting.h"

#include "platform/PlainText.h"
#include "platform/Ports.h"
#include "platform/QtPorts.h"
#include "platform/X11Desktop.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>
#include <utility>
#include <vector>

namespace tq::platform {
namespace {

int runningWaits = 0;
int boxesShown = 0;

// How each running wait is ended as its Cancel ends it, the innermost last.
std::vector<const std::function<void()>*> waitEnds;

// What a close asked during the waits does once they have all returned.
struct AfterWaits {
    QPointer<QObject> owner;
    std::function<void()> then;
    bool queued = false;
};
AfterWaits afterWaits;

bool closeAsked()
{
    if (afterWaits.then && !afterWaits.owner) afterWaits.then = nullptr;
    return static_cast<bool>(afterWaits.then);
}

void queueAfterWaits();

// Asks queueAfterWaits again once a window still open over the program
// (a modal one, a menu) goes: what opened it still holds the windows.
class WhenGone : public QObject {
public:
    explicit WhenGone(QWidget* over) : QObject(over)
    {
        over->installEventFilter(this);
        connect(over, &QObject::destroyed, qApp, [] { queueAfterWaits(); });
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Hide) {
            watched->removeEventFilter(this);
            queueAfterWaits();
        }
        return false;
    }
};

void runAfterWaits()
{
    afterWaits.queued = false;
    // A wait still running ends at once and asks again as it returns.
    if (!closeAsked() || runningWaits > 0) return;
    // A handler letting pending messages run still holds its windows: the
    // next round of the event loop, once it has returned.
    if (insideDoEvents()) {
        queueAfterWaits();
        return;
    }
    QWidget* over = QApplication::activePopupWidget();
    if (!over) over = QApplication::activeModalWidget();
    if (over) {
        new WhenGone(over);
        return;
    }
    const std::function<void()> then = std::move(afterWaits.then);
    afterWaits = {};
    then();
}

// From the event loop, so that the code of the wait that returned last
// has unwound first.
void queueAfterWaits()
{
    if (afterWaits.queued || !closeAsked()) return;
    afterWaits.queued = true;
    QMetaObject::invokeMethod(qApp, &runAfterWaits, Qt::QueuedConnection);
}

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

// Hands a window the window manager's close that Qt drops while a modal
// window blocks it (it takes the modal window for the one the user is
// answering). Qt's own delivery, a close event to the window's handle.
class WindowManagerCloses : public QObject, public QAbstractNativeEventFilter {
public:
    WindowManagerCloses(QWidget* window, x11::Display* display)
        : QObject(window), window_(window), requests_(display)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~WindowManagerCloses() override
    {
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    }
    WindowManagerCloses(const WindowManagerCloses&) = delete;
    WindowManagerCloses& operator=(const WindowManagerCloses&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (runningWaits == 0 || type != "xcb_generic_event_t") return false;
        const unsigned long asked = requests_.windowToClose(message);
        if (asked == 0 || asked != window_->internalWinId()) return false;
        QWindow* handle = window_->windowHandle();
        const QWindow* modal = QGuiApplication::modalWindow();
        // Unblocked, the window has it from Qt.
        if (!handle || !modal || modal == handle) return false;
        QCloseEvent close;
        QCoreApplication::sendEvent(handle, &close);
        return true;
    }

private:
    QWidget* window_;
    x11::CloseRequests requests_;
};

} // namespace

WaitEnd waitWhileAnswering(const std::function<bool()>& done, int wake, const std::string& text)
{
    // The program is closing: no wait holds that up.
    if (closeAsked()) return WaitEnd::Cancelled;
    if (done()) return WaitEnd::Done;

    QEventLoop loop;
    bool cancelled = false;
    // The box belongs to the window it is placed over: a window that goes
    // during the wait takes the box with it, and the pointer then reads
    // null. One still there at the end goes with the wait.
    QPointer<QDialog> box;
    const std::function<void()> cancel = [&] {
        cancelled = true;
        if (box) box->hide();
        loop.quit();
    };

    struct Running {
        explicit Running(const std::function<void()>& end)
        {
            ++runningWaits;
            waitEnds.push_back(&end);
            QApplication::setOverrideCursor(Qt::BusyCursor);
        }
        ~Running()
        {
            QApplication::restoreOverrideCursor();
            waitEnds.pop_back();
            if (--runningWaits == 0) queueAfterWaits();
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
    } running(cancel);

    std::unique_ptr<DescriptorWatch> watch = eventLoopWatch({wake}, kLookAgainMs, [&] {
        if (done()) loop.quit();
    });

    std::unique_ptr<Ticker> moment;
    moment = makeTicker(kWaitBoxDelayMs, [&] {
        moment->stop();
        if (box) return;
        box = makeWaitBox(text);
        ++boxesShown;
        QObject::connect(box, &QDialog::rejected, &loop, cancel);
        box->show();
    });

    moment->start();
    loop.exec();
    watch.reset();
    moment.reset();
    delete box.data();
    // A loop ended from outside (the program quitting) counts as cancelled.
    if (cancelled) return WaitEnd::Cancelled;
    return done() ? WaitEnd::Done : WaitEnd::Cancelled;
}

bool waiting() { return runningWaits > 0; }

int waitBoxesShown() { return boxesShown; }

void endWaitsThen(QObject* owner, std::function<void()> then)
{
    if (!closeAsked()) {
        afterWaits.owner = owner;
        afterWaits.then = std::move(then);
    }
    for (const std::function<void()>* end : std::vector(waitEnds)) (*end)();
    if (runningWaits == 0) queueAfterWaits();
}

void passWindowManagerCloses(QWidget* window)
{
    if (x11::Display* display = qtX11Display(); display && window) new WindowManagerCloses(window, display);
}

} // namespace tq::platform
