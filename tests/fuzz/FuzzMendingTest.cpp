// What the fuzz targets make of libFuzzer's bytes before their parser sees
// them (fuzz/FuzzMending.h), so that a run reaches past the first
// refusals: a GIF whose pictures' data is any bytes comes out coded as
// giflib reads it whole, those bytes its indices; a PNG whose CRCs and
// Adler-32 are wrong comes out with them right; a TIFF's length is found
// and set.
#include "FuzzMending.h"

#include "picturefiles/FormatFixtures.h"
#include "picturefiles/decodes/StraightDecodes.h"

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <algorithm>
#include <initializer_list>
#include <cstring>
#include <string>
#include <vector>

namespace tq {
namespace {

using namespace testing;
using fuzzing::mendedGif;
using fuzzing::mendedPng;

// A GIF of one w x h picture on a screen of its size, a table of 2^bits
// colours (a local one when local), the code size given, and `data` as
// the picture's data in one sub-block.
Bytes gifOf(int w, int h, int tableBits, bool local, uint8_t codeSize, const Bytes& data)
{
    // Each byte pushed: GCC's -Warray-bounds misreads an insert behind a
    // short vector's first bytes.
    Bytes b;
    const auto put = [&b](std::initializer_list<int> bytes) {
        for (const int v : bytes) b.push_back(uint8_t(v));
    };
    const auto putSides = [&] { put({w & 0xFF, w >> 8, h & 0xFF, h >> 8}); };
    const auto putColours = [&] {
        for (size_t i = 0; i < size_t(3) << tableBits; ++i) b.push_back(0x40);
    };
    const int table = 0x80 | (tableBits - 1);
    put({'G', 'I', 'F', '8', '9', 'a'});
    putSides();
    put({local ? 0 : table, 0, 0});
    if (!local) putColours();
    put({0x2C, 0, 0, 0, 0});
    putSides();
    put({local ? table : 0});
    if (local) putColours();
    put({codeSize});
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        b.push_back(uint8_t(n));
        for (size_t i = 0; i < n; ++i) b.push_back(data[at + i]);
    }
    put({0, 0x3B});
    return b;
}

struct Reading {
    const Bytes* bytes;
    size_t at = 0;
};

int readGifBytes(GifFileType* gif, GifByteType* into, int n)
{
    auto* r = static_cast<Reading*>(gif->UserData);
    const size_t take = std::min(size_t(n), r->bytes->size() - r->at);
    std::memcpy(into, r->bytes->data() + r->at, take);
    r->at += take;
    return int(take);
}

// The first picture's indices as giflib reads the file whole; nothing when
// it refuses it.
std::optional<Bytes> giflibIndices(const Bytes& gif)
{
    Reading reading{&gif};
    int error = 0;
    GifFileType* file = DGifOpen(&reading, readGifBytes, &error);
    if (!file) return std::nullopt;
    std::optional<Bytes> indices;
    if (DGifSlurp(file) == GIF_OK && file->ImageCount >= 1) {
        const SavedImage& picture = file->SavedImages[0];
        const size_t n = size_t(picture.ImageDesc.Width) * size_t(picture.ImageDesc.Height);
        indices = Bytes(picture.RasterBits, picture.RasterBits + n);
    }
    DGifCloseFile(file, &error);
    return indices;
}

// Pictures from one pixel to a million, of every code size, whose codes
// grow to 12 bits and whose table is cleared again and again; their data
// bytes of no pattern, fewer or more than the pixels.
TEST(FuzzMending, AGifsDataIsCodedAgainAsGiflibReadsItsBytesAsIndices)
{
    struct Case {
        int w, h, tableBits;
        bool local;
        uint8_t codeSize;
        size_t dataBytes;
    };
    const Case cases[] = {
        {1, 1, 1, false, 2, 1},       {5, 3, 2, false, 2, 40},      {64, 64, 4, true, 4, 1000},
        {300, 200, 8, false, 8, 997}, {1024, 1024, 8, false, 8, 60000}, {33, 7, 3, true, 1, 10},
        {40, 40, 8, false, 9, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + ", code size " + std::to_string(c.codeSize));
        Bytes data(c.dataBytes);
        uint32_t noise = 12345;
        for (uint8_t& v : data) v = uint8_t((noise = noise * 1103515245u + 12345u) >> 16);
        const Bytes mended = mendedGif(gifOf(c.w, c.h, c.tableBits, c.local, c.codeSize, data));
        const std::optional<Bytes> indices = giflibIndices(mended);
        ASSERT_TRUE(indices.has_value()) << "giflib refuses the mended file";
        // The code size kept within 2 to 8, each index within its table.
        const unsigned within = std::min(1u << c.tableBits, 1u << std::clamp<int>(c.codeSize, 2, 8));
        Bytes expected(size_t(c.w) * size_t(c.h));
        for (size_t i = 0; i < expected.size(); ++i) expected[i] = uint8_t(data[i % data.size()] % within);
        EXPECT_TRUE(*indices == expected);
    }
}

// What is no GIF, and a picture past the most mended, are left as they are.
TEST(FuzzMending, WhatItCannotMendIsLeftAsItIs)
{
    const Bytes notGif = {'P', 'N', 'G', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(mendedGif(notGif), notGif);
    const Bytes large = gifOf(2000, 1000, 8, false, 8, Bytes(20, 7));
    EXPECT_EQ(mendedGif(large), large);
}

// A PNG whose image data's chunk CRC and Adler-32 were changed, and whose
// header chunk's CRC was: the library's rows refuse it, and decode it
// mended as the file was.
TEST(FuzzMending, APngsSumsAreMadeRight)
{
    const Bytes sound = pngFile(7, 5);
    Bytes damaged = sound;
    size_t idat = 8;
    while (std::memcmp(&damaged[idat + 4], "IDAT", 4) != 0) idat += 12 + getBE32(&damaged[idat]);
    const size_t n = getBE32(&damaged[idat]);
    damaged[idat + 8 + n - 1] ^= 0x5A;   // the Adler-32's last byte
    damaged[idat + 8 + n] ^= 0x01;       // the chunk's CRC
    damaged[8 + 8 + 13] ^= 0x80;         // the header chunk's CRC
    const auto decoded = [](const Bytes& png) {
        BitsBuffer into(7, 5);
        int16_t depth = 0;
        return decodePngByRows(HandedBytes::whole(ByteView(png)), nullptr, into, depth);
    };
    EXPECT_EQ(decoded(damaged), StraightDecode::Failed);
    const Bytes mended = mendedPng(damaged, 1 << 16);
    EXPECT_EQ(mended, sound);
    EXPECT_EQ(decoded(mended), StraightDecode::Decoded);
}

// A TIFF's length, its strips and the rows each holds, and the length set.
TEST(FuzzMending, ATiffsLengthIsFoundAndSet)
{
    const Bytes tiff = savedByFreeImage(freeImageRgb(5, 3), FIF_TIFF, TIFF_NONE);
    const std::optional<fuzzing::TiffStrips> strips = fuzzing::tiffStrips(tiff);
    ASSERT_TRUE(strips.has_value());
    EXPECT_EQ(strips->length, 3u);
    EXPECT_GE(strips->rowsPerStrip * strips->strips, 3u);
    const std::optional<Bytes> longer = fuzzing::tiffWithLength(tiff, 7);
    ASSERT_TRUE(longer.has_value());
    EXPECT_EQ(fuzzing::tiffStrips(*longer)->length, 7u);
    EXPECT_FALSE(fuzzing::tiffStrips(Bytes{'I', 'I', 43, 0, 8, 0, 0, 0}).has_value()) << "a big TIFF";
}

} // namespace
} // namespace tq
