#include "platform/Waiting.h"

#include "platform/FileNames.h"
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
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstdio>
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

// How much of a title bar's width the window manager's own parts take (its
// icon and its buttons), in heights of the title's font: the box leaves
// that much beside its title.
constexpr int kTitleBarRoom = 8;

// The wait box: what is awaited, the file's name, the time waited and a
// Cancel button, modal for the whole program so that, once it shows,
// nothing else is started behind it.
QDialog* makeWaitBox(const WaitSubject& subject, int seconds)
{
    auto* box = new QDialog(QApplication::activeWindow());
    box->setObjectName(QString::fromLatin1(kWaitBoxName));
    const QString title = QString::fromUtf8(kProgramName);
    box->setWindowTitle(title);
    box->setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(box);
    const auto addLabel = [&](const char* name, const QString& text) {
        auto* label = new PlainLabel(box, text);
        label->setObjectName(QString::fromLatin1(name));
        layout->addWidget(label);
        return label;
    };
    QLabel* text = addLabel(kWaitTextName, QString::fromStdString(subject.text));
    const QFontMetrics metrics(text->font());
    const int textWidth = metrics.averageCharWidth() * kWaitTextCharacters;
    // A name is shown as the file system's bytes read as text; a long one
    // loses its middle, where two names of one folder differ least.
    if (!subject.name.empty())
        addLabel(kWaitFileName, metrics.elidedText(shownName(subject.name), Qt::ElideMiddle, textWidth));
    addLabel(kWaitTimeName, QString::fromStdString(waitedText(seconds)));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, box);
    QObject::connect(buttons, &QDialogButtonBox::rejected, box, &QDialog::reject);
    layout->addWidget(buttons);
    // Wide enough for the text and for the whole title beside the window
    // manager's parts: a narrow box had its title cut in its middle.
    const QMargins margins = layout->contentsMargins();
    const QFontMetrics titleMetrics(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    const int titleWidth = titleMetrics.horizontalAdvance(title) + kTitleBarRoom * titleMetrics.height();
    box->setMinimumWidth(std::max(textWidth + margins.left() + margins.right(), titleWidth));
    return box;
}

// The box's time waited as it stands.
void showWaitedTime(QDialog* box, int seconds)
{
    if (auto* time = box->findChild<QLabel*>(QString::fromLatin1(kWaitTimeName)))
        time->setText(QString::fromStdString(waitedText(seconds)));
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

WaitEnd waitWhileAnswering(const std::function<bool()>& done, int wake, const WaitSubject& subject)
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

    // The seconds waited, counted from the wait's start whether or not the
    // box shows yet.
    int seconds = 0;
    std::unique_ptr<Ticker> clock = makeTicker(1000, [&] {
        ++seconds;
        if (box) showWaitedTime(box, seconds);
    });

    std::unique_ptr<Ticker> moment;
    moment = makeTicker(kWaitBoxDelayMs, [&] {
        moment->stop();
        if (box) return;
        box = makeWaitBox(subject, seconds);
        ++boxesShown;
        QObject::connect(box, &QDialog::rejected, &loop, cancel);
        box->show();
    });

    clock->start();
    moment->start();
    loop.exec();
    watch.reset();
    moment.reset();
    clock.reset();
    delete box.data();
    // A loop ended from outside (the program quitting) counts as cancelled.
    if (cancelled) return WaitEnd::Cancelled;
    return done() ? WaitEnd::Done : WaitEnd::Cancelled;
}

std::string waitedText(int seconds)
{
    seconds = std::max(0, seconds);
    const int h = seconds / 3600, m = seconds / 60 % 60, sec = seconds % 60;
    char text[48];
    if (h > 0)
        std::snprintf(text, sizeof text, "Time waited: %d:%02d:%02d", h, m, sec);
    else
        std::snprintf(text, sizeof text, "Time waited: %d:%02d", m, sec);
    return text;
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
