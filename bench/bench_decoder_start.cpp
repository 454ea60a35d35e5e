// What a decoder costs beside its decode: one read of a 1 x 1 picture,
// from the request to the picture mapped here (the fork, the confinement,
// the header's step, the decode of one pixel, the hand-over, the end), one
// read an iteration, one after another, as the program's decoders serve
// them (a decoder is kept ready ahead, so the next one's fork and
// confinement run beside the read before it).
//
// Most of that work is done by other processes (the launcher forks, the
// decoder confines itself and decodes), so this process's own figures say
// little: read the whole tree's processor time per iteration with
//
//   scripts/compare-builds BEFORE AFTER --bench bench_decoder_start:. --interval-ms 0
//
// which counts every process of the run in a control group of its own
// (the launcher and every decoder it forked, however each ended), over
// interleaved rounds. The formats: png and jpg (the program's own decodes),
// gif and bmp (the platform's reader, which the launcher then holds: each
// decoder it forks afterwards carries the toolkit's picture libraries).
#include "picturefiles/decoder/ReadPicture.h"
#include "picturefiles/formats/SavePicture.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const char* const kFormats[] = {"png", "jpg", "gif", "bmp"};

// The 1 x 1 picture in each format, made once and removed at exit.
struct OnePixelPictures {
    fs::path folder;

    OnePixelPictures()
    {
        char pattern[] = "/tmp/tq-bench-decoder-start-XXXXXX";
        folder = mkdtemp(pattern);
        const tq::DibRecord one = tq::bench::grainPhoto(1, 1);
        for (const char* f : kFormats)
            if (!tq::mBitmap::SaveImageFile(file(f), f, one)) std::abort();
    }
    ~OnePixelPictures()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::string file(const std::string& fmt) const { return (folder / ("one." + fmt)).string(); }
};

void BM_ReadOnePixel(benchmark::State& state)
{
    static OnePixelPictures pictures;
    const std::string fmt = kFormats[state.range(0)];
    const std::string path = pictures.file(fmt);
    for (auto _ : state) {
        const tq::OpenedPixels opened = tq::readPicture({path, fmt, {}});
        if (!opened.ok || opened.pixels.width() != 1) state.SkipWithError("not read");
    }
    state.SetLabel(fmt);
}
BENCHMARK(BM_ReadOnePixel)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
