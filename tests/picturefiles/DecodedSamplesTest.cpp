// Pictures the library hands back in samples other than 8-bit colour open
// with the meaning the file gives them: 16-bit grey keeps each sample's high
// byte (never stretched to the picture's own range), and inks (cyan,
// magenta, yellow, black) become colour. Both roads a file is read by are
// checked: the document's decode and the one the browser and the open
// dialog's preview take.
#include "DecodeHere.h"
#include "picturefiles/FreeImageBridge.h"
#include "picturefiles/PictureFixtures.h"
#include "picturefiles/PictureRouting.h"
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
#include <string>
#include <vector>

namespace tq {
namespace {

using testing::PictureTempDir;

// How a TIFF written by the TIFF library itself lays out its samples.
struct TiffLayout {
    uint16_t samples;        // 1: grey; 4: cyan, magenta, yellow, black
    uint16_t bits;           // 8 or 16
    bool signedSamples;
    uint16_t compression;
    bool bigEndian;
    bool tiled;              // tiles of 16 x 16, else strips of 8 rows
};

// Writes a w x h TIFF whose sample c of pixel (x, y) is sample(x, y, c) (a
// 16-bit sample's bits; the library stores them in the file's byte order).
bool writeTiff(const std::string& path, int w, int h, const TiffLayout& l,
               const std::function<uint16_t(int, int, int)>& sample)
{
    mFormat::InitFreeImage();   // the TIFF library's messages go to the program's handler
    TIFF* t = TIFFOpen(path.c_str(), l.bigEndian ? "wb" : "wl");
    if (!t) return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, l.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, l.samples);
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, l.signedSamples ? SAMPLEFORMAT_INT : SAMPLEFORMAT_UINT);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The compression is one the library can write, or the file is not made.
    bool ok = TIFFSetField(t, TIFFTAG_COMPRESSION, l.compression) == 1;
    if (l.samples == 4) {
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
        TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
    } else {
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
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
    // its edge pixels.
    const size_t sampleBytes = l.bits / 8;
    std::vector<uint8_t> part(size_t(partW * partH) * l.samples * sampleBytes);
    uint32_t k = 0;
    for (int y0 = 0; y0 < h; y0 += partH)
        for (int x0 = 0; x0 < w; x0 += partW, ++k) {
            const int rows = l.tiled ? partH : std::min(partH, h - y0);
            uint8_t* p = part.data();
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < partW; ++x)
                    for (int c = 0; c < l.samples; ++c, p += sampleBytes) {
                        const uint16_t v = sample(std::min(x0 + x, w - 1), std::min(y0 + y, h - 1), c);
                        if (sampleBytes == 1) *p = uint8_t(v);
                        else std::memcpy(p, &v, 2);
                    }
            const tmsize_t bytes = tmsize_t(p - part.data());
            const tmsize_t written = l.tiled ? TIFFWriteEncodedTile(t, k, part.data(), bytes)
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
// negative signed sample is black.
constexpr int kGreyW = 3, kGreyH = 2;
struct GreySample {
    int value, opens;
};
constexpr GreySample kUnsignedGrey[kGreyW * kGreyH] = {
    {20000, 78}, {0x4EFF, 0x4E}, {25000, 97}, {27500, 107}, {28000, 109}, {30000, 117}};
constexpr GreySample kSignedGrey[kGreyW * kGreyH] = {
    {20000, 78}, {0x4EFF, 0x4E}, {25000, 97}, {-1, 0}, {-20000, 0}, {30000, 117}};

TEST(DecodedSamples, SixteenBitGreyOpensAsTheHighByteOfEachSample)
{
    ScopedContext context;
    PictureTempDir dir;
    struct Case {
        std::string what, ext;
        TiffLayout layout;   // a TIFF's; a PNG is written by FreeImage
    };
    std::vector<Case> cases = {{"png", "png", {1, 16, false, 0, true, false}}};
    for (const bool isSigned : {false, true})
        for (const bool big : {false, true})
            for (const uint16_t compression :
                 std::initializer_list<uint16_t>{COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE})
                cases.push_back({std::string(isSigned ? "signed" : "unsigned") +
                                     (big ? ", big-endian" : ", little-endian") + ", compression " +
                                     std::to_string(compression),
                                 "tif",
                                 {1, 16, isSigned, compression, big, false}});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GreySample* grey = c.layout.signedSamples ? kSignedGrey : kUnsignedGrey;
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
            ASSERT_TRUE(writeTiff(path, kGreyW, kGreyH, c.layout,
                                  [&](int x, int y, int) { return uint16_t(grey[y * kGreyW + x].value); }));
        }
        opensByBothRoadsAs(path, c.ext, kGreyW, kGreyH, [&](int x, int y) {
            const int g = grey[y * kGreyW + x].opens;
            return Colour{g, g, g};
        });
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
        {"tiles, JPEG", {4, 8, false, COMPRESSION_JPEG, false, true}, 2},
        {"tiles, uncompressed", {4, 8, false, COMPRESSION_NONE, false, true}, 0},
        {"tiles, LZW, big-endian", {4, 8, false, COMPRESSION_LZW, true, true}, 0},
        {"tiles, 16 bits", {4, 16, false, COMPRESSION_NONE, false, true}, 0},
        {"strips, JPEG", {4, 8, false, COMPRESSION_JPEG, false, false}, 2},
        {"strips, uncompressed", {4, 8, false, COMPRESSION_NONE, false, false}, 0},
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
