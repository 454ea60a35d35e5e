// Windows bitmaps open with the pictures their files hold, through every
// road that reads one (File > Open under "bmp" and "dib", and the router the
// thumbnails, the preview and the properties read through): run-length
// codes that draw outside their line or the picture are refused.
#include "core/ByteOrder.h"
#include "document/FormatFixtures.h"
#include "document/OpenPicture.h"
#include "document/PictureFixtures.h"
#include "document/PictureRouting.h"
#include "document/ProgramContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tq {
namespace {

using testing::addLE16;
using testing::addLE32;
using testing::Bytes;
using testing::PictureTempDir;
using testing::writeFile;

using Bgr = std::array<uint8_t, 3>;
using Colours = std::vector<std::vector<Bgr>>;   // top row first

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
        const OpenedPicture opened = decodePictureForOpening(path, ext);
        if (!opened.ok) {
            EXPECT_EQ(opened.errorText, kLoadErrorText);
        }
        take(opened.ok ? &opened.picture : nullptr, std::string("File > Open as ") + ext);
    }
    const BitmapHandle routed = mBitmap::LoadImageFile(dir.path("read.bmp"), "bmp");
    take(routed ? &routed->dib : nullptr, "the router");
    return refused ? std::nullopt : shown;
}

// A 5-bit channel's values (0, 1, 16, 31) show as 0, 8, 132 and 255 (its
// bits repeated: 10000 -> 100001 00), a 6-bit one's (1, 32, 63) as 4, 130
// and 255, whichever header and layout carries them.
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

} // namespace
} // namespace tq
