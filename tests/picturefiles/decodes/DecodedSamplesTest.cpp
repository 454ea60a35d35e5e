// Pictures the library hands back in samples other than 8-bit colour open
// with the meaning the file gives them: whole-number grey wider than a byte
// keeps each sample's high byte (never stretched to the picture's own
// range), floating-point samples are clamped between 0 and 1, and inks
// (cyan, magenta, yellow, black) become colour; samples the library would
// read as something else are refused. Both roads a file is read by are
// checked: the document's decode and the one the browser and the open
// dialog's preview take.
#include "DecodeHere.h"
#include "picturefiles/decodes/FreeImageBridge.h"
#include "picturefiles/decodes/LibraryFixes.h"
#include "picturefiles/PictureFixtures.h"
#include "picturefiles/decoder/ReadPicture.h"
#include "program/ProgramContext.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tq {
namespace {

using testing::PictureTempDir;

// How a TIFF written by the TIFF library itself lays out its samples.
struct TiffLayout {
    uint16_t samples;        // 1: grey; 2: grey, alpha; 3: red, green, blue; 4: inks (or colour and alpha)
    uint16_t bits;           // 4, 8, 16, 32 or 64
    uint16_t format;         // SAMPLEFORMAT_UINT, _INT, _IEEEFP...
    uint16_t compression;
    bool bigEndian;
    bool tiled;              // tiles of 16 x 16, else strips of 8 rows
    // Black is zero for 1 and 2 samples, RGB for 3, inks for 4 unless said.
    uint16_t photometric = 0xFFFF;
    uint16_t predictor = PREDICTOR_NONE;
    uint16_t planar = PLANARCONFIG_CONTIG;
};

// Writes a w x h TIFF whose sample c of pixel (x, y) is sample(x, y, c) (a
// sample's bits, in its low bits; the library stores them in the file's
// byte order).
bool writeTiff(const std::string& path, int w, int h, const TiffLayout& l,
               const std::function<uint64_t(int, int, int)>& sample)
{
    mFormat::InitFreeImage();   // the TIFF library's messages go to the program's handler
    TIFF* t = TIFFOpen(path.c_str(), l.bigEndian ? "wb" : "wl");
    if (!t) return false;
    uint16_t photometric = l.photometric;
    if (photometric == 0xFFFF)
        photometric = l.samples == 4   ? PHOTOMETRIC_SEPARATED
                      : l.samples == 3 ? PHOTOMETRIC_RGB
                                       : PHOTOMETRIC_MINISBLACK;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, l.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, l.samples);
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, l.format);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, l.planar);
    // The compression is one the library can write, or the file is not made.
    bool ok = TIFFSetField(t, TIFFTAG_COMPRESSION, l.compression) == 1;
    if (l.predictor != PREDICTOR_NONE) ok = ok && TIFFSetField(t, TIFFTAG_PREDICTOR, l.predictor) == 1;
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    if (photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
    // Samples past the picture's own are an alpha, not premultiplied.
    const uint16_t own = photometric == PHOTOMETRIC_SEPARATED ? 4 : photometric == PHOTOMETRIC_RGB ? 3 : 1;
    if (l.samples > own) {
        const std::vector<uint16_t> extra(size_t(l.samples - own), EXTRASAMPLE_UNASSALPHA);
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(extra.size()), extra.data());
    }
    if (l.compression == COMPRESSION_JPEG) TIFFSetField(t, TIFFTAG_JPEGQUALITY, 100);
    const int partW = l.tiled ? 16 : w, partH = l.tiled ? 16 : 8;
    if (l.tiled) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, uint32_t(partW));
        TIFFSetField(t, TIFFTAG_TILELENGTH, uint32_t(partH));
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(partH));
    }
    // Each tile or strip whole; a tile's part outside the picture repeats
    // its edge pixels. Samples of less than a byte fill each row's bytes
    // from the top bit. Kept in planes, every plane's parts follow the
    // last's.
    const bool planes = l.planar == PLANARCONFIG_SEPARATE;
    const int perPart = planes ? 1 : l.samples;
    const size_t rowBytes = (size_t(partW) * size_t(perPart) * l.bits + 7) / 8;
    std::vector<uint8_t> part(rowBytes * size_t(partH));
    uint32_t k = 0;
    for (int plane = 0; plane < (planes ? l.samples : 1); ++plane)
        for (int y0 = 0; y0 < h; y0 += partH)
            for (int x0 = 0; x0 < w; x0 += partW, ++k) {
                const int rows = l.tiled ? partH : std::min(partH, h - y0);
                std::fill(part.begin(), part.end(), 0);
                for (int y = 0; y < rows; ++y) {
                    size_t bit = size_t(y) * rowBytes * 8;
                    for (int x = 0; x < partW; ++x)
                        for (int c = planes ? plane : 0; c < (planes ? plane + 1 : l.samples); ++c, bit += l.bits) {
                            const uint64_t v = sample(std::min(x0 + x, w - 1), std::min(y0 + y, h - 1), c);
                            if (l.bits < 8)
                                part[bit / 8] = uint8_t(part[bit / 8] | (v << (8 - l.bits - bit % 8)));
                            else
                                std::memcpy(&part[bit / 8], &v, l.bits / 8u);   // the low bytes, on this machine
                        }
                }
                const tmsize_t bytes = tmsize_t(rowBytes * size_t(rows));
                const tmsize_t written = l.tiled ? TIFFWriteEncodedTile(t, k, part.data(), tmsize_t(part.size()))
                                                 : TIFFWriteEncodedStrip(t, k, part.data(), bytes);
                ok = ok && written >= 0;
            }
    TIFFClose(t);
    return ok;
}

using Colour = std::array<int, 3>;   // red, green, blue

// Pixel x of a row of a top-down 32-bit picture (blue, green, red, 0).
Colour rgbAt(const uint8_t* row, int x) { return {row[4 * x + 2], row[4 * x + 1], row[4 * x]}; }

// The pixels of a w x h picture whose rows rowAt gives that differ from
// want(x, y) by more than tolerance in a channel: their count and the first.
template <class RowAt>
std::string differences(int w, int h, RowAt rowAt, const std::function<Colour(int, int)>& want, int tolerance)
{
    int count = 0;
    std::string first;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Colour got = rgbAt(rowAt(y), x), wanted = want(x, y);
            bool near = true;
            for (size_t i = 0; i < 3; ++i) near = near && std::abs(got[i] - wanted[i]) <= tolerance;
            if (near) continue;
            if (count++ == 0)
                first = " (first at " + std::to_string(x) + ", " + std::to_string(y) + ": " +
                        std::to_string(got[0]) + " " + std::to_string(got[1]) + " " + std::to_string(got[2]) +
                        " for " + std::to_string(wanted[0]) + " " + std::to_string(wanted[1]) + " " +
                        std::to_string(wanted[2]) + ")";
        }
    return count == 0 ? std::string() : std::to_string(count) + " pixels differ" + first;
}

// Opens path by both roads (the document's decode, and the browser's and
// the preview's) and compares every pixel with want(x, y).
void opensByBothRoadsAs(const std::string& path, const std::string& ext, int w, int h,
                        const std::function<Colour(int, int)>& want, int tolerance = 0)
{
    const OpenedPixels opened = decodedPixels(path, ext);
    ASSERT_TRUE(opened.ok);
    ASSERT_EQ(opened.pixels.width(), w);
    ASSERT_EQ(opened.pixels.height(), h);
    EXPECT_EQ(differences(w, h, [&](int y) { return opened.pixels.row(y); }, want, tolerance), "") << "opened";
    const DecodedPicture preview = decodedPicture(path, ext);
    ASSERT_TRUE(preview.ok);
    ASSERT_EQ(preview.picture.width, w);
    ASSERT_EQ(preview.picture.height, h);
    EXPECT_EQ(differences(w, h, [&](int y) { return preview.picture.row(y); }, want, tolerance), "") << "previewed";
}

// A 3 x 2 grey picture spanning 20000 to 30000 (not its type's whole range,
// so stretching would show) and what each sample opens as: its high byte
// (0x4EFF keeps 0x4E, where a rounding division by 257 would give 0x4F); a
// negative signed sample is black. In 32 bits each value stands in the top
// 16 bits, the low ones all set; beside it, an alpha sample that does not
// show (0xFFFF - value).
constexpr int kGreyW = 3, kGreyH = 2;
struct GreySample {
    int value, opens;
};
constexpr GreySample kUnsignedGrey[kGreyW * kGreyH] = {
    {20000, 78}, {0x4EFF, 0x4E}, {25000, 97}, {27500, 107}, {28000, 109}, {30000, 117}};
constexpr GreySample kSignedGrey[kGreyW * kGreyH] = {
    {20000, 78}, {0x4EFF, 0x4E}, {25000, 97}, {-1, 0}, {-20000, 0}, {30000, 117}};

TEST(DecodedSamples, WholeNumberGreyOpensAsTheHighByteOfEachSample)
{
    ScopedContext context;
    PictureTempDir dir;
    struct Case {
        std::string what, ext;
        TiffLayout layout;   // a TIFF's; a PNG is written by FreeImage
    };
    std::vector<Case> cases = {{"png", "png", {1, 16, SAMPLEFORMAT_UINT, 0, true, false}}};
    for (const bool isSigned : {false, true})
        for (const bool big : {false, true})
            for (const uint16_t compression :
                 std::initializer_list<uint16_t>{COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE})
                cases.push_back({std::string(isSigned ? "signed" : "unsigned") +
                                     (big ? ", big-endian" : ", little-endian") + ", compression " +
                                     std::to_string(compression),
                                 "tif",
                                 {1, 16, uint16_t(isSigned ? SAMPLEFORMAT_INT : SAMPLEFORMAT_UINT), compression, big,
                                  false}});
    const struct {
        const char* what;
        TiffLayout layout;
    } wider[] = {
        {"unsigned, 32 bits", {1, 32, SAMPLEFORMAT_UINT, COMPRESSION_NONE, false, false}},
        {"unsigned, 32 bits, big-endian, LZW", {1, 32, SAMPLEFORMAT_UINT, COMPRESSION_LZW, true, false}},
        {"signed, 32 bits", {1, 32, SAMPLEFORMAT_INT, COMPRESSION_NONE, false, false}},
        {"signed, 32 bits, big-endian, deflate", {1, 32, SAMPLEFORMAT_INT, COMPRESSION_ADOBE_DEFLATE, true, false}},
        {"unsigned with alpha", {2, 16, SAMPLEFORMAT_UINT, COMPRESSION_NONE, false, false}},
        {"unsigned with alpha, big-endian, LZW", {2, 16, SAMPLEFORMAT_UINT, COMPRESSION_LZW, true, false}},
        {"unsigned with alpha, in planes", {2, 16, SAMPLEFORMAT_UINT, COMPRESSION_NONE, false, false,
                                            PHOTOMETRIC_MINISBLACK, PREDICTOR_NONE, PLANARCONFIG_SEPARATE}},
        {"unsigned with alpha, tiled, horizontal predictor", {2, 16, SAMPLEFORMAT_UINT, COMPRESSION_ADOBE_DEFLATE,
                                                              false, true, PHOTOMETRIC_MINISBLACK, PREDICTOR_HORIZONTAL}},
    };
    for (const auto& w : wider) cases.push_back({w.what, "tif", w.layout});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GreySample* grey = c.layout.format == SAMPLEFORMAT_INT ? kSignedGrey : kUnsignedGrey;
        const std::string path = dir.path("grey" + std::to_string(n++) + "." + c.ext);
        if (c.ext == "png") {
            FIBITMAP* dib = FreeImage_AllocateT(FIT_UINT16, kGreyW, kGreyH);
            for (int y = 0; y < kGreyH; ++y) {
                auto* line = reinterpret_cast<uint16_t*>(FreeImage_GetScanLine(dib, kGreyH - 1 - y));
                for (int x = 0; x < kGreyW; ++x) line[x] = uint16_t(grey[y * kGreyW + x].value);
            }
            ASSERT_TRUE(FreeImage_Save(FIF_PNG, dib, path.c_str(), 0));
            FreeImage_Unload(dib);
        } else {
            ASSERT_TRUE(writeTiff(path, kGreyW, kGreyH, c.layout, [&](int x, int y, int sample) -> uint64_t {
                const int v = grey[y * kGreyW + x].value;
                if (sample == 1) return uint16_t(0xFFFF - v);
                return c.layout.bits == 32 ? uint32_t(v) << 16 | 0xFFFFu : uint16_t(v);
            }));
        }
        opensByBothRoadsAs(path, c.ext, kGreyW, kGreyH, [&](int x, int y) {
            const int g = grey[y * kGreyW + x].opens;
            return Colour{g, g, g};
        });
        // The depth told is the file's, alpha and all.
        EXPECT_EQ(decodedPixels(path, c.ext).bitsPerPixel, c.layout.bits * c.layout.samples);
    }
}

// Floating-point samples open with 0 as black and 1 as full, clamped
// (never stretched to the picture's own range), rounded to the nearest:
// halves (16 bits, which the reader hands back as they lie) as 32- and
// 64-bit ones, with and without the predictors, in either byte order, grey
// and colour, with an alpha that does not show. The 4 x 2 picture's values
// and what each opens as; colour channel c of pixel i takes value (i + c)
// mod 8, its alpha value (i + 3) mod 8.
constexpr int kFloatW = 4, kFloatH = 2;
constexpr double kFloatValues[8] = {-0.5, 0, 0.25, 0.5, 0.75, 1, 2, 0.125};
constexpr int kFloatOpens[8] = {0, 0, 64, 128, 191, 255, 255, 32};   // 63.75, 127.5 (to even), 191.25, 31.875

// The bits of v as a sample of the given size: a half (all the values are
// exact in one), a float or a double.
uint64_t floatBits(double v, int bits)
{
    if (bits == 64) {
        uint64_t d;
        std::memcpy(&d, &v, 8);
        return d;
    }
    const float f = float(v);
    uint32_t u;
    std::memcpy(&u, &f, 4);
    if (bits == 32) return u;
    // Sign, exponent rebased from 127 to 15, the top 10 bits of the fraction.
    if (v == 0) return 0;
    const uint32_t sign = u >> 31, exponent = ((u >> 23) & 0xFF) - 127 + 15, fraction = (u >> 13) & 0x3FF;
    return sign << 15 | exponent << 10 | fraction;
}

TEST(DecodedSamples, FloatingPointSamplesOpenClampedBetweenZeroAndOne)
{
    ScopedContext context;
    PictureTempDir dir;
    struct Case {
        std::string what;
        TiffLayout layout;
    };
    std::vector<Case> cases;
    for (const uint16_t bits : std::initializer_list<uint16_t>{16, 32, 64})
        for (const uint16_t samples : std::initializer_list<uint16_t>{1, 2, 3, 4}) {
            if (bits == 64 && samples > 1) continue;
            const uint16_t photometric = samples <= 2 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB;
            const std::string what = std::to_string(bits) + " bits, " + std::to_string(samples) + " samples";
            cases.push_back({what, {samples, bits, SAMPLEFORMAT_IEEEFP, COMPRESSION_NONE, false, false, photometric}});
            cases.push_back({what + ", big-endian, LZW",
                             {samples, bits, SAMPLEFORMAT_IEEEFP, COMPRESSION_LZW, true, false, photometric}});
            // (The TIFF library writes this predictor wrongly in the other
            // byte order.)
            cases.push_back({what + ", deflate, floating-point predictor",
                             {samples, bits, SAMPLEFORMAT_IEEEFP, COMPRESSION_ADOBE_DEFLATE, false, false, photometric,
                              PREDICTOR_FLOATINGPOINT}});
            // The reader refuses tiles of half-float colour without alpha.
            if (bits == 16 && samples != 3)
                cases.push_back({what + ", tiled, LZW, horizontal predictor",
                                 {samples, bits, SAMPLEFORMAT_IEEEFP, COMPRESSION_LZW, false, true, photometric,
                                  PREDICTOR_HORIZONTAL}});
        }
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.path("float" + std::to_string(n++) + ".tif");
        const bool colour = c.layout.samples >= 3;
        ASSERT_TRUE(writeTiff(path, kFloatW, kFloatH, c.layout, [&](int x, int y, int sample) {
            const int i = y * kFloatW + x;
            const int channel = !colour && sample == 1 ? 3 : sample;   // grey's alpha like colour's
            return floatBits(kFloatValues[(i + channel) % 8], c.layout.bits);
        }));
        opensByBothRoadsAs(path, "tif", kFloatW, kFloatH, [&](int x, int y) {
            const int i = y * kFloatW + x;
            if (!colour) return Colour{kFloatOpens[i], kFloatOpens[i], kFloatOpens[i]};
            return Colour{kFloatOpens[i], kFloatOpens[(i + 1) % 8], kFloatOpens[(i + 2) % 8]};
        });
        // Halves the reader hands back as they lie are told in the file's
        // depth (half-float colour the reader turns into floats itself).
        if (c.layout.bits == 16 && c.layout.samples != 3) {
            EXPECT_EQ(decodedPixels(path, "tif").bitsPerPixel, 16 * c.layout.samples);
        }
    }
}

// SGILog-coded pictures, written by the TIFF library from floating point:
// colour as XYZ (LogLuv, in its 32- and 24-bit codings), luminance as Y
// (LogL). Whatever they were written from, the library tags them 16-bit
// signed samples.
bool writeSgiLog(const std::string& path, int w, int h, uint16_t compression, uint16_t photometric,
                 const std::function<std::array<float, 3>(int, int)>& xyz)
{
    mFormat::InitFreeImage();   // the TIFF library's messages go to the program's handler
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t) return false;
    const int samples = photometric == PHOTOMETRIC_LOGLUV ? 3 : 1;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    bool ok = TIFFSetField(t, TIFFTAG_COMPRESSION, compression) == 1;
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1u);
    TIFFSetField(t, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_FLOAT);
    // The 24-bit coding dithers by default (at random): not in a fixture.
    TIFFSetField(t, TIFFTAG_SGILOGENCODE, SGILOGENCODE_NODITHER);
    std::vector<float> row(size_t(w) * size_t(samples));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::array<float, 3> v = xyz(x, y);
            if (samples == 1) row[size_t(x)] = v[1];
            else std::copy(v.begin(), v.end(), row.begin() + 3 * x);
        }
        ok = ok && TIFFWriteScanline(t, row.data(), uint32_t(y), 0) == 1;
    }
    TIFFClose(t);
    return ok;
}

// SGILog-coded high-dynamic-range pictures open as the library decodes
// them, though their tags name 16-bit signed samples: LogLuv colour comes
// back as floating-point colour, clamped as other floating-point colour
// (the reader's XYZ to red, green and blue keeps X = Y = Z grey), LogL
// luminance as signed 16-bit grey, its logarithm as coded (256 (log2 Y +
// 64), truncated), which keeps its high byte as other signed grey does (a
// negative Y is black). 8 x 2 pictures, the second row as the first.
TEST(DecodedSamples, SgiLogColourAndLuminanceOpenAsTheLibraryDecodesThem)
{
    ScopedContext context;
    PictureTempDir dir;
    constexpr int kW = 8, kH = 2;
    struct Pixel {
        std::array<float, 3> xyz;
        Colour colour;   // LogLuv
        int grey;        // LogL
    };
    const Pixel pixels[kW] = {
        {{0, 0, 0}, {0, 0, 0}, 0},
        {{0.25f, 0.25f, 0.25f}, {64, 64, 64}, 62},          // 63.75; L 15872
        {{0.75f, 0.75f, 0.75f}, {191, 191, 191}, 63},       // 191.25; L 16277
        {{1, 1, 1}, {255, 255, 255}, 64},                   // L 16384
        {{4, 4, 4}, {255, 255, 255}, 66},                   // clamped; L 16896
        // Red 2.690 X - 1.276 Y - 0.414 Z = 0.7104, green -1.022 X + 1.978 Y
        // + 0.044 Z = 0.2934, blue 0.061 X - 0.224 Y + 1.163 Z = 0.2898.
        {{0.5f, 0.4f, 0.3f}, {181, 75, 74}, 62},            // L of 0.4: 16045
        {{65536, 65536, 65536}, {255, 255, 255}, 80},       // L 20480
        {{-1, -1, -1}, {0, 0, 0}, 0},                       // L -16384
    };
    // The codings keep luminance to 1/256 (1/64 in 24 bits) of a power of
    // two and chromaticity to steps of 1/410, so a channel of LogLuv strays
    // from the exact value by up to 3.
    constexpr int kColourTolerance = 3;
    const struct {
        const char* what;
        uint16_t compression, photometric;
    } cases[] = {
        {"LogLuv, 32-bit coding", COMPRESSION_SGILOG, PHOTOMETRIC_LOGLUV},
        {"LogLuv, 24-bit coding", COMPRESSION_SGILOG24, PHOTOMETRIC_LOGLUV},
        {"LogL", COMPRESSION_SGILOG, PHOTOMETRIC_LOGL},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.path("sgilog" + std::to_string(n++) + ".tif");
        ASSERT_TRUE(writeSgiLog(path, kW, kH, c.compression, c.photometric,
                                [&](int x, int) { return pixels[x].xyz; }));
        const std::optional<TiffSamples> tagged = tiffSamplesOf(HandedBytes::whole(testing::readFile(path)));
        ASSERT_TRUE(tagged);
        EXPECT_EQ(tagged->format, SAMPLEFORMAT_INT);
        EXPECT_EQ(tagged->bits, 16);
        const bool colour = c.photometric == PHOTOMETRIC_LOGLUV;
        opensByBothRoadsAs(
            path, "tif", kW, kH,
            [&](int x, int) { return colour ? pixels[x].colour : Colour{pixels[x].grey, pixels[x].grey, pixels[x].grey}; },
            colour ? kColourTolerance : 0);
    }
}

// Samples the reader reads as something else are refused (the general
// message on both roads) before it reads them: signed samples but 16- and
// 32-bit grey (8-bit ones it shows wrapped round; among them the tiled
// inks of signed bytes that came out posterised), floating point of other
// sizes or arrangements, complex samples, grey with alpha of 4 bits, and
// grey of more than 8 bits kept white-is-zero. Their unsigned (or black-is-
// zero) twins open.
TEST(DecodedSamples, SamplesTheReaderReadsAsSomethingElseAreRefused)
{
    ScopedContext context;
    PictureTempDir dir;
    constexpr uint16_t kWhiteIsZero = PHOTOMETRIC_MINISWHITE;
    constexpr uint16_t kNone = COMPRESSION_NONE;
    struct Case {
        const char* what;
        TiffLayout layout;
    };
    const Case refused[] = {
        {"signed 8-bit grey", {1, 8, SAMPLEFORMAT_INT, kNone, false, false}},
        {"signed 8-bit colour", {3, 8, SAMPLEFORMAT_INT, kNone, false, false}},
        {"signed 8-bit inks, tiled", {4, 8, SAMPLEFORMAT_INT, kNone, false, true}},
        {"signed 8-bit grey with alpha", {2, 8, SAMPLEFORMAT_INT, kNone, false, false}},
        {"signed 16-bit grey with alpha", {2, 16, SAMPLEFORMAT_INT, kNone, false, false}},
        {"signed 16-bit colour", {3, 16, SAMPLEFORMAT_INT, kNone, false, false}},
        {"signed 4-bit grey", {1, 4, SAMPLEFORMAT_INT, kNone, false, false}},
        {"signed 16-bit grey, white is zero", {1, 16, SAMPLEFORMAT_INT, kNone, false, false, kWhiteIsZero}},
        {"8-bit floating point", {1, 8, SAMPLEFORMAT_IEEEFP, kNone, false, false}},
        {"64-bit floating-point grey with alpha", {2, 64, SAMPLEFORMAT_IEEEFP, kNone, false, false}},
        {"64-bit floating-point colour", {3, 64, SAMPLEFORMAT_IEEEFP, kNone, false, false}},
        {"32-bit floating-point inks", {4, 32, SAMPLEFORMAT_IEEEFP, kNone, false, false}},
        {"32-bit floating-point grey with alpha in planes", {2, 32, SAMPLEFORMAT_IEEEFP, kNone, false, false,
                                                             PHOTOMETRIC_MINISBLACK, PREDICTOR_NONE,
                                                             PLANARCONFIG_SEPARATE}},
        {"32-bit floating-point grey, white is zero", {1, 32, SAMPLEFORMAT_IEEEFP, kNone, false, false, kWhiteIsZero}},
        {"complex floating point", {1, 64, SAMPLEFORMAT_COMPLEXIEEEFP, kNone, false, false}},
        {"complex whole numbers", {1, 32, SAMPLEFORMAT_COMPLEXINT, kNone, false, false}},
        {"4-bit grey with alpha", {2, 4, SAMPLEFORMAT_UINT, kNone, false, false}},
        {"16-bit grey, white is zero", {1, 16, SAMPLEFORMAT_UINT, kNone, false, false, kWhiteIsZero}},
        {"32-bit grey, white is zero", {1, 32, SAMPLEFORMAT_UINT, kNone, false, false, kWhiteIsZero}},
        // Marked as LogLuv colour or LogL luminance, but not SGILog-coded.
        {"LogLuv colour, uncoded", {3, 16, SAMPLEFORMAT_INT, kNone, false, false, PHOTOMETRIC_LOGLUV}},
        {"LogL luminance, uncoded", {1, 16, SAMPLEFORMAT_INT, kNone, false, false, PHOTOMETRIC_LOGL}},
    };
    const Case opened[] = {
        {"unsigned 8-bit grey", {1, 8, SAMPLEFORMAT_UINT, kNone, false, false}},
        {"unsigned 8-bit colour", {3, 8, SAMPLEFORMAT_UINT, kNone, false, false}},
        {"unsigned 8-bit inks, tiled", {4, 8, SAMPLEFORMAT_UINT, kNone, false, true}},
        {"unsigned 8-bit grey with alpha", {2, 8, SAMPLEFORMAT_UINT, kNone, false, false}},
        {"8-bit grey, white is zero", {1, 8, SAMPLEFORMAT_UINT, kNone, false, false, kWhiteIsZero}},
        {"unsigned 4-bit grey", {1, 4, SAMPLEFORMAT_UINT, kNone, false, false}},
        {"32-bit floating-point grey with alpha", {2, 32, SAMPLEFORMAT_IEEEFP, kNone, false, false}},
        {"16-bit floating-point colour with alpha in planes", {4, 16, SAMPLEFORMAT_IEEEFP, kNone, false, false,
                                                               PHOTOMETRIC_RGB, PREDICTOR_NONE, PLANARCONFIG_SEPARATE}},
    };
    int n = 0;
    for (const bool opens : {false, true})
        for (const Case& c : opens ? std::span<const Case>(opened) : std::span<const Case>(refused)) {
            SCOPED_TRACE(c.what);
            const std::string path = dir.path("samples" + std::to_string(n++) + ".tif");
            ASSERT_TRUE(writeTiff(path, 20, 18, c.layout, [](int x, int y, int sample) {
                return uint64_t(x * 13 + y * 7 + sample * 5) * 0x0101010101010101u;
            }));
            const std::optional<TiffSamples> samples = tiffSamplesOf(HandedBytes::whole(testing::readFile(path)));
            ASSERT_TRUE(samples);
            EXPECT_EQ(tiffSamplesReadable(*samples), opens);
            const OpenedPixels pixels = decodedPixels(path, "tif");
            const DecodedPicture picture = decodedPicture(path, "tif");
            EXPECT_EQ(pixels.ok, opens);
            EXPECT_EQ(picture.ok, opens);
            if (!opens) {
                EXPECT_EQ(pixels.errorText, kLoadErrorText);
                EXPECT_EQ(picture.errorText, kLoadErrorText);
            }
        }
}

// A 32 x 16 picture of two inks, left half and right half (each half a
// whole tile and whole 8 x 8 blocks of a JPEG stream, so even the JPEG
// copies keep their inks), and the colour each opens as:
// (255 - ink) (255 - black) / 255, cut to a whole number.
constexpr int kInkW = 32, kInkH = 16;
constexpr std::array<uint8_t, 4> kLeftInk = {200, 30, 10, 0}, kRightInk = {0, 180, 220, 40};
constexpr Colour kLeftColour = {55, 225, 245};    // 255 - 200, 255 - 30, 255 - 10: no black
constexpr Colour kRightColour = {215, 63, 29};   // 255 - 40; 75 * 215 / 255 = 63.2; 35 * 215 / 255 = 29.5

TEST(DecodedSamples, InksOpenAsColourInTilesAsInStrips)
{
    ScopedContext context;
    PictureTempDir dir;
    struct Case {
        const char* what;
        TiffLayout layout;
        int tolerance;
    };
    const Case cases[] = {
        {"tiles, JPEG", {4, 8, SAMPLEFORMAT_UINT, COMPRESSION_JPEG, false, true}, 2},
        {"tiles, uncompressed", {4, 8, SAMPLEFORMAT_UINT, COMPRESSION_NONE, false, true}, 0},
        {"tiles, LZW, big-endian", {4, 8, SAMPLEFORMAT_UINT, COMPRESSION_LZW, true, true}, 0},
        {"tiles, 16 bits", {4, 16, SAMPLEFORMAT_UINT, COMPRESSION_NONE, false, true}, 0},
        {"strips, JPEG", {4, 8, SAMPLEFORMAT_UINT, COMPRESSION_JPEG, false, false}, 2},
        {"strips, uncompressed", {4, 8, SAMPLEFORMAT_UINT, COMPRESSION_NONE, false, false}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.path("inks" + std::to_string(n++) + ".tif");
        const uint16_t scale = c.layout.bits == 16 ? 257 : 1;
        ASSERT_TRUE(writeTiff(path, kInkW, kInkH, c.layout, [&](int x, int, int ink) {
            return uint16_t((x < kInkW / 2 ? kLeftInk : kRightInk)[size_t(ink)] * scale);
        }));
        opensByBothRoadsAs(
            path, "tif", kInkW, kInkH, [](int x, int) { return x < kInkW / 2 ? kLeftColour : kRightColour; },
            c.tolerance);
    }
}

} // namespace
} // namespace tq
