// The open dialog's preview of a 1 megapixel PNG (1000 x 1000, photo-like,
// about 2 MB): from the name chosen in the dialog until the picture is
// shown fitted in the panel, through the panel itself (frmControls). Two
// copies of the file take turns, as a user stepping through a folder does,
// so that every turn reads its file anew. The events run as the dialog's
// own loop runs them (waiting for the next one), so the figure holds what
// the user waits: the decoder's read, the panel's poll of it and the
// fitting.
//
// Target: no slower than the build whose decoders served file after file
// (d5fe799), compared with scripts/compare-builds over interleaved rounds.
#include "mainwindow/OpenPreviewDialog.h"
#include "picturefiles/formats/SavePicture.h"
#include "platform/HeapTuning.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The two copies, made once and removed at exit.
struct PreviewFiles {
    fs::path folder;
    std::string files[2];
    PreviewFiles()
    {
        char pattern[] = "/tmp/tq-bench-preview-XXXXXX";
        folder = mkdtemp(pattern);
        files[0] = (folder / "first.png").string();
        files[1] = (folder / "second.png").string();
        if (!tq::mBitmap::SaveImageFile(files[0], "png", tq::bench::photoLikePicture(1000, 1000))) std::abort();
        fs::copy_file(files[0], files[1]);
    }
    ~PreviewFiles()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

void BM_OpenDialogPreview(benchmark::State& state)
{
    tq::bench::offscreenApp();
    tq::platform::keepLargeBlocksInHeap();
    static PreviewFiles f;
    tq::frmControls panel;
    panel.resize(300, 300);
    panel.show();
    int turn = 0;
    for (auto _ : state) {
        panel.OpenDialogPreview(f.files[turn++ % 2]);
        while (panel.ImageWidth == 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (panel.ImageWidth != 1000) state.SkipWithError("no preview");
}
BENCHMARK(BM_OpenDialogPreview)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace
