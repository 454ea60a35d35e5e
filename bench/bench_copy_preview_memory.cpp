// What a copy to the clipboard and the open dialog's preview hold, beside
// File > Open of the same picture: memory figures, not times. Run through
// scripts/compare-builds (--bench bench_copy_preview_memory:FILTER), whose
// figure for each is the peak of the PSS summed over the whole process
// tree (the benchmark, the decoders' launcher and every decoder) while its
// one iteration runs, and whose counter own_peak_MB is the benchmark
// process's own peak resident set in that iteration (a decode's own work
// in its decoder may make the tree's peak the larger):
//
//   BM_OpenGrainPhoto   the 48 MP photo read as File > Open reads it, and
//                       held: the picture;
//   BM_CopyGrainPhoto   the same picture read and held, then copied with
//                       Copy Image to Clipboard's port (Qt's clipboard),
//                       read as PNG as another program reads it (Qt hands
//                       the data object's bytes to the X server's transfer
//                       so), and the clipboard taken over as another
//                       program takes it. Its peak is to stay within the
//                       picture plus one copy of it; its counter kept_MB is
//                       the program's own PSS after the takeover less that
//                       before the copy: what the copy left behind. A read
//                       through the X server by another program (the BMP a
//                       transfer holds until it ends) is measured by
//                       scripts/clipboard-memory, which this stand-in for
//                       it cannot see;
//   BM_OpenLargePng     the 20000 x 20000 grey PNG of 1.2 MB read as File >
//                       Open reads it: the decoded picture;
//   BM_PreviewLargePng  the same file chosen in the open dialog, until its
//                       preview shows (frmControls): to stay within the
//                       decoded picture plus the preview.
//
// Run the two pairs apart (filters Grain and Large): what a copy keeps
// after the clipboard is taken over would count in the benchmarks after it.
//
// The pictures are made once per run, before any loop, in a folder of the
// run's own under TMPDIR and removed at exit: a photo with camera grain
// (8000 x 6000, a smooth colour gradient in 64 bands with every sample
// moved by 0 to 19 levels, rows filtered by Up within a band, so the PNG
// keeps about two thirds of the 24-bit picture's size, as a sensor's photo
// does) and a 20000 x 20000 8-bit grey ramp, every row the same.
#include "BenchSupport.h"
#include "mainwindow/OpenPreviewDialog.h"
#include "picturefiles/decoder/ReadPicture.h"
#include "platform/QtPorts.h"
#include "program/ProgramContext.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A PNG written chunk by chunk as its deflated rows come.
class PngWriter {
public:
    PngWriter(const std::string& path, int w, int h, uint8_t colourType, int level) : out_(path, std::ios::binary)
    {
        out_.write("\x89PNG\r\n\x1a\n", 8);
        uint8_t head[13];
        put32(head, uint32_t(w));
        put32(head + 4, uint32_t(h));
        head[8] = 8;
        head[9] = colourType;
        head[10] = head[11] = head[12] = 0;
        chunk("IHDR", head, sizeof head);
        z_.zalloc = nullptr;
        z_.zfree = nullptr;
        z_.opaque = nullptr;
        if (deflateInit(&z_, level) != Z_OK) std::abort();
    }
    ~PngWriter()
    {
        deflateEnd(&z_);
    }
    void row(const std::vector<uint8_t>& line) { deflateSome(line.data(), line.size(), Z_NO_FLUSH); }
    void finish()
    {
        deflateSome(nullptr, 0, Z_FINISH);
        chunk("IEND", nullptr, 0);
        out_.close();
        if (!out_) std::abort();
    }

private:
    static void put32(uint8_t* p, uint32_t v)
    {
        p[0] = uint8_t(v >> 24);
        p[1] = uint8_t(v >> 16);
        p[2] = uint8_t(v >> 8);
        p[3] = uint8_t(v);
    }
    void chunk(const char* kind, const uint8_t* body, size_t n)
    {
        uint8_t size[4];
        put32(size, uint32_t(n));
        out_.write(reinterpret_cast<const char*>(size), 4);
        out_.write(kind, 4);
        if (n) out_.write(reinterpret_cast<const char*>(body), std::streamsize(n));
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(kind), 4);
        if (n) crc = crc32(crc, body, uInt(n));
        uint8_t sum[4];
        put32(sum, uint32_t(crc));
        out_.write(reinterpret_cast<const char*>(sum), 4);
    }
    void deflateSome(const uint8_t* in, size_t n, int flush)
    {
        z_.next_in = const_cast<Bytef*>(in);
        z_.avail_in = uInt(n);
        int r = Z_OK;
        do {
            z_.next_out = buffer_;
            z_.avail_out = sizeof buffer_;
            r = deflate(&z_, flush);
            const size_t made = sizeof buffer_ - z_.avail_out;
            if (made) chunk("IDAT", buffer_, made);
        } while (z_.avail_out == 0 || (flush == Z_FINISH && r != Z_STREAM_END));
    }

    std::ofstream out_;
    z_stream z_{};
    uint8_t buffer_[1 << 16];
};

// The photo with camera grain (see the head of this file).
void grainPhoto(const std::string& path, int w, int h)
{
    constexpr int kLevels = 20;
    constexpr int kBands = 64;
    const size_t n = 3u * size_t(w);
    std::vector<std::vector<uint8_t>> bases(kBands, std::vector<uint8_t>(n));
    for (int k = 0; k < kBands; ++k)
        for (int x = 0; x < w; ++x) {
            const double t = double(x) / std::max(1, w - 1);
            bases[size_t(k)][3u * size_t(x)] = uint8_t(40 + 150 * t + 30.0 * k / kBands);
            bases[size_t(k)][3u * size_t(x) + 1] = uint8_t(60 + 100 * (1 - t) + 40.0 * k / kBands);
            bases[size_t(k)][3u * size_t(x) + 2] = uint8_t(80 + 240 * t * (1 - t) + 20.0 * k / kBands);
        }
    std::mt19937 random(75);
    PngWriter png(path, w, h, 2, 6);
    std::vector<uint8_t> noise(n), last(n), line(n + 1);
    int lastBand = -1;
    for (int y = 0; y < h; ++y) {
        for (uint8_t& g : noise) g = uint8_t(random() % kLevels);
        const int band = y * kBands / h;
        if (band != lastBand) {
            line[0] = 0;
            for (size_t i = 0; i < n; ++i) line[i + 1] = uint8_t(bases[size_t(band)][i] + noise[i]);
        } else {
            // Up: this row's grain less the row above's.
            line[0] = 2;
            for (size_t i = 0; i < n; ++i) line[i + 1] = uint8_t(noise[i] - last[i]);
        }
        png.row(line);
        last.swap(noise);
        lastBand = band;
    }
    png.finish();
}

// The grey ramp, every row the same: the first filtered by Sub, the rest
// by Up (all zero), so the file stays small and the picture large.
void greyRamp(const std::string& path, int w, int h)
{
    PngWriter png(path, w, h, 0, 9);
    std::vector<uint8_t> line(size_t(w) + 1, 0);
    line[0] = 1;
    for (int x = 0; x < w; ++x) {
        const int here = (x * 256 / w) & 0xFF;
        const int before = x > 0 ? ((x - 1) * 256 / w) & 0xFF : 0;
        line[size_t(x) + 1] = uint8_t(here - before);
    }
    png.row(line);
    std::vector<uint8_t> up(size_t(w) + 1, 0);
    up[0] = 2;
    for (int y = 1; y < h; ++y) png.row(up);
    png.finish();
}

// A picture made once per run, in a folder of its own removed at exit.
struct MadePicture {
    fs::path folder;
    std::string path;
    explicit MadePicture(void (*make)(const std::string&, int, int), int w, int h)
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tq-bench-copy-preview-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        path = (folder / "picture.png").string();
        make(path, w, h);
    }
    ~MadePicture()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

const std::string& grainPhotoFile()
{
    static const MadePicture made(grainPhoto, 8000, 6000);
    return made.path;
}

const std::string& largePngFile()
{
    static const MadePicture made(greyRamp, 20000, 20000);
    return made.path;
}

// The program's own proportional set size, in MiB.
double ownPssMb()
{
    std::ifstream in("/proc/self/smaps_rollup");
    std::string key;
    long kb = 0;
    while (in >> key) {
        if (key == "Pss:") {
            in >> kb;
            break;
        }
        in.ignore(1 << 20, '\n');
    }
    return double(kb) / 1024.0;
}

// The program's own peak resident set since the last resetOwnPeak, in MiB:
// the tree's peak holds the decoder's too, which the decode's own work
// may make the larger.
void resetOwnPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
double ownPeakMb()
{
    std::ifstream in("/proc/self/status");
    std::string key;
    long kb = 0;
    while (in >> key) {
        if (key == "VmHWM:") {
            in >> kb;
            break;
        }
        in.ignore(1 << 20, '\n');
    }
    return double(kb) / 1024.0;
}

tq::BitsBuffer opened(const std::string& path, benchmark::State& state)
{
    tq::OpenedPixels o = tq::readPicture({path, "png", {}});
    if (!o.ok) state.SkipWithError(o.errorText.c_str());
    return std::move(o.pixels);
}

void BM_OpenGrainPhoto(benchmark::State& state)
{
    const std::string path = grainPhotoFile();
    for (auto _ : state) {
        resetOwnPeak();
        tq::BitsBuffer picture = opened(path, state);
        benchmark::DoNotOptimize(picture.data());
        state.counters["own_peak_MB"] = ownPeakMb();
    }
}
BENCHMARK(BM_OpenGrainPhoto)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyGrainPhoto(benchmark::State& state)
{
    tq::bench::offscreenApp();
    const std::string path = grainPhotoFile();
    for (auto _ : state) {
        resetOwnPeak();
        const tq::BitsBuffer picture = opened(path, state);
        const double before = ownPssMb();
        tq::platform::QtClipboard clipboard;
        if (!clipboard.setBitmap(picture)) state.SkipWithError("not copied");
        {
            // Another program reads the copy: Qt asks the data object for
            // it, and holds the bytes until the transfer is done.
            const QByteArray png = QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/png"));
            if (png.isEmpty()) state.SkipWithError("no PNG");
        }
        // ... and takes the clipboard over.
        auto* another = new QMimeData;
        another->setText(QStringLiteral("another program's"));
        QGuiApplication::clipboard()->setMimeData(another);
        QCoreApplication::processEvents();
        state.counters["kept_MB"] = ownPssMb() - before;
        state.counters["own_peak_MB"] = ownPeakMb();
        state.counters["picture_MB"] = double(picture.byteSize()) / (1024.0 * 1024.0);
        state.counters["file_MB"] = double(fs::file_size(path)) / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_CopyGrainPhoto)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenLargePng(benchmark::State& state)
{
    const std::string path = largePngFile();
    for (auto _ : state) {
        resetOwnPeak();
        tq::BitsBuffer picture = opened(path, state);
        benchmark::DoNotOptimize(picture.data());
        state.counters["own_peak_MB"] = ownPeakMb();
    }
}
BENCHMARK(BM_OpenLargePng)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewLargePng(benchmark::State& state)
{
    tq::bench::offscreenApp();
    const std::string path = largePngFile();
    for (auto _ : state) {
        resetOwnPeak();
        tq::frmControls panel;
        panel.resize(300, 300);
        panel.show();
        panel.OpenDialogPreview(path);
        while (panel.previewPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (panel.ImageWidth != 20000) state.SkipWithError("no preview");
        state.counters["own_peak_MB"] = ownPeakMb();
        state.counters["file_MB"] = double(fs::file_size(path)) / (1024.0 * 1024.0);
        // The picture kept for the next Open goes with the dialog's run.
        tq::PreloadedBitmap().reset();
    }
}
BENCHMARK(BM_PreviewLargePng)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
