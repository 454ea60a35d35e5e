// The pages of a picture's block (decoder/SharedPixels.h): made as a
// decoder makes it, written whole as a decode writes it, sealed, mapped as
// the program maps it and read whole, taking turns, round by round,
// between
//   made:   makeSharedPixels, its pages taken in (collapsed into huge
//           pages from kLargeBlock) before the writes;
//   faults: a plain memory file of the same size, each page coming in as
//           it is first written (the yardstick).
// The writes go as the whole-stream PNG decode's do: the stored rows from
// a quarter of the block down, then the placed rows from its top.
//
// BM_BlockPages/W/H: "ratio" is the median of the rounds' processor time
// (the process's, every thread) made / faults, between "ratio_min" and
// "ratio_max"; "wall_ratio" the same of the wall time; "faults_ms" the
// median of faults' wall time.
#include "picturefiles/decoder/SharedPixels.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>


namespace {

using tq::bench::median;
using tq::bench::processMs;

// Writes every byte of the n at bytes as the decode does; returns a sum so
// that the writes are kept.
void writeAsTheDecode(uint8_t* bytes, size_t n)
{
    const size_t quarter = n / 4;
    std::memset(bytes + quarter, 1, n - quarter);
    std::memset(bytes, 2, quarter);
}

uint64_t readWhole(const uint8_t* bytes, size_t n)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < n; i += 64) sum += bytes[i];
    return sum;
}

enum class Way { Made, Faults };

// One block's life; false when something could not be made.
bool blockLife(Way way, int w, int h)
{
    const size_t n = tq::BitsBuffer::byteSizeFor(w, h);
    const int fd = tq::makePixelsFile();
    if (fd < 0) return false;
    bool done = false;
    if (way == Way::Faults) {
        // The size the decoder's file takes (whole huge pages for a large
        // block), so the program's mapping below takes it as its own.
        const size_t huge = size_t(2) << 20;
        const size_t page = size_t(::sysconf(_SC_PAGESIZE));
        const size_t size = n >= huge ? (n + huge - 1) / huge * huge : (n + page - 1) / page * page;
        void* p = ::ftruncate(fd, off_t(size)) == 0
                      ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                      : MAP_FAILED;
        if (p != MAP_FAILED) {
            writeAsTheDecode(static_cast<uint8_t*>(p), n);
            ::munmap(p, size);
            done = true;
        }
    } else {
        std::optional<tq::BitsBuffer> block = tq::makeSharedPixels(fd, w, h);
        if (block) {
            writeAsTheDecode(block->data(), n);
            done = true;
        }
    }
    done = done && tq::sealSharedPixels(fd);
    if (done) {
        std::optional<tq::HandedPixels> handed = tq::mapSharedPixels(fd, w, h);
        done = handed.has_value();
        if (done) benchmark::DoNotOptimize(readWhole(handed->pixels.data(), n));
    }
    ::close(fd);
    return done;
}

void BM_BlockPages(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const int w = int(state.range(0)), h = int(state.range(1));
    std::vector<double> cpu[2], wall[2];
    const Way ways[2] = {Way::Made, Way::Faults};
    for (auto _ : state) {
        const size_t round = cpu[0].size();
        for (size_t k = 0; k < 2; ++k) {
            const size_t i = (k + round) % 2;
            const double c0 = processMs();
            const auto t0 = Clock::now();
            if (!blockLife(ways[i], w, h)) state.SkipWithError("no block");
            wall[i].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            cpu[i].push_back(processMs() - c0);
        }
    }
    std::vector<double> ratios, wallRatios;
    for (size_t i = 0; i < cpu[0].size(); ++i) {
        ratios.push_back(cpu[0][i] / std::max(cpu[1][i], 1e-6));
        wallRatios.push_back(wall[0][i] / std::max(wall[1][i], 1e-6));
    }
    tq::bench::setRatioCounters(state, ratios);
    state.counters["wall_ratio"] = median(wallRatios);
    state.counters["faults_ms"] = median(wall[1]);
}
BENCHMARK(BM_BlockPages)
    ->Args({16, 16})
    ->Args({500, 500})
    ->Args({1000, 1000})
    ->Args({4000, 3000})
    ->Args({8000, 6000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(15);

} // namespace
