// Windows bitmaps open with the colours their files hold, through every
// road that reads one (File > Open under "bmp" and "dib", and the reader the
// routing table names, which the properties read through): channels of
// any width are scaled to 0..255 (a 5-bit 31 is 255, not 248), masks that
// cannot be scaled are refused, an OS/2 palette may be shorter than its
// depth allows, and run-length codes that draw outside their line or the
// picture are refused.
#include "DecodeHere.h"
#include "core/ByteOrder.h"
#include "picturefiles/FormatFixtures.h"
#include "picturefiles/PictureFixtures.h"
#include "picturefiles/formats/PictureRouting.h"
#include "picturefiles/decoder/ReadPicture.h"
#include "program/ProgramContext.h"
#include "picturefiles/decodes/PictureLoader.h"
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
using testing::addLE32;
using testing::Bytes;
using testing::PictureTempDir;
using testing::writeFile;

using Masks = std::array<uint32_t, 4>;   // red, green, blue, alpha
using Rows = std::vector<std::vector<uint32_t>>;   // pixel values or palette indices, top row first
using Bgr = std::array<uint8_t, 3>;
using Colours = std::vector<std::vector<Bgr>>;   // top row first

// How a bitmap is stored. The masks are written after a 40- or 64-byte
// header when the compression is 3 (bit fields), and into the longer
// headers whatever it is (as many as fit: red, green and blue in 52 bytes,
// alpha too from 56 on); the palette right after the header (3 bytes an
// entry in a 12-byte OS/2 core header). The pixel offset is the palette's
// end unless offBits says otherwise.
struct Layout {
    Layout(uint32_t headerSize, int bitsPerPixel, uint32_t compressionCode = 0, Masks channelMasks = {}, bool linesTopDown = false)
        : header(headerSize), bits(bitsPerPixel), compression(compressionCode), masks(channelMasks), topDown(linesTopDown)
    {
    }
    uint32_t header;
    int bits;
    uint32_t compression;
    Masks masks;
    bool topDown;
    Bytes palette;
    int64_t offBits = -1;
};

// rows packed by l.bits (16 and 32 bits little-endian; indices from the
// high bits of a byte), each line padded to a whole word.
Bytes bmpOf(const Layout& l, const Rows& rows)
{
    const uint32_t w = uint32_t(rows[0].size()), h = uint32_t(rows.size());
    const uint32_t stride = (w * uint32_t(l.bits) + 31) / 32 * 4;
    const bool masksAfter = l.compression == 3 && (l.header == 40 || l.header == 64);
    const uint32_t headerEnd = 14 + l.header + (masksAfter ? 12 : 0) + uint32_t(l.palette.size());
    const uint32_t offBits = l.offBits >= 0 ? uint32_t(l.offBits) : headerEnd;
    Bytes b = {'B', 'M'};
    addLE32(b, std::max(offBits, headerEnd) + stride * h);
    addLE32(b, 0);
    addLE32(b, offBits);
    addLE32(b, l.header);
    if (l.header == 12) {
        for (uint32_t v : {w, h, 1u, uint32_t(l.bits)}) addLE16(b, v);
    } else {
        addLE32(b, w);
        addLE32(b, l.topDown ? uint32_t(-int32_t(h)) : h);
        addLE16(b, 1);
        addLE16(b, uint32_t(l.bits));
        for (uint32_t v : {l.compression, stride * h, 2835u, 2835u, 0u, 0u}) addLE32(b, v);
        if (l.header >= 52) {
            for (uint32_t m : l.masks) addLE32(b, m);
            addLE32(b, 0x73524742);   // 'sRGB'
        }
        b.resize(14 + l.header, 0);
        if (masksAfter)
            for (int i = 0; i < 3; ++i) addLE32(b, l.masks[size_t(i)]);
    }
    b.insert(b.end(), l.palette.begin(), l.palette.end());
    b.resize(std::max(offBits, headerEnd), 0);
    for (uint32_t i = 0; i < h; ++i) {
        const std::vector<uint32_t>& row = rows[l.topDown ? i : h - 1 - i];
        Bytes line;
        if (l.bits >= 16) {
            for (uint32_t v : row) l.bits == 16 ? addLE16(line, v) : addLE32(line, v);
        } else {
            line.assign(stride, 0);
            for (uint32_t x = 0; x < w; ++x) {
                const uint32_t bit = x * uint32_t(l.bits);
                line[bit / 8] |= uint8_t(row[x] << (8 - l.bits - bit % 8));
            }
        }
        line.resize(stride, 0);
        b.insert(b.end(), line.begin(), line.end());
    }
    return b;
}

// The colours a file shows on every road that reads it, or nothing when
// one of them refuses it (each road must then refuse it, with the usual
// message for File > Open).
std::optional<Colours> shownBy(const PictureTempDir& dir, const Bytes& file)
{
    std::optional<Colours> shown;
    bool refused = false;
    auto take = [&](const DibRecord* pic, const std::string& road) {
        if (!pic) {
            refused = true;
            EXPECT_FALSE(shown) << road << " refused what another road read";
            return;
        }
        EXPECT_FALSE(refused) << road << " read what another road refused";
        Colours c(size_t(pic->height), std::vector<Bgr>(size_t(pic->width)));
        for (int y = 0; y < pic->height; ++y)
            for (int x = 0; x < pic->width; ++x) {
                const uint8_t* p = pic->row(y) + 4 * x;
                c[size_t(y)][size_t(x)] = {p[0], p[1], p[2]};
                EXPECT_EQ(p[3], 0) << road;
            }
        if (shown) {
            EXPECT_EQ(c, *shown) << road << " shows other colours";
        }
        shown = c;
    };
    for (const char* ext : {"bmp", "dib"}) {
        const std::string path = dir.path(std::string("read.") + ext);
        writeFile(path, file);
        const DecodedPicture opened = decodedPicture(path, ext);
        if (!opened.ok) {
            EXPECT_EQ(opened.errorText, kLoadErrorText);
        }
        take(opened.ok ? &opened.picture : nullptr, std::string("File > Open as ") + ext);
    }
    const DecodedPicture routed =
        decodedPicture(dir.path("read.bmp"), "bmp", mBitmap::readRoute("bmp"));
    take(routed.ok ? &routed.picture : nullptr, "the routing table");
    return refused ? std::nullopt : shown;
}

// A 5-bit channel's values (0, 1, 16, 31) show as 0, 8, 132 and 255 (its
// bits repeated: 10000 -> 100001 00), a 6-bit one's (1, 32, 63) as 4, 130
// and 255, whichever header and layout carries them.
TEST(BmpReading, FiveAndSixBitChannelsReachTheirFullRange)
{
    ScopedContext context;
    PictureTempDir dir;
    const Bgr white = {255, 255, 255}, black = {0, 0, 0};
    // 5-5-5: white, black, 16 in each channel; one in each; red, green, blue.
    const Rows rows555 = {{0x7FFF, 0x0000, 0x4210, 0x0421}, {0x7C00, 0x03E0, 0x001F, 0x7FFF}};
    const Colours shown555 = {{white, black, {132, 132, 132}, {8, 8, 8}}, {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, white}};
    // 5-6-5: the same, green in six bits.
    const Rows rows565 = {{0xFFFF, 0x0000, 0x8410, 0x0821}, {0xF800, 0x07E0, 0x001F, 0xFFFF}};
    const Colours shown565 = {{white, black, {132, 130, 132}, {8, 4, 8}}, {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, white}};
    const Masks m555 = {0x7C00, 0x03E0, 0x001F, 0}, m565 = {0xF800, 0x07E0, 0x001F, 0};
    struct Case {
        const char* what;
        Layout layout;
        bool sixBits;
    };
    const Case cases[] = {
        {"plain 16 bits, OS/2 core header", {12, 16, 0}, false},
        {"plain 16 bits, plain header", {40, 16, 0}, false},
        {"plain 16 bits, OS/2 2.x header", {64, 16, 0}, false},
        {"plain 16 bits, version 4 (its masks unused)", {108, 16, 0, m565}, false},
        {"plain 16 bits, version 5", {124, 16, 0}, false},
        {"plain 16 bits, top-down", {40, 16, 0, {}, true}, false},
        {"5-5-5 masks after a plain header", {40, 16, 3, m555}, false},
        {"5-5-5 masks with alpha, version 5", {124, 16, 3, {0x7C00, 0x03E0, 0x001F, 0x8000}}, false},
        {"bit fields with empty masks", {40, 16, 3}, false},
        {"5-6-5 masks after a plain header", {40, 16, 3, m565}, true},
        {"5-6-5 masks after an OS/2 2.x header", {64, 16, 3, m565}, true},
        {"5-6-5 masks, version 4", {108, 16, 3, m565}, true},
        {"5-6-5 masks, version 5, top-down", {124, 16, 3, m565, true}, true},
        {"5-6-5 masks in a 52-byte header", {52, 16, 3, m565}, true},
        {"5-6-5 masks in a 52-byte header, top-down", {52, 16, 3, m565, true}, true},
        {"5-5-5 masks with alpha in a 56-byte header", {56, 16, 3, {0x7C00, 0x03E0, 0x001F, 0x8000}}, false},
        {"5-6-5 masks in a 56-byte header, top-down", {56, 16, 3, m565, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto shown = shownBy(dir, bmpOf(c.layout, c.sixBits ? rows565 : rows555));
        ASSERT_TRUE(shown);
        EXPECT_EQ(*shown, c.sixBits ? shown565 : shown555);
    }
}

// Channels narrower than 5 bits or wider than 8: each mask's largest value
// is 255, a narrow channel's bits are repeated (3 bits: 100 -> 10010010),
// a wide one keeps its top 8 bits (10 bits: 512 -> 128, 3 -> 0). Three
// empty masks stand for the plain layout of the depth.
TEST(BmpReading, ChannelsOfAnyWidthAreScaledToTheirFullRange)
{
    ScopedContext context;
    PictureTempDir dir;
    const Bgr white = {255, 255, 255};
    struct Case {
        const char* what;
        Layout layout;
        std::vector<uint32_t> pixels;
        std::vector<Bgr> shown;
    };
    const Case cases[] = {
        {"10-10-10-2, version 5",
         {124, 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}},
         {0xFFFFFFFF, 0x20080200, 0x000001FF, 0x00300C03},
         {white, {128, 128, 128}, {127, 0, 0}, {0, 0, 0}}},
        {"11-11-10, plain header",
         {40, 32, 3, {0xFFE00000, 0x001FFC00, 0x000003FF}},
         {0xFFFFFFFF, 0x80000000, 0x001FFC00, 0x00000200},
         {white, {0, 0, 128}, {0, 255, 0}, {128, 0, 0}}},
        {"7-7-7, plain header",
         {40, 32, 3, {0x007F0000, 0x00007F00, 0x0000007F}},
         {0x007F7F7F, 0x00400000, 0x00000001, 0xFF000000},
         {white, {0, 0, 129}, {2, 0, 0}, {0, 0, 0}}},
        {"4-4-4-4, version 4",
         {108, 16, 3, {0x0F00, 0x00F0, 0x000F, 0xF000}},
         {0xFFFF, 0x0800, 0x0021, 0xF000},
         {white, {0, 0, 136}, {17, 34, 0}, {0, 0, 0}}},
        {"2-3-3, plain header",
         {40, 16, 3, {0x00C0, 0x0038, 0x0007}},
         {0x00FF, 0x0040, 0x0024, 0xFF00},
         {white, {0, 0, 85}, {146, 146, 0}, {0, 0, 0}}},
        {"8-8-8 from empty masks, version 5",
         {124, 32, 3},
         {0x00FFFFFF, 0x00804020, 0x000000FF, 0xFF000000},
         {white, {32, 64, 128}, {255, 0, 0}, {0, 0, 0}}},
        {"8-8-8, 52-byte header",
         {52, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF}},
         {0x00FFFFFF, 0x00804020, 0x000000FF, 0xFF000000},
         {white, {32, 64, 128}, {255, 0, 0}, {0, 0, 0}}},
        {"10-10-10-2, 56-byte header, top-down",
         {56, 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}, true},
         {0xFFFFFFFF, 0x20080200, 0x000001FF, 0x00300C03},
         {white, {128, 128, 128}, {127, 0, 0}, {0, 0, 0}}},
        {"1-1-1, OS/2 2.x header",
         {64, 16, 3, {0x0004, 0x0002, 0x0001}},
         {0x0007, 0x0004, 0x0003, 0xFFF8},
         {white, {0, 0, 255}, {255, 255, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto shown = shownBy(dir, bmpOf(c.layout, {c.pixels, c.pixels}));
        ASSERT_TRUE(shown);
        EXPECT_EQ(*shown, (Colours{c.shown, c.shown}));
    }
}

// Masks no channel can be scaled from are refused, never shown black or
// in made-up colours.
TEST(BmpReading, MasksThatCannotBeScaledAreRefused)
{
    ScopedContext context;
    PictureTempDir dir;
    struct Case {
        const char* what;
        int bits;
        uint32_t header;
        Masks masks;
    };
    const Case cases[] = {
        {"no bits for blue", 16, 40, {0xF800, 0x07E0, 0, 0}},
        {"red with a gap", 16, 40, {0xE800, 0x07E0, 0x001F, 0}},
        {"green over red", 16, 108, {0xF800, 0x0FE0, 0x001F, 0}},
        {"blue the same as red", 32, 40, {0x000000FF, 0x0000FF00, 0x000000FF, 0}},
        {"red above the 16 bits of a pixel", 16, 124, {0x001F0000, 0x07E0, 0x001F, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(shownBy(dir, bmpOf({c.header, c.bits, 3, c.masks}, {{0x1234, 0xFFFF}, {0x5678, 0}})));
    }
}

// An OS/2 core header carries no colour count: the palette is what lies
// between the header and the pixel offset, which may be fewer colours than
// the depth allows; an index past it shows black. An offset inside the
// header means a full palette right after it.
TEST(BmpReading, OsTwoPalettesMayBeShorterThanTheirDepthAllows)
{
    ScopedContext context;
    PictureTempDir dir;
    auto colour = [](uint32_t i) { return Bgr{uint8_t(10 * i), uint8_t(250 - 10 * i), uint8_t(7 + 3 * i)}; };
    auto paletteOf = [&](uint32_t n) {
        Bytes p;
        for (uint32_t i = 0; i < n; ++i) {
            const Bgr c = colour(i);
            p.insert(p.end(), c.begin(), c.end());
        }
        return p;
    };
    struct Case {
        const char* what;
        int bits;
        uint32_t entries;
        int64_t offBits;
        Rows rows;
    };
    const Case cases[] = {
        {"8 bits, 16 colours", 8, 16, -1, {{0, 15, 7, 3, 9}, {1, 2, 14, 15, 0}}},
        {"8 bits, 3 colours, an index past them", 8, 3, -1, {{0, 1, 2, 200, 1}, {2, 1, 0, 3, 0}}},
        {"4 bits, 5 colours", 4, 5, -1, {{0, 4, 3, 2, 1}, {4, 4, 0, 1, 2}}},
        {"4 bits, 16 colours", 4, 16, -1, {{15, 0, 8, 7, 1}, {3, 12, 0, 1, 2}}},
        {"1 bit, 2 colours", 1, 2, -1, {{1, 0, 1, 1, 0}, {0, 0, 1, 0, 1}}},
        {"8 bits, 256 colours, offset inside the header", 8, 256, 0, {{0, 255, 128, 3, 9}, {1, 2, 14, 15, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layout l(12, c.bits);
        l.palette = paletteOf(c.entries);
        l.offBits = c.offBits;
        const Bytes file = bmpOf(l, c.rows);
        Colours want;
        for (const auto& row : c.rows) {
            want.emplace_back();
            for (uint32_t i : row) want.back().push_back(i < c.entries ? colour(i) : Bgr{0, 0, 0});
        }
        const auto shown = shownBy(dir, file);
        ASSERT_TRUE(shown);
        EXPECT_EQ(*shown, want);
        // One byte short of its last line, the file is refused.
        EXPECT_FALSE(shownBy(dir, Bytes(file.begin(), file.end() - 1)));
    }
}

// A run-length bitmap of w x h pixels over a grey palette (8 bits: entry i
// is grey i; 4 bits: grey 17 i), its lines coded by codes.
Bytes rleBmp(int bits, int w, int h, const Bytes& codes)
{
    const uint32_t colours = bits == 4 ? 16 : 256;
    const uint32_t offBits = 14 + 40 + 4 * colours;
    Bytes b(offBits, 0);
    b[0] = 'B';
    b[1] = 'M';
    putLE32(&b[2], offBits + uint32_t(codes.size()));
    putLE32(&b[10], offBits);
    putLE32(&b[14], 40);
    putLE32(&b[18], uint32_t(w));
    putLE32(&b[22], uint32_t(h));
    putLE16(&b[26], 1);
    putLE16(&b[28], uint16_t(bits));
    putLE32(&b[30], bits == 4 ? 2 : 1);   // run-length, 4 or 8 bits
    putLE32(&b[34], uint32_t(codes.size()));
    putLE32(&b[46], colours);
    for (uint32_t i = 0; i < colours; ++i) {
        const uint8_t g = uint8_t(bits == 4 ? 17 * i : i);
        std::fill_n(&b[54 + 4 * i], 3, g);
    }
    b.insert(b.end(), codes.begin(), codes.end());
    return b;
}

// Codes over a 6 x 3 picture (the bottom line first): a run (count,
// value), or an escape 0 then 0 (end of line), 1 (end of picture), 2 (a
// jump right and up by the next two bytes) or a literal count, its values
// padded to a whole word. A run or literal that passes its line's end, or
// a jump outside the picture, is refused; the reader would draw the rest
// out of place. Sound files open with the pixels their codes give (those
// they skip take colour 0).
TEST(BmpReading, RunLengthCodesMustStayInsideTheirLineAndThePicture)
{
    ScopedContext context;
    PictureTempDir dir;
    struct Case {
        const char* what;
        int bits;
        Bytes codes;
        std::vector<std::vector<uint8_t>> greys;   // top line first; empty: refused
    };
    const Case cases[] = {
        {"8 bits: runs and literals fill every line", 8,
         {2, 9, 0, 4, 1, 2, 3, 4, 0, 0, 6, 5, 0, 0, 0, 3, 7, 8, 9, 0, 3, 6, 0, 0, 0, 1},
         {{7, 8, 9, 6, 6, 6}, {5, 5, 5, 5, 5, 5}, {9, 9, 1, 2, 3, 4}}},
        {"8 bits: an end of picture before the last line", 8, {6, 9, 0, 0, 3, 8, 0, 1},
         {{0, 0, 0, 0, 0, 0}, {8, 8, 8, 0, 0, 0}, {9, 9, 9, 9, 9, 9}}},
        {"8 bits: jumps over pixels and to a line's end", 8, {2, 9, 0, 2, 3, 1, 1, 7, 0, 0, 0, 2, 6, 0, 0, 1},
         {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 7}, {9, 9, 0, 0, 0, 0}}},
        {"4 bits: runs and literals fill every line", 4,
         {6, 0x12, 0, 0, 0, 6, 0x34, 0x56, 0x78, 0, 0, 0, 2, 0xFF, 0, 3, 0x12, 0x30, 1, 0xA0, 0, 1},
         {{255, 255, 17, 34, 51, 170}, {51, 68, 85, 102, 119, 136}, {17, 34, 17, 34, 17, 34}}},
        {"8 bits: a run past its line's end", 8, {7, 9, 0, 1}, {}},
        {"8 bits: a run past its line's end after others", 8, {4, 9, 3, 8, 0, 1}, {}},
        {"8 bits: a run past the last line's end", 8, {6, 1, 0, 0, 6, 2, 0, 0, 6, 3, 1, 4, 0, 1}, {}},
        {"8 bits: a literal past its line's end", 8, {2, 9, 0, 5, 1, 2, 3, 4, 5, 0, 0, 1}, {}},
        {"8 bits: a jump past its line's end", 8, {3, 9, 0, 2, 4, 0, 0, 1}, {}},
        {"8 bits: a jump past the last line", 8, {0, 2, 0, 3, 0, 1}, {}},
        {"8 bits: a run after a jump to a line's end", 8, {0, 2, 6, 1, 1, 9, 0, 1}, {}},
        {"4 bits: a run past its line's end", 4, {7, 0x12, 0, 1}, {}},
        {"4 bits: a literal past its line's end", 4, {2, 0x11, 0, 5, 0x12, 0x34, 0x50, 0, 0, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto shown = shownBy(dir, rleBmp(c.bits, 6, 3, c.codes));
        EXPECT_EQ(shown.has_value(), !c.greys.empty());
        if (!shown || c.greys.empty()) continue;
        Colours want;
        for (const auto& line : c.greys) {
            want.emplace_back();
            for (uint8_t g : line) want.back().push_back({g, g, g});
        }
        EXPECT_EQ(*shown, want);
    }
}

// Damaged copies of the bitmaps decoded here (cut short, bytes changed,
// mostly in the headers) are refused or open at a sound size, both through
// File > Open and through the loader alone, as the stamps and textures read
// it; never a crash or a read outside the file.
TEST(BmpReading, DamagedBitmapsFailCleanly)
{
    ScopedContext context;
    PictureTempDir dir;
    const Rows pixels = {{0x7FFF, 0x1234, 0x8001, 0x00FF, 0x4210}, {0, 0xFFFF, 0x0F0F, 0x3C3C, 0x7C1F}, {1, 2, 3, 4, 5}};
    Layout os2(12, 8);
    os2.palette = Bytes(3 * 20, 0x5A);
    Layout os2Four(12, 4);
    os2Four.palette = Bytes(3 * 6, 0xA5);
    const Rows indices = {{0, 3, 5, 19, 2}, {4, 1, 0, 2, 3}, {5, 5, 1, 1, 0}};
    const Bytes fixtures[] = {
        bmpOf({124, 16, 3, {0xF800, 0x07E0, 0x001F, 0}}, pixels),
        bmpOf({40, 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}}, pixels),
        bmpOf({52, 16, 3, {0xF800, 0x07E0, 0x001F, 0}, true}, pixels),
        bmpOf({12, 16}, pixels),
        bmpOf(os2, indices),
        bmpOf(os2Four, {{0, 3, 5, 1, 2}, {4, 1, 0, 2, 3}, {5, 5, 1, 1, 0}}),
    };
    const unsigned seed = testing::testSeed(20261211u, true);
    TQ_SEED_TRACE(seed);
    std::mt19937 rng(seed);
    const std::string path = dir.path("damaged.bmp");
    for (const Bytes& good : fixtures) {
        testing::forDamagedCopies(good, rng, 14 + 40 + 16, [&](const Bytes& b) {
            writeFile(path, b);
            const DecodedPicture o = decodedPicture(path, "bmp");
            if (!o.ok) {
                EXPECT_TRUE(damagedFileRefusal(o.errorText)) << o.errorText;
            }
            const std::optional<DibRecord> loaded = loadPlatformPicture(path);
            for (const DibRecord* pic : {o.ok ? &o.picture : nullptr, loaded ? &*loaded : nullptr}) {
                if (!pic) continue;
                EXPECT_GE(pic->width, 1);
                EXPECT_LE(pic->width, kMaxPictureSide);
                EXPECT_EQ(pic->bits.size(), 4u * size_t(pic->width) * size_t(pic->height));
            }
        });
    }
}

} // namespace
} // namespace tq
