// The straight decode of a camera-grain photo's PNG (a smooth picture under
// per-channel noise from a fixed seed, its PNG about two thirds of its
// 24-bit size, as a camera's is), whose stream is too large for the
// block's head: taken whole (inflated out of its chunks by an inflate that
// judges it as zlib would, the rows undone behind it on a second thread)
// against the PNG library's rows (zlib and the library's own unfilter, one
// thread), into a document's buffer.
//
// BM_GrainPngWholeAgainstRows/W/H takes turns between the two, round by
// round: "ratio" is the median of the rounds' wall time whole / rows
// (between "ratio_min" and "ratio_max"), "cpu_ratio" the same of the
// process's processor time, "whole_ms" / "rows_ms" the medians and
// "file_share" the PNG over the 24-bit picture. The same source built
// against an older tree compares the two trees' whole decodes through
// their common yardstick, the rows.
#include "picturefiles/decodes/StraightDecodes.h"
#include "picturefiles/formats/SavePicture.h"
#include "support/PicturesByName.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>


namespace {

using tq::bench::median;
using tq::bench::processMs;

void BM_GrainPngWholeAgainstRows(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const int w = int(state.range(0)), h = int(state.range(1));
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("tq-bench-grain-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "grain.png").string();
    std::vector<uint8_t> bytes;
    const bool made = tq::mBitmap::SaveImageFile(path, "png", tq::bench::grainPhoto(w, h)) && tq::readFileBytes(path, bytes);
    std::filesystem::remove_all(dir);
    if (!made) {
        state.SkipWithError("no PNG");
        return;
    }
    const tq::HandedBytes input = tq::HandedBytes::whole(tq::ByteView(bytes));
    tq::BitsBuffer into(w, h);
    std::vector<double> whole, rows, ratios, cpuRatios;
    const auto timed = [&](bool byRows, double& cpu) {
        int16_t depth = 0;
        const double c0 = processMs();
        const auto t0 = Clock::now();
        const tq::StraightDecode got = byRows ? tq::decodePngByRows(input, nullptr, into, depth)
                                              : tq::decodePngStraight(input, nullptr, into, depth);
        (byRows ? rows : whole).push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        cpu = processMs() - c0;
        if (got != tq::StraightDecode::Decoded) state.SkipWithError("not decoded");
    };
    for (auto _ : state) {
        const bool rowsFirst = whole.size() % 2;
        double cpuWhole = 0, cpuRows = 0;
        timed(rowsFirst, rowsFirst ? cpuRows : cpuWhole);
        timed(!rowsFirst, rowsFirst ? cpuWhole : cpuRows);
        ratios.push_back(whole.back() / rows.back());
        cpuRatios.push_back(cpuWhole / cpuRows);
    }
    state.counters["whole_ms"] = median(whole);
    state.counters["rows_ms"] = median(rows);
    tq::bench::setRatioCounters(state, ratios);
    state.counters["cpu_ratio"] = median(cpuRatios);
    state.counters["file_share"] = double(bytes.size()) / (3.0 * w * h);
}
BENCHMARK(BM_GrainPngWholeAgainstRows)
    ->Args({1000, 1000})
    ->Args({4000, 3000})
    ->Args({8000, 6000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(9);

} // namespace
