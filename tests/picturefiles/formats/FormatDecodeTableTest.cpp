// A format the program does not know, added as a row with a decode of its
// own and read through the dispatch the decoder reads every picture by:
// the row alone makes its files open, its decode is handed the file and
// the block's maker, and what it answers is what the read answers.
#include "FileBytes.h"
#include "core/PictureMemory.h"
#include "picturefiles/PictureBudget.h"
#include "picturefiles/PictureFixtures.h"
#include "picturefiles/decoder/DecoderProcess.h"
#include "picturefiles/decoder/PictureDecode.h"
#include "picturefiles/formats/PictureFormats.h"
#include "program/ProgramContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace tq {
namespace {

using namespace testing;

// A made-up format: "QZX", its width and height in a byte each, then each
// pixel's blue, green and red, rows top-down. Kept in 24 bits.
OpenedPixels decodeQzx(const FormatDecodeCall& call)
{
    const ByteView b = call.file.bytes();
    if (b.size() < 5 || std::memcmp(b.data(), "QZX", 3) != 0) return refusedPicture();
    const int w = b[3], h = b[4];
    if (w < 1 || h < 1 || b.size() != 5 + 3 * size_t(w) * size_t(h)) return refusedPicture();
    BitsBuffer bits = call.make(w, h);
    bits.writeRows([&](int y, uint8_t* d) {
        for (int x = 0; x < w; ++x) {
            std::memcpy(d + 4 * x, &b[5 + 3 * (size_t(y) * size_t(w) + size_t(x))], 3);
            d[4 * x + 3] = 0;
        }
    });
    return openedPixels(std::move(bits), 24, {});
}

// The same decode for a make that can only be called where an exception
// may not pass (a library's callback): it catches what make throws and
// refuses.
OpenedPixels decodeQzxCatching(const FormatDecodeCall& call)
{
    try {
        return decodeQzx(call);
    } catch (const std::length_error&) {
    } catch (const std::bad_alloc&) {
    }
    return refusedPicture();
}

// The program's rows and the made-up ones; "qzd" is the same format only
// described (it does not open), "qzc" the same read by the decode that
// catches.
std::vector<PictureFormat> rowsWithQzx()
{
    std::vector<PictureFormat> rows(pictureFormats().begin(), pictureFormats().end());
    const mBitmap::ReadRoute own{mBitmap::Reader::Own, -1, 0};
    rows.push_back({.extension = "qzx", .read = own, .uses = kOpens, .decode = decodeQzx});
    rows.push_back({.extension = "qzd", .read = own, .decode = decodeQzx});
    rows.push_back({.extension = "qzc", .read = own, .uses = kOpens, .decode = decodeQzxCatching});
    return rows;
}

// A decoder that reads by those rows, as the program's reads by its own.
OpenedPixels decodeByRowsWithQzx(const PictureRequest& request, const PictureFile& file, const PixelsMaker& make)
{
    return decodeByFormats(rowsWithQzx(), request, file, make);
}
const NamedPictureDecode rowsWithQzxDecode{"rows with qzx", &decodeByRowsWithQzx};

TEST(FormatDecodeTable, AMadeUpFormatsRowWithItsOwnDecodeIsReadThroughTheDispatch)
{
    PictureTempDir dir;
    // 2 x 1: (blue 1, green 2, red 3), (4, 5, 6).
    writeFile(dir.path("a.qzx"), {'Q', 'Z', 'X', 2, 1, 1, 2, 3, 4, 5, 6});
    writeFile(dir.path("cut.qzx"), {'Q', 'Z', 'X', 2, 1, 1, 2, 3, 4, 5});
    const std::vector<PictureFormat> rows = rowsWithQzx();
    const struct {
        const char* file;
        const char* ext;
        bool madeUpRows;   // read by the rows with the made-up one, else by the program's
        bool opens;
    } cases[] = {
        {"a.qzx", "qzx", true, true},
        {"a.qzx", "QZX", true, true},      // any letter case
        {"cut.qzx", "qzx", true, false},   // the decode's own refusal
        {"a.qzx", "qzd", true, false},     // a row that does not open
        {"a.qzx", "qzx", false, false},    // the program's table has no such row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " as " + c.ext + (c.madeUpRows ? "" : " by the program's rows"));
        const std::optional<PictureFile> file = PictureFile::open(dir.path(c.file));
        ASSERT_TRUE(file.has_value());
        std::vector<std::pair<int, int>> made;
        const PixelsMaker make = [&made](int w, int h) {
            made.emplace_back(w, h);
            return heapPixels(w, h);
        };
        const PictureRequest request{dir.path(c.file), c.ext, {}};
        const OpenedPixels read =
            c.madeUpRows ? decodeByFormats(rows, request, *file, make) : decodePictureFile(request, *file, make);
        ASSERT_EQ(read.ok, c.opens);
        if (!c.opens) {
            EXPECT_EQ(read.errorText, kLoadErrorText);
            continue;
        }
        EXPECT_EQ(made, (std::vector<std::pair<int, int>>{{2, 1}}));
        ASSERT_EQ(read.pixels.width(), 2);
        ASSERT_EQ(read.pixels.height(), 1);
        EXPECT_EQ(read.bitsPerPixel, 24);
        for (int c2 = 0; c2 < 3; ++c2) {
            EXPECT_EQ(read.pixels.at(c2, 0, 0), c2 + 1);
            EXPECT_EQ(read.pixels.at(c2, 1, 0), c2 + 4);
        }
    }
}

// A request that names the reader goes by the row of that reader for its
// extension: the made-up row's decode reads for Reader::Own, and a name the
// row does not hold is refused, not read by some other row's decode.
TEST(FormatDecodeTable, ARequestNamingTheOwnReaderTakesTheExtensionsRow)
{
    PictureTempDir dir;
    writeFile(dir.path("a.bin"), {'Q', 'Z', 'X', 1, 1, 7, 8, 9});
    const std::vector<PictureFormat> rows = rowsWithQzx();
    const std::optional<PictureFile> file = PictureFile::open(dir.path("a.bin"));
    ASSERT_TRUE(file.has_value());
    const mBitmap::ReadRoute own{mBitmap::Reader::Own, -1, 0};
    const auto read = [&](const char* ext) {
        return decodeByFormats(rows, PictureRequest{dir.path("a.bin"), ext, own}, *file, heapPixels).ok;
    };
    EXPECT_TRUE(read("qzx"));
    EXPECT_TRUE(read("qzd"));
    EXPECT_FALSE(read("bin"));
    EXPECT_FALSE(read("png"));
}

// When a decoder's maker refuses the block, the user is told its reason,
// whether the decode lets the exception out (qzx) or catches it and
// refuses (qzc).
TEST(FormatDecodeTable, TheMakersRefusalIsToldWhetherTheDecodeLetsItOutOrCatchesIt)
{
    ScopedContext context;
    PictureTempDir dir;
    const std::string file = dir.path("a.qzx");
    writeFile(file, {'Q', 'Z', 'X', 2, 1, 1, 2, 3, 4, 5, 6});
    // One byte short of the 2 x 1 picture.
    setPictureMemoryBudget(pictureMemoryNeed(2, 1) - 1);
    DecoderPool::Options options;
    options.decode = "rows with qzx";
    DecoderPool pool(options);
    for (const char* ext : {"qzx", "qzc"}) {
        SCOPED_TRACE(ext);
        const OpenedPixels read = pool.decode({file, ext, {}});
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.errorText, pictureTooLargeToOpenText(2, 1));
    }
}

} // namespace
} // namespace tq
