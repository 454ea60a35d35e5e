// The processor time a sound decode takes for each million pixels, by the
// slowest way each common format is read, on a photograph with camera
// grain (grainPhoto, BenchSupport.h) at 1, 12 and 48 megapixels: the
// figures the decoders' allowance (kProcessorTimePerMegapixel,
// DecoderProcess.h) is set from. Each picture is decoded as a decoder
// decodes it (decodePictureFile: the checks, the metadata cut, the
// library or the straight decode), in this process, and timed in this
// process's processor time, every thread's, as the decoder's limit counts
// it.
//
// The pictures, each the same photograph:
//   png          8-bit colour PNG (its stream taken whole)
//   png_adam7    the same interlaced (the PNG library's rows)
//   png16        16-bit colour PNG
//   jpg          baseline JPEG, quality 92
//   jpg_prog     progressive JPEG, quality 92 (libjpeg's script, 10 scans)
//   gif          the program's own GIF save (256 colours, dithered)
//   tif_lzw      8-bit colour TIFF, LZW
//   tif_deflate  8-bit colour TIFF, deflate
//   tif16_lzw    16-bit colour TIFF, LZW (FreeImage's read, not the straight one)
//   tif_float    32-bit floating-point colour TIFF, deflate (FreeImage's read,
//                its samples clipped into bytes)
// and one no encoder writes but the checks let through, to show what the
// scans' bound leaves a file: jpg_most_scans, the progressive file with its
// costliest first pass sent again until its scans make the most work the
// check lets through (the costliest sound script's, kMostJpegPasses).
//
// BM_DecodeProcessorTime/W/H decodes each picture once a round, in an order
// that turns round by round; for each picture "<name>" is the median of
// the rounds' processor milliseconds per million pixels, "<name>_min" and
// "<name>_max" their spread. "slowest" is the largest median of the sound
// pictures, and "allowance" the allowance per megapixel in milliseconds.
#include "picturefiles/checks/JpegChecks.h"
#include "picturefiles/decoder/DecoderProcess.h"
#include "picturefiles/decodes/FreeImageBridge.h"
#include "picturefiles/formats/SavePicture.h"
#include "support/PicturesByName.h"

#include "BenchSupport.h"

#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using tq::bench::median;
using tq::bench::processMs;

// The picture as FreeImage's 24-bit bitmap (bottom-up rows).
FIBITMAP* freeImageOf(const tq::DibRecord& pic)
{
    FIBITMAP* dib = FreeImage_Allocate(pic.width, pic.height, 24);
    for (int y = 0; y < pic.height; ++y) {
        uint8_t* d = FreeImage_GetScanLine(dib, pic.height - 1 - y);
        const uint8_t* s = pic.row(y);
        for (int x = 0; x < pic.width; ++x, d += 3, s += 4) {
            d[FI_RGBA_BLUE] = s[0];
            d[FI_RGBA_GREEN] = s[1];
            d[FI_RGBA_RED] = s[2];
        }
    }
    return dib;
}

bool savedByFreeImage(FIBITMAP* dib, FREE_IMAGE_FORMAT fif, int flags, const std::string& path)
{
    return FreeImage_Save(fif, dib, path.c_str(), flags) != FALSE;
}

// The picture in 16-bit samples (wide) or floating-point ones, saved so.
bool savedWide(FIBITMAP* dib, FREE_IMAGE_FORMAT fif, int flags, const std::string& path, bool floating = false)
{
    FIBITMAP* wide = floating ? FreeImage_ConvertToRGBF(dib) : FreeImage_ConvertToRGB16(dib);
    const bool saved = wide && savedByFreeImage(wide, fif, flags, path);
    if (wide) FreeImage_Unload(wide);
    return saved;
}

// The progressive JPEG at path with its costliest first pass (the scan of
// most coded data among those that set coefficients, rather than refine
// them) sent again right after itself as often as the JPEG check lets
// through (the costliest sound script's work): each copy sets the same
// coefficients again, so the picture stays the one written and only the
// library's work grows.
bool withMostScans(const std::string& path)
{
    std::vector<uint8_t> b;
    if (!tq::readFileBytes(path, b)) return false;
    struct Scan {
        size_t start, end;
        bool firstPass;
    };
    std::vector<Scan> scans;
    for (size_t pos = 2; pos + 4 <= b.size() && b[pos] == 0xFF && b[pos + 1] != 0xD9;) {
        const uint8_t m = b[pos + 1];
        const size_t len = size_t(b[pos + 2]) << 8 | b[pos + 3];
        const size_t at = pos;
        pos += 2 + len;
        if (m != 0xDA) continue;
        // The scan header ends with the successive approximation: its high
        // bit position is 0 in a first pass.
        const bool firstPass = (b[at + 2 + len - 1] >> 4) == 0;
        while (pos + 1 < b.size() &&
               !(b[pos] == 0xFF && b[pos + 1] != 0x00 && (b[pos + 1] < 0xD0 || b[pos + 1] > 0xD7)))
            ++pos;
        scans.push_back({at, pos, firstPass});
    }
    const Scan* costliest = nullptr;
    for (const Scan& s : scans)
        if (s.firstPass && (!costliest || s.end - s.start > costliest->end - costliest->start)) costliest = &s;
    if (!costliest) return false;
    const auto withCopies = [&](size_t copies) {
        std::vector<uint8_t> made(b.begin(), b.begin() + long(costliest->end));
        for (size_t k = 0; k < copies; ++k)
            made.insert(made.end(), b.begin() + long(costliest->start), b.begin() + long(costliest->end));
        made.insert(made.end(), b.begin() + long(costliest->end), b.end());
        return made;
    };
    // The most copies the check lets through: doubled past it, then halved
    // back.
    size_t sound = 0, past = 1;
    while (tq::jpegStructureSound(withCopies(past))) sound = std::exchange(past, past * 2);
    while (past - sound > 1) {
        const size_t mid = sound + (past - sound) / 2;
        (tq::jpegStructureSound(withCopies(mid)) ? sound : past) = mid;
    }
    const std::vector<uint8_t> out = withCopies(sound);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    return bool(f);
}

struct Picture {
    const char* name;
    const char* ext;
    bool sound;
    bool (*make)(const tq::DibRecord& photo, FIBITMAP* dib, const std::string& path);
};

const Picture kPictures[] = {
    {"png", "png", true, [](const tq::DibRecord&, FIBITMAP* d, const std::string& p) {
         return savedByFreeImage(d, FIF_PNG, 0, p);
     }},
    {"png_adam7", "png", true, [](const tq::DibRecord&, FIBITMAP* d, const std::string& p) {
         return savedByFreeImage(d, FIF_PNG, PNG_INTERLACED, p);
     }},
    {"png16", "png", true, [](const tq::DibRecord&, FIBITMAP* d, const std::string& p) {
         return savedWide(d, FIF_PNG, 0, p);
     }},
    {"jpg", "jpg", true, [](const tq::DibRecord&, FIBITMAP* d, const std::string& p) {
         return savedByFreeImage(d, FIF_JPEG, 92, p);
     }},
    {"jpg_prog", "jpg", true, [](const tq::DibRecord&, FIBITMAP* d, const std::string& p) {
         return savedByFreeImage(d, FIF_JPEG, JPEG_PROGRESSIVE | 92, p);
     }},
    {"jpg_most_scans", "jpg", false, [](const tq::DibRecord&, FIBITMAP* d, const std::string& p) {
         return savedByFreeImage(d, FIF_JPEG, JPEG_PROGRESSIVE | 92, p) && withMostScans(p);
     }},
    {"gif", "gif", true, [](const tq::DibRecord& photo, FIBITMAP*, const std::string& p) {
         return bool(tq::mBitmap::SaveImageFile(p, "gif", photo));
     }},
    {"tif_lzw", "tif", true, [](const tq::DibRecord&, FIBITMAP* d, const std::string& p) {
         return savedByFreeImage(d, FIF_TIFF, TIFF_LZW, p);
     }},
    {"tif_deflate", "tif", true, [](const tq::DibRecord&, FIBITMAP* d, const std::string& p) {
         return savedByFreeImage(d, FIF_TIFF, TIFF_ADOBE_DEFLATE, p);
     }},
    {"tif16_lzw", "tif", true, [](const tq::DibRecord&, FIBITMAP* d, const std::string& p) {
         return savedWide(d, FIF_TIFF, TIFF_LZW, p);
     }},
    {"tif_float", "tif", true, [](const tq::DibRecord&, FIBITMAP* d, const std::string& p) {
         return savedWide(d, FIF_TIFF, TIFF_ADOBE_DEFLATE, p, true);
     }},
};
constexpr size_t kCount = std::size(kPictures);

void BM_DecodeProcessorTime(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const double megapixels = double(w) * h / 1e6;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tq-bench-allowance-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    tq::mFormat::InitFreeImage();
    std::vector<std::string> paths;
    {
        const tq::DibRecord photo = tq::bench::grainPhoto(w, h);
        FIBITMAP* dib = freeImageOf(photo);
        for (const Picture& p : kPictures) {
            paths.push_back((dir / (std::string(p.name) + "." + p.ext)).string());
            if (!p.make(photo, dib, paths.back())) {
                FreeImage_Unload(dib);
                std::filesystem::remove_all(dir);
                state.SkipWithError((std::string("could not write ") + p.name).c_str());
                return;
            }
        }
        FreeImage_Unload(dib);
    }
    std::vector<std::vector<double>> perMegapixel(kCount);
    size_t round = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < kCount; ++k) {
            const size_t i = (k + round) % kCount;
            const double before = processMs();
            const tq::OpenedPixels opened = tq::decodePictureHere({paths[i], kPictures[i].ext, {}});
            perMegapixel[i].push_back((processMs() - before) / megapixels);
            if (!opened.ok || opened.pixels.width() != w || opened.pixels.height() != h)
                state.SkipWithError((std::string("not decoded: ") + kPictures[i].name).c_str());
        }
        ++round;
    }
    std::filesystem::remove_all(dir);
    double slowest = 0;
    for (size_t i = 0; i < kCount; ++i) {
        const std::vector<double>& v = perMegapixel[i];
        const std::string name = kPictures[i].name;
        state.counters[name] = median(v);
        state.counters[name + "_min"] = v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
        state.counters[name + "_max"] = v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
        if (kPictures[i].sound) slowest = std::max(slowest, median(v));
    }
    state.counters["slowest"] = slowest;
    state.counters["allowance"] = double(tq::decoders::kProcessorTimePerMegapixel.count());
}
BENCHMARK(BM_DecodeProcessorTime)
    ->Args({1152, 864})
    ->Args({4000, 3000})
    ->Args({8000, 6000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

} // namespace
