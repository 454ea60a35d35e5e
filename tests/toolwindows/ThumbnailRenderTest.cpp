// One file into one thumbnail: the two decode routes and the depths they
// record, the fitting into the cell, the two reductions and the placeholder.
#include "DecoderProcesses.h"
#include "DyingDecoder.h"
#include "DecodeHere.h"
#include "DyingDecoder.h"
#include "ChildProcess.h"
#include "picturefiles/FormatFixtures.h"
#include "picturefiles/PictureFixtures.h"
#include "program/ProgramContext.h"
#include "picturefiles/formats/SavePicture.h"
#include "toolwindows/ThumbnailRender.h"
#include "core/PictureMemory.h"
#include "picturefiles/decoder/DecoderProcess.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

using namespace tq;
using namespace tq::browser;
using tq::testing::PictureTempDir;

namespace {

DibRecord solid(int w, int h, uint8_t b, uint8_t g, uint8_t r)
{
    DibRecord d = tq::testing::makePicture(w, h);
    for (size_t i = 0; i < d.bits.size(); i += 4) {
        d.bits[i] = b;
        d.bits[i + 1] = g;
        d.bits[i + 2] = r;
    }
    return d;
}

const uint8_t* pixel(const DibRecord& d, int x, int y) { return d.row(y) + 4 * x; }

} // namespace

TEST(ThumbnailRender, FitsTheCellLessFivePixelsNeverEnlarging)
{
    struct Case {
        int w, h, outW, outH;
    };
    // Cell 70 x 60: room 65 x 55.
    const Case cases[] = {
        {40, 30, 40, 30},     // smaller: kept
        {65, 20, 65, 20},     // exactly as wide, not taller: kept
        {65, 55, 65, 55},
        {130, 55, 65, 28},    // wide: full width, 27.5 to the even 28
        {65, 110, 32, 55},    // tall: full height, 32.5 to the even 32
        {130, 110, 65, 55},   // equal ratios: the height's wins
    };
    for (const Case& c : cases) {
        int32_t w = 0, h = 0;
        thumbnailSize(c.w, c.h, 70, 60, w, h);
        EXPECT_EQ(w, c.outW) << c.w << " x " << c.h;
        EXPECT_EQ(h, c.outH) << c.w << " x " << c.h;
    }
}

TEST(ThumbnailRender, DecodeRoutesRecordTheirDepths)
{
    ScopedContext context;
    PictureTempDir dir;
    const DibRecord pic = tq::testing::makePicture(12, 9);
    ASSERT_TRUE(mBitmap::SaveImageFile(dir.path("a.png"), "png", pic));
    ASSERT_TRUE(mBitmap::SaveImageFile(dir.path("a.gif"), "gif", pic));
    ASSERT_TRUE(mBitmap::SaveImageFile(dir.path("a.bmp"), "bmp", pic));
    std::filesystem::copy_file(dir.path("a.bmp"), dir.path("a.dib"));
    std::filesystem::copy_file(dir.path("a.png"), dir.path("b.jpg"));   // named wrong: its reader fails
    std::ofstream(dir.path("c.wmf")) << "not a metafile";
    // A version 5 bitmap with alpha, as common tools write one.
    tq::testing::writeFile(dir.path("v5.bmp"), tq::testing::bitfieldBmpFile(12, 9, 32, 124, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}));
    // A TIFF whose LZW strip is cut short: the library decodes it as far as
    // it can and makes up the rest.
    ASSERT_TRUE(mBitmap::SaveImageFile(dir.path("a.tif"), "tif", pic));
    tq::testing::writeFile(dir.path("cut.tif"), tq::testing::tiffWithCutStrip(12, 9));
    // A GIF cut inside its last data block: the platform's reader would
    // fill in what it lacks.
    const std::vector<uint8_t> gif = tq::testing::readFile(dir.path("a.gif"));
    tq::testing::writeFile(dir.path("cut.gif"), std::vector<uint8_t>(gif.begin(), gif.end() - 10));

    struct Case {
        const char* file;
        const char* ext;
        bool decoded;
        int bpp;
    };
    // Files under the other names the open dialogs offer for their format.
    std::filesystem::copy_file(dir.path("a.bmp"), dir.path("a.rle"));
    ASSERT_TRUE(mBitmap::SaveImageFile(dir.path("a.jpg"), "jpg", pic));
    std::filesystem::copy_file(dir.path("a.jpg"), dir.path("a.jpe"));
    std::filesystem::copy_file(dir.path("a.jpg"), dir.path("a.jif"));
    tq::testing::writeFile(dir.path("a.sun"), tq::testing::rasFile(12, 9));

    const Case cases[] = {
        {"a.rle", "rle", true, 24}, {"a.jpe", "jpe", true, 24}, {"a.jif", "jif", true, 24},
        {"a.sun", "sun", true, 24},
        {"a.png", "png", true, 24}, {"a.gif", "gif", true, 8},  {"a.dib", "dib", true, 16},
        {"a.bmp", "bmp", true, 24}, {"b.jpg", "jpg", false, 0}, {"c.wmf", "wmf", false, 0},
        {"v5.bmp", "bmp", true, 32}, {"a.tif", "tif", true, 24},  {"cut.tif", "tif", false, 0},
        {"cut.gif", "gif", false, 0},
    };
    for (const Case& c : cases) {
        BitsBuffer out(1, 2);
        int16_t bpp = 3;
        EXPECT_EQ(decodeThumbnailSource(dir.path(c.file), c.ext, out, bpp), c.decoded) << c.file;
        if (c.decoded) {
            EXPECT_EQ(out.width(), 12);
            EXPECT_EQ(out.height(), 9);
            EXPECT_EQ(bpp, c.bpp) << c.file;
        } else {
            // A failed decode leaves the picture and the depth alone.
            EXPECT_EQ(out.width(), 1);
            EXPECT_EQ(out.height(), 2);
            EXPECT_EQ(bpp, 3);
        }
    }
}

// A file that became a FIFO after the folder was listed is refused at once
// by both decode routes, never waited on.
TEST(ThumbnailRender, AFifoIsRefusedWithoutWaiting)
{
    ScopedContext context;
    PictureTempDir dir;
    const char* kExtensions[] = {"gif", "dib", "png", "bmp", "tif", "sgi"};
    for (const char* ext : kExtensions)
        ASSERT_EQ(::mkfifo(dir.path(std::string("pipe.") + ext).c_str(), 0600), 0);
    tq::testing::expectZeroFromAChild([&] {
        int decoded = 0;
        for (const char* ext : kExtensions) {
            std::fprintf(stderr, "pipe.%s\n", ext);
            BitsBuffer out;
            int16_t bpp = 0;
            decoded += decodeThumbnailSource(dir.path(std::string("pipe.") + ext), ext, out, bpp);
        }
        return decoded;
    });
}

TEST(ThumbnailRender, TheTwoQualities)
{
    const DibRecord red = solid(100, 75, 0, 0, 255);
    const int32_t white = 0xFFFFFF;
    struct Case {
        int16_t quality;
        bool alpha;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{-1, true}}) {
        ThumbnailBitmaps bitmaps;
        bitmaps.ThumbDib = std::make_unique<cDIBSection>();
        bitmaps.ThumbAlphaDib = std::make_unique<cAlphaDibSection>();
        const DibRecord thumb = reduceToThumbnail(pixelsOf(red), 70, 60, c.quality, white, bitmaps);
        // 100 x 75 into 65 x 55: 65 x 49 (48.75).
        EXPECT_EQ(thumb.width, 65);
        EXPECT_EQ(thumb.height, 49);
        EXPECT_EQ(bitmaps.ThumbAlphaDib != nullptr, c.alpha) << c.quality;
        EXPECT_EQ(bitmaps.ThumbDib != nullptr, !c.alpha) << c.quality;
        const uint8_t* middle = pixel(thumb, 30, 25);
        EXPECT_EQ(middle[2], 255);
        EXPECT_LE(middle[1], 1);
        if (c.alpha) {
            // The area average covers the top row only three quarters: it
            // is blended with the white box.
            EXPECT_GT(pixel(thumb, 30, 0)[1], 40);
        } else {
            // The bilinear height is 48 (65 x 75 \ 100): the box's last
            // row shows its background.
            EXPECT_EQ(pixel(thumb, 30, 0)[1], 0);
            EXPECT_EQ(pixel(thumb, 30, 48)[1], 255);
        }
    }
}

TEST(ThumbnailRender, ThePlaceholderIsAFramedCrossOfTheCellLessFive)
{
    const DibRecord p = placeholderThumbnail(70, 60, 0xFFFFFF);
    EXPECT_EQ(p.width, 65);
    EXPECT_EQ(p.height, 55);
    EXPECT_EQ(pixel(p, 0, 0)[0], 0x80);
    EXPECT_EQ(pixel(p, 64, 54)[0], 0x80);
    EXPECT_EQ(pixel(p, 32, 27)[0], 0x80) << "the cross meets in the middle";
    EXPECT_EQ(pixel(p, 10, 40)[0], 0xFF);
    // A cell smaller than the margin still gets a picture.
    EXPECT_EQ(placeholderThumbnail(3, 2, 0).width, 1);
}

namespace {

// Tells, as the width of a picture one pixel high, the budget its decoder
// was held to, in thousands of bytes.
OpenedPixels budgetTellingDecode(const PictureRequest&, const PictureFile&, const PixelsMaker& make)
{
    OpenedPixels o;
    o.pixels = make(int(pictureMemoryBudget() / 1000), 1);
    o.bitsPerPixel = 24;
    o.ok = true;
    return o;
}
const NamedPictureDecode budgetTelling{"budget-telling", &budgetTellingDecode, &tq::testing::noSidesTold};

// Decodes nothing: its decoder stays at work until it is let go.
OpenedPixels spinningDecode(const PictureRequest&, const PictureFile&, const PixelsMaker&)
{
    for (volatile bool spinning = true; spinning;) {
    }
    return {};
}
const NamedPictureDecode spinning{"spinning", &spinningDecode};

} // namespace

// The files read ahead are decoded side by side with the one the build
// waits for, even when no decoder was ready as they were asked for: each
// has a decoder at work while the first is awaited; no more are asked for
// than may be under way.
TEST(ThumbnailRender, TheFilesAheadAreDecodedWhileTheFirstIsAwaited)
{
    ScopedContext context;
    PictureTempDir dir;
    DecoderPool::Options options;
    options.decode = "spinning";
    DecoderPool pool(options);
    ScopedPictureDecoders placed(pool);
    // As many as are read side by side, and one more.
    std::vector<std::string> files;
    for (size_t i = 0; i <= ThumbnailReads::kMost; ++i) {
        files.push_back(dir.path(std::to_string(i) + ".png"));
        ASSERT_TRUE(mBitmap::SaveImageFile(files.back(), "png", solid(2, 2, 1, 2, 3)));
    }
    const size_t atWorkBefore = tq::testing::decodersAtWork().size();
    ThumbnailReads reads;
    for (size_t i = 0; i < ThumbnailReads::kMost; ++i) EXPECT_TRUE(reads.ask(int(i) + 1, files[i], "png"));
    EXPECT_FALSE(reads.ask(int(ThumbnailReads::kMost) + 1, files.back(), "png")) << "one too many";
    EXPECT_EQ(reads.underWay(), ThumbnailReads::kMost);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        reads.look();
        return tq::testing::decodersAtWork().size() == atWorkBefore + ThumbnailReads::kMost;
    })) << "decoders at work: " << tq::testing::decodersAtWork().size() - atWorkBefore;
    EXPECT_FALSE(reads.answered(1));
}

// A file that takes long (its decoder hangs) is overtaken once every file
// asked after it has been read, and only then; the files after it are
// taken meanwhile.
TEST(ThumbnailRender, AReadThatTakesLongIsOvertakenByTheFilesAfterIt)
{
    ScopedContext context;
    PictureTempDir dir;
    tq::testing::HangingDecoders decoders;
    const char* names[] = {"a-hangs.png", "b.png", "c.png", "d-hangs.png"};
    for (const char* name : names) ASSERT_TRUE(mBitmap::SaveImageFile(dir.path(name), "png", solid(3, 2, 1, 2, 3)));
    ThumbnailReads reads;
    for (int cell = 1; cell <= 3; ++cell) ASSERT_TRUE(reads.ask(cell, dir.path(names[cell - 1]), "png"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        reads.look();
        return reads.answered(2) && reads.answered(3);
    }));
    EXPECT_FALSE(reads.answered(1));
    EXPECT_TRUE(reads.overtaken(1));
    EXPECT_FALSE(reads.overtaken(2)) << "read already";
    EXPECT_FALSE(reads.overtaken(3)) << "nothing asked after it";
    // A file asked after it that is not read yet: not overtaken by all.
    ASSERT_TRUE(reads.ask(4, dir.path(names[3]), "png"));
    reads.look();
    EXPECT_FALSE(reads.overtaken(1));
    EXPECT_FALSE(reads.overtaken(4));

    const OpenedPixels b = reads.take(2, dir.path(names[1]), "png");
    ASSERT_TRUE(b.ok) << b.errorText;
    EXPECT_EQ(b.pixels.width(), 3);
    EXPECT_FALSE(reads.asked(2)) << "let go once taken";
    EXPECT_TRUE(reads.asked(1));
}

// The file a build shows and those it reads ahead are decoded at once:
// each is held to its share of the budget.
TEST(ThumbnailRender, ReadsAheadShareTheBudget)
{
    ScopedContext context;
    PictureTempDir dir;
    DecoderPool::Options options;
    options.decode = "budget-telling";
    DecoderPool pool(options);
    ScopedPictureDecoders placed(pool);
    constexpr uint64_t kShares = ThumbnailReads::kMost;
    setPictureMemoryBudget(kShares * 1'000'000);
    for (const char* name : {"a.png", "b.png"}) ASSERT_TRUE(mBitmap::SaveImageFile(dir.path(name), "png", solid(2, 2, 1, 2, 3)));

    ThumbnailReads reads;
    ASSERT_TRUE(reads.ask(1, dir.path("a.png"), "png"));
    ASSERT_TRUE(reads.ask(2, dir.path("b.png"), "png"));
    for (int cell = 1; cell <= 2; ++cell) {
        const std::string path = dir.path(cell == 1 ? "a.png" : "b.png");
        BitsBuffer thousands;
        int16_t depth = 0;
        ASSERT_TRUE(thumbnailSourceOf(reads.take(cell, path, "png"), "png", thousands, depth)) << path;
        EXPECT_EQ(thousands.width(), 1000) << path;
    }
    // A thumbnail read on its own has the whole budget.
    BitsBuffer thousands;
    int16_t depth = 0;
    ASSERT_TRUE(decodeThumbnailSource(dir.path("a.png"), "png", thousands, depth));
    EXPECT_EQ(thousands.width(), int(kShares) * 1000);
}
