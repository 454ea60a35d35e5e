// --browse FOLDER: the thumbnail browser shown on FOLDER in its thumbnail
// view, as a user clicks the folder and the thumbnails button, on the
// event loop with the program's own timers (not the driver's doubles),
// until the build has ended: every file its cell and its thumbnail. Writes
//
//   tq-drive: browse: N files, D thumbnails, longest stall MS ms, T ticks,
//             window thread W ms
//
// to stderr (one line): D of the N files were decoded (the rest show the
// cross); a timer of the window's, every kTickMs, saw the event loop come
// back T times, the longest between two ticks MS ms (the longest the window
// stood still); the window's thread took W ms of processor time from the
// click to the build's end. Fails when the build leaves a file without its
// cell.
#include "Drive.h"

#include "platform/QtPorts.h"
#include "toolwindows/BrowserFileList.h"
#include "toolwindows/fToolBrowser.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>

namespace tq::drive {
namespace {

constexpr int kTickMs = 10;

double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

StepResult browse(Drive& d, const Step& s)
{
    const std::string& folder = s.values[0];
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return "no folder " + folder;
    platform::QtTimers timers;
    const platform::ScopedPorts programTimers(platform::Ports{.timers = &timers});

    // The driver's main window has no tool windows of its own: the browser
    // is made here, owned by it, as the program's start-up makes it.
    const std::unique_ptr<fToolBrowser> made = std::make_unique<fToolBrowser>(&d.main);
    fToolBrowser* browser = made.get();
    browser->show();
    browser->fd_FolderClick(folder, {});
    const int files = browser->lv->ListCount();
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    int ticks = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        ++ticks;
    });
    tick.start(kTickMs);
    const double threadBefore = threadMs();
    browser->tb_ButtonClick(8);
    while (!browser->StopFlag()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    tick.stop();
    const double windowThread = threadMs() - threadBefore;
    longest = std::max(longest, clock.nsecsElapsed() - last);

    if (browser->optThumb.size() != size_t(files) + 1) return "the build ended before every file had its cell";
    const auto decoded = std::count_if(browser->optResolution.begin() + 1, browser->optResolution.end(),
                                       [](const QLabel* l) { return !l->text().isEmpty(); });
    std::cerr << "tq-drive: browse: " << files << " files, " << decoded << " thumbnails, longest stall "
              << double(longest) / 1e6 << " ms, " << ticks << " ticks, window thread " << windowThread << " ms\n";
    return {};
}

const Register browseFlag({"--browse", 1, "FOLDER", {}, browse});

} // namespace
} // namespace tq::drive
