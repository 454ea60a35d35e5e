// The file dialog on a folder of 50,000 pictures: how long the window's
// thread is held at a time while the dialog opens on it, lists it and the
// user changes the type shown twice. A zero-time timer of the window's
// ticks whenever its thread gets back to the event loop; the longest gap
// between two ticks is the longest the window stood still (no paint, no
// key, no click taken). Each gap counts for what it held the window for:
//
//   open      the dialog made and first shown
//   listing   the folder read and listed, from then until the list is whole
//   type      a change of the type listed (to one no file has, and back)
//
// and the counters give, for each, the longest gap in the window thread's
// processor time (<what>_ms: the work done between two returns to the event
// loop, which a busy machine does not stretch as it stretches the gap's
// time, the thread waiting for a processor) and in time (<what>_wall_ms);
// ticks counts the events the window handled from the dialog's making
// until the second change of type is shown.
//
// The round's real time is the time to list the folder whole. Compare two
// builds with scripts/compare-builds --bench bench_folder_listing:. over
// interleaved rounds (the median and the spread of the rounds); the
// figures are the stalls, not the time.
#include "platform/OneFileDialog.h"
#include "BenchSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 50000;

// The processor time the calling thread has used, in ms.
double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The folder, made once and removed at exit: empty files named as a
// camera names them.
struct HugeFolder {
    fs::path folder;
    HugeFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "tq-bench-listing-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        for (int i = 0; i < kEntries; ++i) {
            const std::string path = (folder / ("IMG_" + std::to_string(100000 + i) + ".JPG")).string();
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0) std::abort();
            ::close(fd);
        }
    }
    ~HugeFolder()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

void BM_ListingStall(benchmark::State& state)
{
    tq::bench::offscreenApp();
    static HugeFolder f;
    tq::platform::FileDialogRequest rq;
    rq.title = "Open";
    rq.filter = "JPEG (*.jpg)|*.jpg|PNG (*.png)|*.png";
    rq.initialDir = f.folder.string();
    // What the first dialog of a run pays once (the style's icons, the
    // collator, the fonts) is no part of any folder's stall.
    {
        const fs::path empty = f.folder / "empty";
        fs::create_directory(empty);
        tq::platform::FileDialogRequest once = rq;
        once.initialDir = empty.string();
        tq::platform::OneFileDialog warm(nullptr, tq::platform::OneFileDialog::Mode::Open, once, "Choose one file.");
        warm.show();
        QCoreApplication::processEvents();
    }
    enum Phase { Open, Listing, Type, Phases };
    double cpuStall[Phases] = {}, wallStall[Phases] = {}, ticks = 0;
    for (auto _ : state) {
        std::unique_ptr<tq::platform::OneFileDialog> dlg;
        int typeChanges = 0;
        Phase phase = Open;
        QElapsedTimer clock;
        double lastWall = 0, lastCpu = threadMs();
        QTimer window;
        window.setInterval(0);
        QObject::connect(&window, &QTimer::timeout, [&] {
            const double wall = double(clock.nsecsElapsed()) / 1e6;
            const double cpu = threadMs();
            cpuStall[phase] = std::max(cpuStall[phase], cpu - lastCpu);
            wallStall[phase] = std::max(wallStall[phase], wall - lastWall);
            lastWall = wall;
            lastCpu = cpu;
            if (phase == Open && dlg) phase = Listing;
            ++ticks;
        });
        QEventLoop loop;
        QTimer steps;
        steps.setInterval(0);
        // Each step is an event of its own, as a user's would be: the
        // dialog made and shown, then, once it is listed, a type chosen
        // and the first chosen again.
        QObject::connect(&steps, &QTimer::timeout, [&] {
            if (!dlg) {
                dlg = std::make_unique<tq::platform::OneFileDialog>(nullptr, tq::platform::OneFileDialog::Mode::Open,
                                                                    rq, "Choose one file.");
                dlg->show();
                return;
            }
            if (!dlg->listingDone()) return;
            if (typeChanges == 2) {
                loop.quit();
                return;
            }
            phase = Type;
            dlg->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->setCurrentIndex(++typeChanges % 2);
        });
        clock.start();
        window.start();
        steps.start();
        loop.exec();
        steps.stop();
        window.stop();
        dlg.reset();
    }
    const char* names[Phases] = {"open", "listing", "type"};
    for (int p = 0; p < Phases; ++p) {
        state.counters[std::string(names[p]) + "_ms"] = cpuStall[p];
        state.counters[std::string(names[p]) + "_wall_ms"] = wallStall[p];
    }
    state.counters["ticks"] = ticks / double(state.iterations());
}
BENCHMARK(BM_ListingStall)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
