// Colour-mapped Targas open with the colours of their own map, and 16-bit
// grey ones (grey and alpha) with their grey, through every road that
// reads one (File > Open, the buffer a document keeps, and the reader the
// routing table names, which the properties read through): entries of 15,
// 16, 24 and 32 bits, a map that starts at an entry other than 0, plain and
// run-length pixels, lines stored from every corner. An index the map does
// not cover is refused, never shown in a made-up colour.
#include "DecodeHere.h"
#include "picturefiles/FormatFixtures.h"
#include "picturefiles/PictureFixtures.h"
#include "picturefiles/formats/PictureRouting.h"
#include "picturefiles/decoder/ReadPicture.h"
#include "program/ProgramContext.h"
#include "TestSeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tq {
namespace {

using testing::addLE16;
using testing::Bytes;
using testing::PictureTempDir;
using testing::tgaColourMappedFile;
using testing::tgaGreyAlphaFile;
using testing::writeFile;

using Bgr = std::array<uint8_t, 3>;
using Colours = std::vector<std::vector<Bgr>>;          // top row first
using Indices = std::vector<std::vector<uint8_t>>;      // top row first

// The colours a Targa shows on every road that reads it, or nothing when
// they refuse it (each with the usual message). Every road shows the same
// colours and tells the depth the file's header gives (8 bits a pixel of
// index, 16 of grey and alpha), which Image Properties names.
std::optional<Colours> shownBy(const PictureTempDir& dir, const Bytes& file)
{
    const std::string path = dir.path("read.tga");
    writeFile(path, file);
    const DecodedPicture opened = decodedPicture(path, "tga");
    const OpenedPixels pixels = decodedPixels(path, "tga");
    const DecodedPicture routed = decodedPicture(path, "tga", mBitmap::readRoute("tga"));
    EXPECT_EQ(pixels.ok, opened.ok);
    EXPECT_EQ(routed.ok, opened.ok);
    if (!opened.ok || !pixels.ok || !routed.ok) {
        for (const std::string& text : {opened.errorText, pixels.errorText, routed.errorText}) {
            EXPECT_EQ(text, kLoadErrorText);
        }
        return std::nullopt;
    }
    const int depth = file[16];
    EXPECT_EQ(opened.bitsPerPixel, depth);
    EXPECT_EQ(pixels.bitsPerPixel, depth);
    EXPECT_EQ(routed.bitsPerPixel, depth);
    const int w = opened.picture.width, h = opened.picture.height;
    EXPECT_EQ(pixels.pixels.width(), w);
    EXPECT_EQ(pixels.pixels.height(), h);
    EXPECT_EQ(routed.picture.width, w);
    EXPECT_EQ(routed.picture.height, h);
    Colours c(static_cast<size_t>(h), std::vector<Bgr>(static_cast<size_t>(w)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = opened.picture.row(y) + 4 * x;
            c[size_t(y)][size_t(x)] = {p[0], p[1], p[2]};
            EXPECT_EQ(p[3], 0);
            if (y < pixels.pixels.height() && x < pixels.pixels.width()) {
                EXPECT_TRUE(std::equal(p, p + 4, pixels.pixels.row(y) + 4 * x)) << "document buffer at " << x << "," << y;
            }
            if (y < routed.picture.height && x < routed.picture.width) {
                EXPECT_TRUE(std::equal(p, p + 4, routed.picture.row(y) + 4 * x)) << "routing table at " << x << "," << y;
            }
        }
    return c;
}

// 15- or 16-bit map entries from 5-bit red, green and blue, the top bit
// (an attribute, not a colour) set when asked.
Bytes map16(const std::vector<std::array<uint32_t, 3>>& rgb, bool attribute)
{
    Bytes b;
    for (const auto& e : rgb) addLE16(b, (attribute ? 0x8000u : 0u) | e[0] << 10 | e[1] << 5 | e[2]);
    return b;
}

// 24- or 32-bit map entries: blue, green, red (and an alpha that does not
// show).
Bytes map24(const std::vector<Bgr>& colours, bool alpha)
{
    Bytes b;
    for (const Bgr& c : colours) {
        b.insert(b.end(), c.begin(), c.end());
        if (alpha) b.push_back(0x80);
    }
    return b;
}

// A 5-bit channel's 0, 1, 16 and 31 show as 0, 8, 132 and 255 (its bits
// repeated: 10000 -> 100001 00), whether the entry has 15 or 16 bits. A
// map that starts at entry 39 gives index 39 its first colour; one that
// runs past index 255 serves the indices it reaches. Plain and run-length
// pixels, lines stored either way up and either way along, show the same.
TEST(TargaReading, ColourMappedPicturesShowTheirOwnMap)
{
    ScopedContext context;
    PictureTempDir dir;
    // Red, green, blue in 5 bits, and the colours they show (blue, green, red).
    const std::vector<std::array<uint32_t, 3>> rgb5 = {{31, 16, 1}, {0, 31, 16}, {1, 0, 31}, {16, 1, 0}};
    const std::vector<Bgr> shown5 = {{8, 132, 255}, {132, 255, 0}, {255, 0, 8}, {0, 8, 132}};
    const std::vector<Bgr> four = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {200, 210, 220}};
    // 72 entries standing for indices 39..110; 10 for 250..259.
    std::vector<Bgr> many, past255;
    for (int i = 0; i < 72; ++i) many.push_back({uint8_t(i), uint8_t(2 * i), uint8_t(255 - i)});
    for (int i = 0; i < 10; ++i) past255.push_back({uint8_t(9 * i), 7, uint8_t(250 - i)});
    // A run of 0 crosses from the bottom line into the top one.
    const Indices small = {{0, 1, 1, 1, 2, 3}, {3, 3, 0, 0, 0, 0}};
    const Indices high = {{39, 40, 72, 100, 110, 39}, {110, 110, 110, 41, 41, 41}};
    const Indices top = {{250, 251, 252, 253, 254, 255}, {255, 255, 250, 250, 251, 252}};
    struct Case {
        const char* what;
        bool runLength;
        uint32_t first;
        uint32_t entryBits;
        Bytes map;
        std::vector<Bgr> colours;   // what entry i shows
        Indices rows;
        uint8_t descriptor;
    };
    const Case cases[] = {
        {"15-bit entries", false, 0, 15, map16(rgb5, false), shown5, small, 0},
        {"15-bit entries, run-length", true, 0, 15, map16(rgb5, false), shown5, small, 0},
        {"16-bit entries with the attribute bit", false, 0, 16, map16(rgb5, true), shown5, small, 0},
        {"16-bit entries, run-length, top-down", true, 0, 16, map16(rgb5, false), shown5, small, 0x20},
        {"24-bit entries", false, 0, 24, map24(four, false), four, small, 0},
        {"24-bit entries, right to left, top-down", false, 0, 24, map24(four, false), four, small, 0x30},
        {"32-bit entries, run-length, right to left", true, 0, 32, map24(four, true), four, small, 0x10},
        {"24-bit map from entry 39", false, 39, 24, map24(many, false), many, high, 0},
        {"32-bit map from entry 39, run-length", true, 39, 32, map24(many, true), many, high, 0},
        {"16-bit map from entry 39, top-down", false, 39, 16,
         map16(std::vector<std::array<uint32_t, 3>>(72, {31, 0, 16}), false), std::vector<Bgr>(72, Bgr{132, 0, 255}),
         high, 0x20},
        {"map running past index 255", false, 250, 24, map24(past255, false), past255, top, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Colours expected;
        for (const auto& row : c.rows) {
            expected.emplace_back();
            for (uint8_t i : row) expected.back().push_back(c.colours[size_t(i - c.first)]);
        }
        const auto shown = shownBy(dir, tgaColourMappedFile(c.runLength, c.first, c.entryBits, c.map, c.rows, c.descriptor));
        ASSERT_TRUE(shown);
        EXPECT_EQ(*shown, expected);
    }
}

// What the file does not say how to show is refused with the usual
// message: an index outside the map (below its first entry or past its
// last), a picture without a map, interleaved lines.
TEST(TargaReading, ColourMappedPicturesTheFileDoesNotExplainAreRefused)
{
    ScopedContext context;
    PictureTempDir dir;
    const std::vector<Bgr> four = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {200, 210, 220}};
    const std::vector<Bgr> many(72, Bgr{1, 2, 3});
    const Bytes sound = tgaColourMappedFile(false, 0, 24, map24(four, false), {{0, 1, 2}, {3, 2, 1}});
    Bytes noMap = sound;
    noMap[1] = 0;
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"an index below the map", tgaColourMappedFile(false, 39, 24, map24(many, false), {{39, 40, 38}, {41, 42, 43}})},
        {"an index past the map", tgaColourMappedFile(false, 0, 24, map24(four, false), {{0, 1, 2}, {3, 4, 1}})},
        {"an index past the map, run-length",
         tgaColourMappedFile(true, 0, 24, map24(four, false), {{0, 0, 0}, {9, 9, 9}})},
        {"no map", noMap},
        {"interleaved lines", tgaColourMappedFile(false, 0, 24, map24(four, false), {{0, 1, 2}, {3, 2, 1}}, 0x40)},
    };
    ASSERT_TRUE(shownBy(dir, sound));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(shownBy(dir, c.file));
    }
}

using GreyAlpha = std::vector<std::vector<std::array<uint8_t, 2>>>;   // {grey, alpha}, top row first

// Grey pictures of 16 bits a pixel (8 of grey, 8 of alpha) show their grey,
// the alpha dropped, from every origin (bottom-left, top-left and the two
// right-to-left ones), plain and run-length (a run crossing from one line
// into the next, and runs of one grey under different alphas); a colour
// map the file carries is skipped.
TEST(TargaReading, SixteenBitGreyPicturesShowTheirGreyFromEveryOrigin)
{
    ScopedContext context;
    PictureTempDir dir;
    // 4 x 3; the bottom line ends and the middle one starts with grey 9.
    const GreyAlpha rows = {{{0, 255}, {9, 255}, {9, 255}, {200, 0}},
                            {{9, 255}, {9, 255}, {130, 128}, {130, 7}},
                            {{255, 255}, {1, 0}, {9, 255}, {9, 255}}};
    Colours expected;
    for (const auto& row : rows) {
        expected.emplace_back();
        for (const auto& p : row) expected.back().push_back({p[0], p[0], p[0]});
    }
    const struct {
        const char* what;
        uint8_t descriptor;
    } origins[] = {{"bottom-left", 0x00}, {"top-left", 0x20}, {"bottom-right", 0x10}, {"top-right", 0x30}};
    for (const auto& origin : origins) {
        for (const bool runLength : {false, true}) {
            for (const uint32_t mapEntries : {0u, 3u}) {
                SCOPED_TRACE(std::string(origin.what) + (runLength ? ", run-length" : ", plain") +
                             (mapEntries ? ", with a colour map" : ""));
                const auto shown = shownBy(dir, tgaGreyAlphaFile(runLength, rows, origin.descriptor, mapEntries));
                ASSERT_TRUE(shown);
                EXPECT_EQ(*shown, expected);
            }
        }
    }
}

// What does not hold the picture it announces is refused with the usual
// message: a file a byte short of its last pixel, run-length packets that
// stop short, interleaved lines.
TEST(TargaReading, SixteenBitGreyPicturesThatDoNotHoldTheirPixelsAreRefused)
{
    ScopedContext context;
    PictureTempDir dir;
    const GreyAlpha rows = {{{10, 255}, {20, 255}, {30, 255}}, {{40, 0}, {40, 0}, {40, 0}}};
    const Bytes plain = tgaGreyAlphaFile(false, rows);
    const Bytes packed = tgaGreyAlphaFile(true, rows);
    ASSERT_TRUE(shownBy(dir, plain));
    ASSERT_TRUE(shownBy(dir, packed));
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"plain, the last alpha byte missing", Bytes(plain.begin(), plain.end() - 1)},
        {"run-length, the last packet's pixel missing", Bytes(packed.begin(), packed.end() - 2)},
        {"interleaved lines", tgaGreyAlphaFile(false, rows, 0x40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(shownBy(dir, c.file));
    }
}

// Damaged copies of the Targas decoded here (cut short, bytes changed,
// mostly in the header and the map) are refused or open at a sound size,
// on every road; never a crash or a read outside the file.
TEST(TargaReading, DamagedPicturesDecodedHereFailCleanly)
{
    ScopedContext context;
    PictureTempDir dir;
    const std::vector<Bgr> four = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {200, 210, 220}};
    const Indices rows = {{0, 1, 1, 1, 2}, {3, 3, 0, 0, 0}, {2, 2, 2, 1, 0}};
    const Bytes fixtures[] = {
        tgaColourMappedFile(false, 0, 15, map16({{31, 16, 1}, {0, 31, 16}, {1, 0, 31}, {16, 1, 0}}, false), rows),
        tgaColourMappedFile(true, 0, 24, map24(four, false), rows),
        tgaColourMappedFile(true, 2, 32, map24(four, true), {{2, 3, 4, 5, 2}, {5, 5, 5, 5, 5}, {2, 2, 3, 3, 4}}, 0x30),
        testing::tgaGreyAlphaFile(true, {{{1, 2}, {1, 2}, {3, 4}}, {{5, 6}, {7, 8}, {7, 8}}}, 0x20, 2),
        testing::tgaGreyAlphaFile(false, {{{1, 2}, {1, 2}, {3, 4}}, {{5, 6}, {7, 8}, {7, 8}}}, 0x10),
    };
    const unsigned seed = testing::testSeed(20261214u, true);
    TQ_SEED_TRACE(seed);
    std::mt19937 rng(seed);
    const std::string path = dir.path("damaged.tga");
    for (const Bytes& good : fixtures) {
        // The header, the picture's name and the map's first entries.
        testing::forDamagedCopies(good, rng, 18 + 2 + 16, [&](const Bytes& b) {
            writeFile(path, b);
            const DecodedPicture o = decodedPicture(path, "tga");
            const OpenedPixels pixels = decodedPixels(path, "tga");
            EXPECT_EQ(pixels.ok, o.ok);
            if (!o.ok) {
                EXPECT_TRUE(damagedFileRefusal(o.errorText)) << o.errorText;
                return;
            }
            EXPECT_GE(o.picture.width, 1);
            EXPECT_LE(o.picture.width, kMaxPictureSide);
            EXPECT_EQ(o.picture.bits.size(), 4u * size_t(o.picture.width) * size_t(o.picture.height));
        });
    }
}

} // namespace
} // namespace tq
