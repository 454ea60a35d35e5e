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

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>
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
        const std::optional<ThumbnailSource> out = decodeThumbnailSource(dir.path(c.file), c.ext);
        EXPECT_EQ(out.has_value(), c.decoded) << c.file;
        if (out) {
            EXPECT_EQ(out->pixels.width(), 12);
            EXPECT_EQ(out->pixels.height(), 9);
            EXPECT_EQ(out->wholeWidth, 12);
            EXPECT_EQ(out->wholeHeight, 9);
            EXPECT_EQ(out->bitsPerPixel, c.bpp) << c.file;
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
            decoded += decodeThumbnailSource(dir.path(std::string("pipe.") + ext), ext).has_value();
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
    for (size_t i = 0; i <= ThumbnailReads::most(); ++i) {
        files.push_back(dir.path(std::to_string(i) + ".png"));
        ASSERT_TRUE(mBitmap::SaveImageFile(files.back(), "png", solid(2, 2, 1, 2, 3)));
    }
    const size_t atWorkBefore = tq::testing::decodersAtWork().size();
    ThumbnailReads reads;
    for (size_t i = 0; i < ThumbnailReads::most(); ++i) EXPECT_TRUE(reads.ask(int(i) + 1, files[i], "png"));
    EXPECT_FALSE(reads.ask(int(ThumbnailReads::most()) + 1, files.back(), "png")) << "one too many";
    EXPECT_EQ(reads.underWay(), ThumbnailReads::most());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        reads.look();
        return tq::testing::decodersAtWork().size() == atWorkBefore + ThumbnailReads::most();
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
    const uint64_t kShares = ThumbnailReads::most();
    setPictureMemoryBudget(kShares * 1'000'000);
    for (const char* name : {"a.png", "b.png"}) ASSERT_TRUE(mBitmap::SaveImageFile(dir.path(name), "png", solid(2, 2, 1, 2, 3)));

    ThumbnailReads reads;
    ASSERT_TRUE(reads.ask(1, dir.path("a.png"), "png"));
    ASSERT_TRUE(reads.ask(2, dir.path("b.png"), "png"));
    for (int cell = 1; cell <= 2; ++cell) {
        const std::string path = dir.path(cell == 1 ? "a.png" : "b.png");
        const std::optional<ThumbnailSource> thousands = thumbnailSourceOf(reads.take(cell, path, "png"), "png");
        ASSERT_TRUE(thousands) << path;
        EXPECT_EQ(thousands->pixels.width(), 1000) << path;
    }
    // A thumbnail read on its own has the whole budget.
    const std::optional<ThumbnailSource> thousands = decodeThumbnailSource(dir.path("a.png"), "png");
    ASSERT_TRUE(thousands);
    EXPECT_EQ(thousands->pixels.width(), int(kShares) * 1000);
}

namespace {

// Pictures a user's folder holds, drawn here: a photograph (a gradient
// under a vignette, soft shapes, a little grain), the same with a camera's
// grain (every sample moved by noise of about 7 levels), and a drawing of
// sharp edges on a flat ground (lines and text-like strokes).
std::array<uint8_t, 3> photoPixel(int x, int y, int w, int h, int grain)
{
    const double u = double(x) / w, v = double(y) / h;
    const double vignette = 1.0 - 0.6 * ((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5));
    double c[3] = {(110 + 34 * v) * vignette, (63 + 140 * v + 30 * u) * vignette, (28 + 200 * v) * vignette};
    // A disc and a hill with smooth edges.
    const double dx = u - 0.7, dy = v - 0.3;
    const double disc = std::clamp((0.12 - std::sqrt(dx * dx + dy * dy)) * w / 2.0, 0.0, 1.0);
    const double hill = std::clamp((v - 0.75 - 0.1 * std::sin(u * 9)) * h / 2.0, 0.0, 1.0);
    const double discColour[3] = {40, 50, 200}, hillColour[3] = {40, 110, 60};
    // A hash of the position: the same grain on every run.
    uint32_t n = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
    for (double& s : c) {
        const size_t k = size_t(&s - c);
        s = s * (1 - disc) + discColour[k] * disc;
        s = s * (1 - hill) + hillColour[k] * hill;
        n = n * 1664525u + 1013904223u;
        s += double(int((n >> 24) % uint32_t(2 * grain + 1)) - grain);
    }
    return {uint8_t(std::clamp(std::lrint(c[0]), 0L, 255L)), uint8_t(std::clamp(std::lrint(c[1]), 0L, 255L)),
            uint8_t(std::clamp(std::lrint(c[2]), 0L, 255L))};
}

std::array<uint8_t, 3> drawingPixel(int x, int y, int w, int h)
{
    // Strokes a few pixels wide every fortieth of the side, across and down,
    // and a frame.
    const int sx = std::max(1, w / 40), sy = std::max(1, h / 40);
    const bool stroke = x % sx < 3 || (y % sy < 2 && x % (3 * sx) < 2 * sx);
    const bool frame = x < 8 || y < 8 || x >= w - 8 || y >= h - 8;
    if (frame) return {20, 20, 160};
    return stroke ? std::array<uint8_t, 3>{30, 30, 30} : std::array<uint8_t, 3>{235, 240, 245};
}

// How far two thumbnails of one size differ: the mean difference of blue,
// green and red over every pixel, and the share of the samples that differ
// by more than an eighth of the range (a pixel an edge moved into).
struct Likeness {
    double meanDifference = 0;
    double shareFarOff = 0;
};

Likeness likeness(const DibRecord& a, const DibRecord& b)
{
    Likeness l;
    size_t samples = 0, farOff = 0;
    for (size_t i = 0; i < a.bits.size(); ++i) {
        if (i % 4 == 3) continue;
        const int d = std::abs(int(a.bits[i]) - int(b.bits[i]));
        l.meanDifference += d;
        farOff += d > 32;
        ++samples;
    }
    l.meanDifference /= double(std::max<size_t>(1, samples));
    l.shareFarOff = double(farOff) / double(std::max<size_t>(1, samples));
    return l;
}

} // namespace

// A JPEG is read for its cell reduced (its scaled decode), and the thumbnail
// made of that looks as the one made of the whole picture: the same size in
// the cell, and to the eye the same picture. Over photographs with and
// without a camera's grain and a drawing of sharp strokes, of the sizes a
// user's folder holds and turned either way, in a small, the usual and the
// largest cell, at both qualities: the same size, a mean difference of 4
// levels at most, and no more than a hundredth of the samples off by more
// than an eighth of the range (an edge moved by a pixel).
TEST(ThumbnailRender, AReducedReadMakesTheThumbnailTheWholePictureMakes)
{
    ScopedContext context;
    PictureTempDir dir;
    struct Picture {
        const char* name;
        int w, h;
        bool photograph;
        std::function<std::array<uint8_t, 3>(int, int, int, int)> pixel;
    };
    const Picture pictures[] = {
        {"photo", 1600, 1200, true, [](int x, int y, int w, int h) { return photoPixel(x, y, w, h, 2); }},
        {"grain", 1152, 864, true, [](int x, int y, int w, int h) { return photoPixel(x, y, w, h, 12); }},
        {"tall", 900, 1601, true, [](int x, int y, int w, int h) { return photoPixel(x, y, w, h, 6); }},
        {"drawing", 2000, 1500, false, drawingPixel},
        {"small", 333, 250, true, [](int x, int y, int w, int h) { return photoPixel(x, y, w, h, 6); }},
    };
    const std::pair<int, int> cells[] = {{30, 30}, {70, 60}, {300, 300}};
    for (const Picture& p : pictures) {
        const std::string path = dir.path(std::string(p.name) + ".jpg");
        ASSERT_TRUE(mBitmap::SaveImageFile(
            path, "jpg", tq::testing::pictureOf(p.w, p.h, [&](int x, int y) { return p.pixel(x, y, p.w, p.h); })));
        const std::optional<ThumbnailSource> whole = decodeThumbnailSource(path, "jpg");
        ASSERT_TRUE(whole) << p.name;
        for (const auto& [cw, ch] : cells) {
            const std::optional<ThumbnailSource> reduced = decodeThumbnailSource(path, "jpg", thumbnailBox(cw, ch));
            ASSERT_TRUE(reduced) << p.name;
            EXPECT_EQ(reduced->wholeWidth, p.w);
            EXPECT_EQ(reduced->wholeHeight, p.h);
            // Each is read reduced for the small cells.
            if (cw < 300) {
                EXPECT_LT(reduced->pixels.width(), p.w) << p.name << " in " << cw;
            }
            for (const int16_t quality : {int16_t(0), int16_t(1)}) {
                SCOPED_TRACE(std::string(p.name) + " in a cell of " + std::to_string(cw) + " x " + std::to_string(ch) +
                             ", quality " + std::to_string(quality) + ", read at " +
                             std::to_string(reduced->pixels.width()) + " x " + std::to_string(reduced->pixels.height()));
                ThumbnailBitmaps bitmaps;
                const DibRecord fromWhole = reduceToThumbnail(*whole, cw, ch, quality, 0xFFFFFF, bitmaps);
                const DibRecord fromReduced = reduceToThumbnail(*reduced, cw, ch, quality, 0xFFFFFF, bitmaps);
                ASSERT_EQ(fromReduced.width, fromWhole.width);
                ASSERT_EQ(fromReduced.height, fromWhole.height);
                // A fine drawing shrunk bilinearly from the picture whole
                // shows the strokes its samples fall on and drops the rest;
                // from a reduction it shows them all, as the averaging
                // quality does from either: that one case is not held to
                // the whole picture's look.
                if (quality == 0 && !p.photograph) continue;
                const Likeness l = likeness(fromWhole, fromReduced);
                EXPECT_LE(l.meanDifference, 4.0);
                EXPECT_LE(l.shareFarOff, 0.01);
            }
        }
    }
}
