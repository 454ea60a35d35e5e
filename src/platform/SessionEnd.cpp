#include "platform/SessionEnd.h"

#include "platform/PlatformContext.h"
#include "platform/Waiting.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace tq::platform {

namespace {

// The pipe's end the handler writes to; -1 while no watch is there.
std::atomic<int> signalPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads it");

void onSessionSignal(int)
{
    const int saved = errno;
    if (const int fd = signalPipe.load(); fd >= 0) {
        const char byte = 1;
        // A full pipe already holds a word for the loop: nothing is lost.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

constexpr int kSignals[] = {SIGTERM, SIGHUP};

// How often an ending looks whether the loops above the program's have
// returned.
constexpr int kLoopsReturnLookMs = 10;

bool isQuestion(const QWidget* w)
{
    return w->isWindow() && w->isVisible() && (w->isModal() || w->windowType() == Qt::Popup);
}

void closeQuestion(QWidget* w)
{
    if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->reject();
    else
        w->close();
}

// Closes each modal window or menu as it shows, while questions are refused.
class QuestionCloser : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show && watched->isWidgetType() && questionsRefused()) {
            auto* w = static_cast<QWidget*>(watched);
            // From the loop the window runs, once it is under way.
            if (isQuestion(w))
                QMetaObject::invokeMethod(
                    w, [w = QPointer<QWidget>(w)] {
                        if (w && isQuestion(w)) closeQuestion(w);
                    },
                    Qt::QueuedConnection);
        }
        return false;
    }
};

// Runs its action once the event loops above the program's have returned,
// asking again a moment later (after the waits, modal windows and menus
// have gone once more) while one still runs: a question closed just now
// holds its loop until the code that asked goes on.
struct WhenLoopsReturned {
    QPointer<QObject> owner;
    int level = 0;
    std::function<void()> action;

    void operator()() const
    {
        if (!owner) return;
        if (QThread::currentThread()->loopLevel() <= level) {
            action();
            return;
        }
        QTimer::singleShot(kLoopsReturnLookMs, owner.data(),
                           [again = *this] { endWaitsThen(again.owner.data(), again); });
    }
};

} // namespace

struct SessionEndWatch::State {
    int fds[2] = {-1, -1};
    struct sigaction before[std::size(kSignals)] {};
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void()> ended;
    AfterTheWatch after = AfterTheWatch::HandlingOfBefore;
    bool fired = false;
};

SessionEndWatch::SessionEndWatch(std::function<void()> ended, AfterTheWatch after)
    : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.ended = std::move(ended);
    s.after = after;
    if (::pipe2(s.fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        s.fds[0] = s.fds[1] = -1;
        return;
    }
    s.notifier = std::make_unique<QSocketNotifier>(s.fds[0], QSocketNotifier::Read);
    QObject::connect(s.notifier.get(), &QSocketNotifier::activated, [&s] {
        char drained[64];
        while (::read(s.fds[0], drained, sizeof drained) > 0) {
        }
        if (s.fired) return;
        s.fired = true;
        if (s.ended) s.ended();
    });
    signalPipe.store(s.fds[1]);
    struct sigaction action {};
    action.sa_handler = onSessionSignal;
    sigemptyset(&action.sa_mask);
    // Calls the signal breaks into go on as if it had not come.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &s.before[i]);
}

SessionEndWatch::~SessionEndWatch()
{
    State& s = *state_;
    if (s.fds[0] < 0) return;
    // With no pipe to write to, the handler does nothing: it stays for
    // the exit under way. Not ignored (SIG_IGN), which a program the exit
    // started would inherit.
    if (s.after == AfterTheWatch::HandlingOfBefore)
        for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &s.before[i], nullptr);
    signalPipe.store(-1);
    s.notifier.reset();
    ::close(s.fds[0]);
    ::close(s.fds[1]);
}

bool SessionEndWatch::watching() const { return state_->fds[0] >= 0; }

void refuseQuestions()
{
    platformContext().questionsRefused = true;
    static QuestionCloser* closer = [] {
        auto* c = new QuestionCloser;
        c->setParent(qApp);
        qApp->installEventFilter(c);
        return c;
    }();
    (void)closer;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (isQuestion(w)) closeQuestion(w);
}

bool questionsRefused() { return platformContext().questionsRefused; }

void endSessionThen(QObject* owner, int mainLoopLevel, std::function<void()> then)
{
    refuseQuestions();
    endWaitsThen(owner, WhenLoopsReturned{owner, mainLoopLevel, std::move(then)});
}

} // namespace tq::platform
