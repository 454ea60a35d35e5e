// Loading and saving a 4000 x 3000 PNG and JPEG through the program's
// routing beside plain FreeImage calls. Two plain baselines:
//   Bare:        FreeImage_Load / FreeImage_Save alone, the picture staying in
//                FreeImage's own layout (24 bits, rows bottom-up);
//   ToPicture /  the same job with plain FreeImage calls from and to the
//   FromPicture: program's layout (32 bits, rows top-down), with
//                FreeImage_ConvertToRawBits / FreeImage_ConvertFromRawBits.
// The routing's overhead is its time over the bare call: the conversion to
// and from the program's bitmap, the header check, the safe replace. The
// 20% budget is measured against Bare. On the 2-core build machine (Dec 2026):
// load PNG 163 ms routed / 151 ms bare (+8%), JPEG 95 / 84 ms (+13%); before
// the 24-to-32-bit line copy went to a byte shuffle: PNG 174 / 148 (+18%),
// JPEG 124 / 92 (+35%).
// BM_PngWholeAgainstRows decodes the PNG straight into a document's buffer
// both ways the straight decode has, taking turns: its image data inflated
// whole out of its chunks by an inflate that judges it as zlib would, the
// rows unfiltered in place behind it, and the PNG library's rows (zlib),
// which a stream that is not clean or that zlib refuses still gets
// (bench_png_grain does the same on a camera-grain photo); "ratio" is the
// median of the rounds' whole / rows, between "ratio_min" and "ratio_max".
// BM_InflateAgainstZlib times, taking turns, the whole-stream decode's
// inflate of the PNG's image data (out of a copy of the chunks' data, a
// chunk at a time, into a buffer of the rows) and zlib's inflate of the
// same stream fed as the PNG library feeds it (a row's room a call, the
// input in pieces of 8192 bytes), each by the processor time of its thread
// (a busy machine's waits left out); "ratio" is the median of the rounds'
// inflate / zlib.
// A GIF of the same picture (2.6 MB, the program's own writer) loads through
// the platform's reader in about 200 ms; its check, which counts the pixels
// its codes give, takes 7.4 to 8.6 ms of that (median 8.2 ms over five
// interleaved rounds of --benchmark_filter='gif|Gif' against the build
// before the count, Dec 2026), where the walk of its blocks alone took
// 0.15 ms. Read straight into the block with the count in the same pass,
// then its codes decoded a block at a time into whole rows: BM_LoadRouted
// of the GIF 35.3 ms (33.9-36.2) against 68.6 ms (66.9-70.4) before, the
// medians of five interleaved rounds (Dec 2026).
#include "DecodeHere.h"
#include "picturefiles/formats/SavePicture.h"
#include "picturefiles/decodes/FreeImageBridge.h"
#include "picturefiles/decodes/StraightDecodes.h"
#include "picturefiles/decodes/ZlibInflate.h"
#include "picturefiles/checks/GifChecks.h"
#include "platform/PictureFiles.h"

#include <FreeImage.h>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <time.h>

namespace {

constexpr int kW = 4000;
constexpr int kH = 3000;

tq::DibRecord makeBenchPicture() { return tq::bench::photoLikePicture(kW, kH); }

struct Fixture {
    std::string dir;
    tq::DibRecord picture;
    FIBITMAP* rgb = nullptr;   // the same picture as FreeImage keeps it

    Fixture()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tq-bench-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        dir = mkdtemp(buf.data());
        std::filesystem::create_directory(dir + "/tmp");
        tq::setPictureTempFolder(dir + "/tmp");
        tq::mFormat::InitFreeImage();
        picture = makeBenchPicture();
        FIBITMAP* dib = nullptr;
        tq::mFormat::FreeImage_DIB_From_BMP(&picture, dib);
        rgb = FreeImage_ConvertTo24Bits(dib);
        FreeImage_Unload(dib);
        FreeImage_Save(FIF_PNG, rgb, path("in.png").c_str(), 0);
        FreeImage_Save(FIF_JPEG, rgb, path("in.jpg").c_str(), JPEG_QUALITYSUPERB);
        tq::mBitmap::SaveImageFile(path("in.gif"), "gif", picture);
    }
    ~Fixture()
    {
        FreeImage_Unload(rgb);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string path(const char* name) const { return dir + "/" + name; }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_LoadPlain(benchmark::State& state, FREE_IMAGE_FORMAT fif, const char* name, int flags)
{
    const std::string p = fixture().path(name);
    for (auto _ : state) {
        FIBITMAP* dib = FreeImage_Load(fif, p.c_str(), flags);
        benchmark::DoNotOptimize(dib);
        FreeImage_Unload(dib);
    }
}

void BM_LoadToPicture(benchmark::State& state, FREE_IMAGE_FORMAT fif, const char* name, int flags)
{
    const std::string p = fixture().path(name);
    for (auto _ : state) {
        FIBITMAP* dib = FreeImage_Load(fif, p.c_str(), flags);
        std::vector<uint8_t> bits(4u * kW * kH);
        FreeImage_ConvertToRawBits(bits.data(), dib, 4 * kW, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                   FI_RGBA_BLUE_MASK, TRUE);
        benchmark::DoNotOptimize(bits.data());
        FreeImage_Unload(dib);
    }
}

void BM_LoadRouted(benchmark::State& state, const char* name, const char* ext)
{
    const std::string p = fixture().path(name);
    for (auto _ : state) {
        tq::DecodedPicture h = tq::decodedPicture(p, ext);
        if (!h.ok) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(h.picture.bits.data());
    }
}

using tq::bench::median;

void BM_PngWholeAgainstRows(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    std::vector<uint8_t> bytes;
    if (!tq::readFileBytes(fixture().path("in.png"), bytes)) state.SkipWithError("no PNG");
    const tq::HandedBytes input = tq::HandedBytes::whole(tq::ByteView(bytes));
    tq::BitsBuffer into(kW, kH);
    std::vector<double> whole, rows, ratios;
    const auto timed = [&](bool byRows, std::vector<double>& into_ms) {
        int16_t depth = 0;
        const auto t0 = Clock::now();
        const tq::StraightDecode got = byRows ? tq::decodePngByRows(input, nullptr, into, depth)
                                              : tq::decodePngStraight(input, nullptr, into, depth);
        into_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (got != tq::StraightDecode::Decoded) state.SkipWithError("not decoded");
    };
    for (auto _ : state) {
        const bool rowsFirst = whole.size() % 2;
        timed(rowsFirst, rowsFirst ? rows : whole);
        timed(!rowsFirst, rowsFirst ? whole : rows);
        ratios.push_back(whole.back() / rows.back());
    }
    state.counters["whole_ms"] = median(whole);
    state.counters["rows_ms"] = median(rows);
    tq::bench::setRatioCounters(state, ratios);
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_PngWholeAgainstRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

void BM_InflateAgainstZlib(benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    if (!tq::readFileBytes(fixture().path("in.png"), bytes)) state.SkipWithError("no PNG");
    // The IDAT chunks' data end to end, the length of each.
    std::vector<uint8_t> stream;
    std::vector<uint32_t> lengths;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t n = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
                           bytes[at + 3];
        if (std::equal(bytes.begin() + long(at) + 4, bytes.begin() + long(at) + 8, "IDAT")) {
            stream.insert(stream.end(), bytes.begin() + long(at) + 8, bytes.begin() + long(at + 8 + n));
            lengths.push_back(n);
        }
        at += 12 + size_t(n);
    }
    const size_t rowBytes = 1 + 3 * size_t(kW);
    std::vector<uint8_t> rows(rowBytes * kH);
    const tq::ZlibFeeding feeding{lengths, rowBytes, size_t(kH), 8192};
    // The stream a chunk at a time, as the decode reads its chunks.
    struct Chunks : tq::ZlibInput {
        const std::vector<uint8_t>& s;
        const std::vector<uint32_t>& lengths;
        size_t at = 0, chunk = 0, left = 0;
        Chunks(const std::vector<uint8_t>& stream, const std::vector<uint32_t>& chunkLengths)
            : s(stream), lengths(chunkLengths)
        {
        }
        size_t read(uint8_t* into, size_t most) override
        {
            while (left == 0 && chunk < lengths.size()) left = lengths[chunk++];
            const size_t take = std::min(most, left);
            std::memcpy(into, s.data() + at, take);
            at += take;
            left -= take;
            return take;
        }
    };
    const std::function<void(size_t)> told = [](size_t) {};
    const auto byZlib = [&] {
        z_stream z{};
        if (inflateInit(&z) != Z_OK) return false;
        size_t chunk = 0, leftInChunk = 0, fed = 0;
        int result = Z_OK;
        for (size_t y = 0; y < size_t(kH) && result == Z_OK; ++y) {
            z.next_out = rows.data() + y * rowBytes;
            z.avail_out = uInt(rowBytes);
            while (z.avail_out > 0 && result == Z_OK) {
                if (z.avail_in == 0) {
                    while (leftInChunk == 0 && chunk < lengths.size()) leftInChunk = lengths[chunk++];
                    const size_t take = std::min<size_t>(leftInChunk, 8192);
                    z.next_in = stream.data() + fed;
                    z.avail_in = uInt(take);
                    fed += take;
                    leftInChunk -= take;
                }
                result = inflate(&z, Z_NO_FLUSH);
            }
        }
        inflateEnd(&z);
        return result == Z_STREAM_END;
    };
    std::vector<double> ours, zlib, ratios;
    const auto threadMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    const auto timed = [&](bool byOurs) {
        const double t0 = threadMs();
        Chunks input(stream, lengths);
        const bool done = byOurs ? tq::zlibInflate(input, stream.size(), feeding, rows.data(), told) : byZlib();
        (byOurs ? ours : zlib).push_back(threadMs() - t0);
        if (!done) state.SkipWithError(byOurs ? "the inflate refused the stream" : "zlib refused the stream");
    };
    for (auto _ : state) {
        const bool oursFirst = ours.size() % 2;
        timed(oursFirst);
        timed(!oursFirst);
        ratios.push_back(ours.back() / zlib.back());
    }
    state.counters["inflate_ms"] = median(ours);
    state.counters["zlib_ms"] = median(zlib);
    tq::bench::setRatioCounters(state, ratios);
    state.counters["stream_MB"] = double(stream.size()) / 1e6;
}
BENCHMARK(BM_InflateAgainstZlib)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

// The GIF check alone, on the file's bytes in memory: the walk of its
// blocks and the count of the pixels its codes give.
void BM_GifStructureCheck(benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    if (!tq::readFileBytes(fixture().path("in.gif"), bytes)) state.SkipWithError("no GIF");
    for (auto _ : state) {
        if (!tq::gifStructureSound(bytes)) state.SkipWithError("refused");
    }
    state.counters["MB/s"] = benchmark::Counter(double(bytes.size()) / 1e6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

void BM_SavePlain(benchmark::State& state, FREE_IMAGE_FORMAT fif, const char* name, int flags)
{
    const std::string p = fixture().path(name);
    for (auto _ : state) {
        if (!FreeImage_Save(fif, fixture().rgb, p.c_str(), flags)) state.SkipWithError("save failed");
    }
}

void BM_SaveFromPicture(benchmark::State& state, FREE_IMAGE_FORMAT fif, const char* name, int flags)
{
    const std::string p = fixture().path(name);
    for (auto _ : state) {
        FIBITMAP* dib = FreeImage_ConvertFromRawBits(fixture().picture.bits.data(), kW, kH, 4 * kW, 32,
                                                     FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, TRUE);
        FIBITMAP* rgb = FreeImage_ConvertTo24Bits(dib);
        if (!FreeImage_Save(fif, rgb, p.c_str(), flags)) state.SkipWithError("save failed");
        FreeImage_Unload(rgb);
        FreeImage_Unload(dib);
    }
}

void BM_SaveRouted(benchmark::State& state, const char* name, const char* ext)
{
    const std::string p = fixture().path(name);
    for (auto _ : state) {
        if (!tq::mBitmap::SaveImageFile(p, ext, fixture().picture)) state.SkipWithError("save failed");
    }
}

#define TQ_BENCH(...) BENCHMARK_CAPTURE(__VA_ARGS__)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime()
TQ_BENCH(BM_LoadPlain, png, FIF_PNG, "in.png", 0);
TQ_BENCH(BM_LoadToPicture, png, FIF_PNG, "in.png", 0);
TQ_BENCH(BM_LoadRouted, png, "in.png", "png");
TQ_BENCH(BM_LoadPlain, jpg, FIF_JPEG, "in.jpg", JPEG_ACCURATE);
TQ_BENCH(BM_LoadToPicture, jpg, FIF_JPEG, "in.jpg", JPEG_ACCURATE);
TQ_BENCH(BM_LoadRouted, jpg, "in.jpg", "jpg");
TQ_BENCH(BM_LoadRouted, gif, "in.gif", "gif");
BENCHMARK(BM_GifStructureCheck)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
TQ_BENCH(BM_SavePlain, png, FIF_PNG, "out_plain.png", 0);
TQ_BENCH(BM_SaveFromPicture, png, FIF_PNG, "out_raw.png", 0);
TQ_BENCH(BM_SaveRouted, png, "out_routed.png", "png");
TQ_BENCH(BM_SavePlain, jpg, FIF_JPEG, "out_plain.jpg", JPEG_QUALITYSUPERB);
TQ_BENCH(BM_SaveFromPicture, jpg, FIF_JPEG, "out_raw.jpg", JPEG_QUALITYSUPERB);
TQ_BENCH(BM_SaveRouted, jpg, "out_routed.jpg", "jpg");

} // namespace
