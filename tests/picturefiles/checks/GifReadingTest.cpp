// GIFs whose first picture's codes end before its last pixel: the readers
// would fill the missing pixels with a colour of their own, so every road
// that reads a GIF refuses them, while whole pictures (their codes grown to
// 12 bits, a full table kept or cleared, rows interlaced, a picture smaller
// than the screen, an end code missing after the last pixel) open as coded.
#include "DecodeHere.h"
#include "picturefiles/FormatFixtures.h"
#include "picturefiles/PictureFixtures.h"
#include "picturefiles/formats/PictureRouting.h"
#include "picturefiles/formats/SavePicture.h"
#include "picturefiles/decoder/ReadPicture.h"
#include "picturefiles/checks/GifChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace tq {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::PictureTempDir;
using testing::writeFile;

// Colour i of the fixtures' tables: never black, which the readers fill
// missing pixels with.
std::array<uint8_t, 3> tableColour(int i) { return {uint8_t(i), uint8_t(255 - i), 128}; }   // r, g, b

struct BitWriter {
    Bytes bytes;
    size_t bits = 0;
    void put(int code, int width)
    {
        for (int i = 0; i < width; ++i, ++bits) {
            if (bits % 8 == 0) bytes.push_back(0);
            if (code >> i & 1) bytes.back() = uint8_t(bytes.back() | 1 << (bits % 8));
        }
    }
};

// LZW codes of the indices as a GIF encoder writes them: a clear code
// first, codes one bit wider each time the table reaches the next power of
// two, up to 12 bits, and the end code (unless left out). A full table is cleared, or kept
// for the rest of the picture. pixelBits: where the last pixel's code ends.
struct Lzw {
    Bytes bytes;
    size_t pixelBits = 0;
};
Lzw lzwCodes(const Bytes& indices, int codeSize, bool clearWhenFull, bool endCode = true)
{
    const int clear = 1 << codeSize;
    BitWriter out;
    std::unordered_map<int, int> table;   // prefix code << 8 | index -> code
    int width = codeSize + 1, next = clear + 2, prefix = -1;
    out.put(clear, width);
    for (const uint8_t c : indices) {
        if (prefix < 0) {
            prefix = c;
            continue;
        }
        if (const auto it = table.find(prefix << 8 | c); it != table.end()) {
            prefix = it->second;
            continue;
        }
        out.put(prefix, width);
        if (next < 4096) {
            table[prefix << 8 | c] = next++;
            // The reader adds its entry one code later, so it widens when
            // the encoder's table is one past the power of two.
            if (next > (1 << width) && width < 12) ++width;
        } else if (clearWhenFull) {
            out.put(clear, width);
            table.clear();
            next = clear + 2;
            width = codeSize + 1;
        }
        prefix = c;
    }
    if (prefix >= 0) out.put(prefix, width);
    const size_t pixelBits = out.bits;
    // Reading the last code, the reader adds its entry and may widen.
    if (prefix >= 0 && next == (1 << width) && width < 12) ++width;
    if (endCode) out.put(clear + 1, width);
    return {out.bytes, pixelBits};
}

struct Frame {
    int left = 0, top = 0, w = 0, h = 0;
    bool interlaced = false;
};

// A GIF of a global table of 2^codeSize colours (256 for wider codes) and
// one picture whose data is `data` in blocks of blockSize bytes.
Bytes gifFile(int screenW, int screenH, const Frame& f, int codeSize, const Bytes& data, size_t blockSize = 255)
{
    const int tableBits = std::min(codeSize, 8);
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    testing::addLE16(b, uint32_t(screenW));
    testing::addLE16(b, uint32_t(screenH));
    b.insert(b.end(), {uint8_t(0x80 | (tableBits - 1)), 0, 0});
    for (int i = 0; i < 1 << tableBits; ++i) {
        const auto c = tableColour(i);
        b.insert(b.end(), c.begin(), c.end());
    }
    b.push_back(0x2C);
    for (int v : {f.left, f.top, f.w, f.h}) testing::addLE16(b, uint32_t(v));
    b.push_back(f.interlaced ? 0x40 : 0);
    b.push_back(uint8_t(codeSize));
    for (size_t at = 0; at < data.size(); at += blockSize) {
        const size_t n = std::min(blockSize, data.size() - at);
        b.push_back(uint8_t(n));
        b.insert(b.end(), data.begin() + long(at), data.begin() + long(at + n));
    }
    b.insert(b.end(), {0x00, 0x3B});
    return b;
}

// The rows of a picture h high in the order an interlaced GIF stores them.
std::vector<int> storedRows(int h, bool interlaced)
{
    std::vector<int> rows;
    if (!interlaced) {
        for (int y = 0; y < h; ++y) rows.push_back(y);
        return rows;
    }
    for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = first; y < h; y += step) rows.push_back(y);
    return rows;
}

// The roads a GIF is read by: the platform's reader by content, under its
// own extension and another, and giflib's reader of the optimised save.
struct Road {
    const char* what;
    std::string ext;
    mBitmap::ReadRoute route;
};
std::vector<Road> gifRoads()
{
    mBitmap::ReadRoute giflib;
    giflib.reader = mBitmap::Reader::Gif;
    return {{"by content", "gif", {}}, {"by content as bmp", "bmp", {}}, {"giflib", "gif", giflib}};
}
DecodedPicture readBy(const Road& road, const std::string& path)
{
    return road.route.reader == mBitmap::Reader::None ? decodedPicture(path, road.ext)
                                                      : decodedPicture(path, road.ext, road.route);
}

// Whether the picture shows, inside the frame, the table's colours of the
// indices (given in stored order).
bool showsIndices(const DibRecord& pic, const Frame& f, const Bytes& indices)
{
    const std::vector<int> rows = storedRows(f.h, f.interlaced);
    for (int r = 0; r < f.h; ++r)
        for (int x = 0; x < f.w; ++x) {
            const auto c = tableColour(indices[size_t(r * f.w + x)]);
            const uint8_t* p = pic.row(f.top + rows[size_t(r)]) + 4 * (f.left + x);
            if (p[0] != c[2] || p[1] != c[1] || p[2] != c[0]) return false;
        }
    return true;
}

TEST(GifReading, PicturesWhoseCodesGiveTooFewPixelsAreRefusedOnEveryRoad)
{
    PictureTempDir dir;
    const Frame whole2x2{0, 0, 2, 2};
    const Frame inner{1, 1, 2, 2};   // on a 4 x 3 screen
    // A code past the table: after a clear code only a colour may come.
    BitWriter pastTable;
    for (int code : {4, 7, 0, 1, 2, 3, 5}) pastTable.put(code, 3);
    // One past the table between pixels, the four pixels there without it:
    // the codes after it are no reason to take it (giflib's road, which
    // reads only the program's own files, reads on past it its own way).
    BitWriter pastTableBetween;
    for (int code : {4, 1, 7, 2, 3, 0, 5}) pastTableBetween.put(code, 3);
    struct Case {
        const char* what;
        int screenW, screenH;
        Frame frame;
        Bytes data;
        bool opens;
        size_t blockSize = 255;
        bool giflibToo = true;
    };
    const Case cases[] = {
        {"no codes", 2, 2, whole2x2, {}, false},
        {"no pixels", 2, 2, whole2x2, lzwCodes({}, 2, true).bytes, false},
        {"one pixel of four", 2, 2, whole2x2, lzwCodes({1}, 2, true).bytes, false},
        {"three pixels of four", 2, 2, whole2x2, lzwCodes({1, 2, 3}, 2, true).bytes, false},
        {"four pixels", 2, 2, whole2x2, lzwCodes({1, 2, 3, 0}, 2, true).bytes, true},
        {"four pixels, no end code", 2, 2, whole2x2, lzwCodes({1, 2, 3, 0}, 2, true, false).bytes, true},
        {"six pixels for four", 2, 2, whole2x2, lzwCodes({1, 2, 3, 0, 2, 2}, 2, true).bytes, true},
        {"a code past the table", 2, 2, whole2x2, pastTable.bytes, false},
        {"a code past the table between pixels", 2, 2, whole2x2, pastTableBetween.bytes, false, 255, false},
        {"the same, a byte a block", 2, 2, whole2x2, pastTableBetween.bytes, false, 1, false},
        // Only the picture's own pixels count, not the screen's twelve.
        {"a picture smaller than the screen, whole", 4, 3, inner, lzwCodes({1, 2, 3, 0}, 2, true).bytes, true},
        {"a picture smaller than the screen, short", 4, 3, inner, lzwCodes({1, 2, 3}, 2, true).bytes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = gifFile(c.screenW, c.screenH, c.frame, 2, c.data, c.blockSize);
        EXPECT_EQ(gifStructureSound(file), c.opens);
        const std::string path = dir.path("p.gif");
        writeFile(path, file);
        for (const Road& road : gifRoads()) {
            if (!c.giflibToo && road.route.reader != mBitmap::Reader::None) continue;
            SCOPED_TRACE(road.what);
            const DecodedPicture o = readBy(road, path);
            ASSERT_EQ(o.ok, c.opens);
            if (!o.ok) {
                EXPECT_EQ(o.errorText, kLoadErrorText);
                continue;
            }
            EXPECT_EQ(o.picture.width, c.screenW);
            EXPECT_TRUE(showsIndices(o.picture, c.frame, {1, 2, 3, 0}));
        }
    }
}

// Pictures coded as an encoder codes them, cut anywhere in their data and
// closed properly: a cut before the end of the last pixel's code is
// refused, one after it (the end code cut) opens as the whole picture. So
// does the whole data in blocks of one byte, every code across a border.
TEST(GifReading, CutCodesOpenOnlyWhenTheLastPixelIsIn)
{
    PictureTempDir dir;
    std::mt19937 random(20270105u);
    const auto noise = [&](size_t n, int colours) {
        Bytes v(n);
        for (uint8_t& i : v) i = uint8_t(random() % unsigned(colours));
        return v;
    };
    struct Case {
        const char* what;
        Frame frame;
        int codeSize;
        Bytes indices;   // in stored order
        bool clearWhenFull;
    };
    // 5120 pixels of noise need more than the 4096 codes a table holds.
    const Case cases[] = {
        {"a full table kept", {0, 0, 80, 64}, 8, noise(80 * 64, 256), false},
        {"a full table cleared", {0, 0, 80, 64}, 8, noise(80 * 64, 256), true},
        {"interlaced, 8 colours", {0, 0, 37, 21, true}, 3, noise(37 * 21, 8), true},
        {"one colour: long strings, a code that is its own entry", {0, 0, 50, 40}, 2, Bytes(50 * 40, 3), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Lzw lzw = lzwCodes(c.indices, c.codeSize, c.clearWhenFull);
        const size_t n = lzw.bytes.size(), need = (lzw.pixelBits + 7) / 8;
        const std::string path = dir.path("p.gif");
        for (const size_t blockSize : {size_t(255), size_t(1)}) {
            std::vector<size_t> cuts = {0, 1, n / 4, n / 2, need - 1, need, n};
            if (blockSize == 1) cuts = {need - 1, n};
            for (const size_t cut : cuts) {
                SCOPED_TRACE("blocks of " + std::to_string(blockSize) + ", " + std::to_string(cut) + " of " +
                             std::to_string(n) + " bytes");
                const Bytes file = gifFile(c.frame.w, c.frame.h, c.frame, c.codeSize,
                                           Bytes(lzw.bytes.begin(), lzw.bytes.begin() + long(cut)), blockSize);
                const bool whole = cut >= need;
                EXPECT_EQ(gifStructureSound(file), whole);
                writeFile(path, file);
                for (const Road& road : gifRoads()) {
                    SCOPED_TRACE(road.what);
                    const DecodedPicture o = readBy(road, path);
                    ASSERT_EQ(o.ok, whole);
                    if (whole) {
                        EXPECT_TRUE(showsIndices(o.picture, c.frame, c.indices));
                    }
                }
            }
        }
    }
}

// A picture's data may give pixels past its last one, which the platform's
// reader decodes and draws nowhere: up to as many again as the picture
// has, or a full table's string past a small one. Past that the file is
// refused before the reader spends its time on codes that draw nothing
// (giflib's road, which reads only the program's own files, skips them
// unread).
TEST(GifReading, CodesFarPastThePictureAreRefused)
{
    PictureTempDir dir;
    std::mt19937 random(20270612u);
    Bytes noise(80 * 64);
    for (uint8_t& i : noise) i = uint8_t(random() % 4);
    const auto followedBy = [](Bytes indices, size_t past) {
        indices.resize(indices.size() + past, 2);
        return indices;
    };
    // Two pixels on a 4 x 3 screen, and 80 x 64 on a larger one: neither
    // fills its screen, so the platform's reader decodes them itself.
    const Frame small{1, 1, 2, 1}, large{1, 1, 80, 64};
    const struct {
        const char* what;
        Frame frame;
        Bytes indices;   // the picture's, then those past it
        bool opens;
    } cases[] = {
        {"a full table's string past two pixels", small, followedBy({1, 3}, 4096), true},
        {"one more", small, followedBy({1, 3}, 4097), false},
        {"a million past two pixels", small, followedBy({1, 3}, 1'000'000), false},
        {"as many again past a picture", large, followedBy(noise, noise.size()), true},
        {"one more", large, followedBy(noise, noise.size() + 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = gifFile(c.frame.left + c.frame.w + 1, c.frame.top + c.frame.h + 1, c.frame, 2,
                                   lzwCodes(c.indices, 2, true).bytes);
        EXPECT_EQ(gifStructureSound(file), c.opens);
        const std::string path = dir.path("p.gif");
        writeFile(path, file);
        for (const Road& road : gifRoads()) {
            if (road.route.reader != mBitmap::Reader::None) continue;
            SCOPED_TRACE(road.what);
            const DecodedPicture o = readBy(road, path);
            ASSERT_EQ(o.ok, c.opens) << o.errorText;
            if (o.ok) {
                EXPECT_TRUE(showsIndices(o.picture, c.frame, c.indices));
            } else {
                EXPECT_EQ(o.errorText, kLoadErrorText);
            }
        }
    }
}

// Codes that start wider than 256 colours need (a minimum code size of 9
// to 11, first codes of 10 to 12 bits) are sound: the platform's reader
// shows such pictures as coded, whole and cut as any other. giflib, which
// reads back only the GIFs the program writes, refuses them. What no reader
// takes is refused on every road: codes starting at 13 bits, and a colour
// past 255, which a pixel's byte cannot hold.
TEST(GifReading, CodesStartingUpTo12BitsWideOpenOnThePlatformsRoads)
{
    PictureTempDir dir;
    std::mt19937 random(20270611u);
    Bytes noise(80 * 64);
    for (uint8_t& i : noise) i = uint8_t(random());
    std::vector<Road> platformRoads;
    for (const Road& road : gifRoads())
        if (road.route.reader == mBitmap::Reader::None) platformRoads.push_back(road);
    const std::string path = dir.path("wide.gif");
    for (const int codeSize : {9, 10, 11}) {
        SCOPED_TRACE("code size " + std::to_string(codeSize));
        struct Case {
            const char* what;
            Frame frame;
            Bytes indices;
            bool clearWhenFull;
        };
        const Case cases[] = {
            {"2 x 2", {0, 0, 2, 2}, {1, 2, 3, 0}, true},
            {"a full table kept", {0, 0, 80, 64}, noise, false},
            {"a full table cleared", {0, 0, 80, 64}, noise, true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const Lzw lzw = lzwCodes(c.indices, codeSize, c.clearWhenFull);
            const size_t need = (lzw.pixelBits + 7) / 8;
            for (const size_t cut : {lzw.bytes.size(), need, need - 1}) {
                SCOPED_TRACE(std::to_string(cut) + " of " + std::to_string(lzw.bytes.size()) + " bytes");
                const Bytes file = gifFile(c.frame.w, c.frame.h, c.frame, codeSize,
                                           Bytes(lzw.bytes.begin(), lzw.bytes.begin() + long(cut)));
                const bool whole = cut >= need;
                EXPECT_EQ(gifStructureSound(file), whole);
                writeFile(path, file);
                for (const Road& road : platformRoads) {
                    SCOPED_TRACE(road.what);
                    const DecodedPicture o = readBy(road, path);
                    ASSERT_EQ(o.ok, whole);
                    if (whole) {
                        EXPECT_TRUE(showsIndices(o.picture, c.frame, c.indices));
                    }
                }
            }
        }
    }

    // Clear code, colours, end code, each as wide as the code size asks.
    const auto coded = [](int codeSize, std::initializer_list<int> colours) {
        BitWriter out;
        const int clear = 1 << codeSize;
        out.put(clear, codeSize + 1);
        for (const int c : colours) out.put(c, codeSize + 1);
        out.put(clear + 1, codeSize + 1);
        return gifFile(2, 2, {0, 0, 2, 2}, codeSize, out.bytes);
    };
    ASSERT_TRUE(gifStructureSound(coded(9, {1, 2, 3, 255})));
    struct Refused {
        const char* what;
        Bytes file;
    };
    const Refused refused[] = {
        {"codes starting at 13 bits", coded(12, {1, 2, 3, 0})},
        {"colour 256", coded(9, {1, 256, 3, 0})},
        {"colour 300, codes starting at 12 bits", coded(11, {1, 2, 300, 0})},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(gifStructureSound(r.file));
        writeFile(path, r.file);
        for (const Road& road : gifRoads()) {
            SCOPED_TRACE(road.what);
            const DecodedPicture o = readBy(road, path);
            EXPECT_FALSE(o.ok);
            EXPECT_EQ(o.errorText, kLoadErrorText);
        }
    }
}

// Codes of 1 bit of colour start 2 bits wide with the table already at a
// power of two, and readers widen them at different codes: the first two
// codes after a clear they read alike, in 2 bits, and the pictures whose
// codes need no more open on the platform's roads as coded (one pixel; a
// clear before every pixel; a second code that makes an entry, the last
// pixel). A picture with a code after that entry is refused, whatever the
// code (the platform's reader alone would read it in 3 bits). giflib, which
// reads back only the program's own GIFs, widens after the first code.
TEST(GifReading, CodesOfOneBitOpenWhileTheyNeedNoWidening)
{
    PictureTempDir dir;
    std::vector<Road> platformRoads;
    for (const Road& road : gifRoads())
        if (road.route.reader == mBitmap::Reader::None) platformRoads.push_back(road);
    constexpr int kClear = 2, kEnd = 3;
    struct Code {
        int code, width;
    };
    const auto coded = [](const std::vector<Code>& codes) {
        BitWriter out;
        for (const Code& c : codes) out.put(c.code, c.width);
        return out.bytes;
    };
    Bytes checker(64);   // 8 x 8, a clear before every pixel
    std::vector<Code> clears;
    for (size_t i = 0; i < checker.size(); ++i) {
        checker[i] = uint8_t((i + i / 8) % 2);
        clears.insert(clears.end(), {{kClear, 2}, {checker[i], 2}});
    }
    clears.push_back({kEnd, 2});
    struct Case {
        const char* what;
        Frame frame;
        Bytes data;
        Bytes indices;   // shown when it opens
        bool opens;
    };
    const Case cases[] = {
        {"1 x 1", {0, 0, 1, 1}, coded({{kClear, 2}, {1, 2}, {kEnd, 2}}), {1}, true},
        {"8 x 8, a clear before every pixel", {0, 0, 8, 8}, coded(clears), checker, true},
        {"2 x 1, the second code makes an entry", {0, 0, 2, 1}, coded({{kClear, 2}, {1, 2}, {0, 2}, {kEnd, 3}}),
         {1, 0}, true},
        // Entry 4 is (1, 0): the platform's reader shows 1, 0, 1, 0.
        {"4 x 1, a code after the entry", {0, 0, 4, 1}, coded({{kClear, 2}, {1, 2}, {0, 2}, {4, 3}, {kEnd, 3}}), {},
         false},
        {"2 x 2, a clear after the entry", {0, 0, 2, 2},
         coded({{kClear, 2}, {1, 2}, {0, 2}, {kClear, 3}, {1, 2}, {1, 2}, {kEnd, 3}}), {}, false},
    };
    const std::string path = dir.path("one-bit.gif");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = gifFile(c.frame.w, c.frame.h, c.frame, 1, c.data);
        EXPECT_EQ(gifStructureSound(file), c.opens);
        writeFile(path, file);
        for (const Road& road : platformRoads) {
            SCOPED_TRACE(road.what);
            const DecodedPicture o = readBy(road, path);
            ASSERT_EQ(o.ok, c.opens);
            if (o.ok) {
                EXPECT_TRUE(showsIndices(o.picture, c.frame, c.indices));
            } else {
                EXPECT_EQ(o.errorText, kLoadErrorText);
            }
        }
    }
}

// A GIF the program wrote, its data cut after the first block and closed
// properly, shows only its top quarter: refused.
TEST(GifReading, AWrittenGifCutAfterItsFirstBlockIsRefused)
{
    PictureTempDir dir;
    const std::string path = dir.path("w.gif");
    ASSERT_TRUE(mBitmap::SaveImageFile(path, "gif", testing::makePicture(64, 48)));
    Bytes b = testing::readFile(path);
    const size_t table = (b[10] & 0x80) ? size_t(3) << ((b[10] & 7) + 1) : 0;
    const size_t image = 13 + table;
    ASSERT_EQ(b[image], 0x2C) << "no extension before the picture";
    const size_t firstBlock = image + 10 + 1;
    ASSERT_GT(b.size(), firstBlock + 1 + b[firstBlock] + 2) << "more than one block";
    b.resize(firstBlock + 1 + b[firstBlock]);
    b.insert(b.end(), {0x00, 0x3B});
    writeFile(path, b);
    for (const Road& road : gifRoads()) {
        SCOPED_TRACE(road.what);
        EXPECT_FALSE(readBy(road, path).ok);
    }
}

} // namespace
} // namespace tq
