// Opening a picture file as a document: the picture the preview or the
// browser read ahead is taken only for its own file.
#include "DecodeHere.h"
#include "program/OpenPicture.h"
#include "program/ProgramContext.h"
#include "picturefiles/formats/SavePicture.h"

#include "picturefiles/PictureFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace tq {
namespace {

using testing::makePicture;
using testing::PictureTempDir;

TEST(OpenPicture, TakesPreloadedDecodeOnlyForItsOwnPath)
{
    ScopedContext context;
    PictureTempDir dir;
    DibRecord a = makePicture(3, 2);
    DibRecord b = makePicture(4, 3);
    std::fill(b.bits.begin(), b.bits.end(), 0x40);
    for (size_t i = 3; i < b.bits.size(); i += 4) b.bits[i] = 0;
    ASSERT_TRUE(mBitmap::SaveImageFile(dir.path("a.png"), "png", a));
    ASSERT_TRUE(mBitmap::SaveImageFile(dir.path("b.png"), "png", b));
    ASSERT_TRUE(mBitmap::SaveImageFile(dir.path("b.bmp"), "bmp", b));

    // The preview decoded a.png, then b.png is opened: b is read now, and
    // a's picture is dropped.
    preloadForOpening(dir.path("a.png"), decodedPixels(dir.path("a.png"), "png"));
    ASSERT_NE(PreloadedBitmap(), nullptr);
    EXPECT_FALSE(takePreloadedFor(dir.path("b.png"), "png"));
    EXPECT_EQ(PreloadedBitmap(), nullptr);

    // The decode of the same path is taken over as it is, without reading the file again.
    preloadForOpening(dir.path("a.png"), decodedPixels(dir.path("a.png"), "png"));
    std::filesystem::remove(dir.path("a.png"));
    std::optional<OpenedPixels> o = takePreloadedFor(dir.path("a.png"), "png");
    ASSERT_TRUE(o);
    ASSERT_TRUE(o->ok);
    EXPECT_EQ(o->pixels, pixelsOf(a));
    EXPECT_EQ(o->bitsPerPixel, 24);
    EXPECT_EQ(PreloadedBitmap(), nullptr);

    // Nothing preloaded: the file is to be read.
    EXPECT_FALSE(takePreloadedFor(dir.path("a.png"), "png"));

    // A picture that was not read keeps nothing, and drops what was kept.
    preloadForOpening(dir.path("b.png"), decodedPixels(dir.path("b.png"), "png"));
    preloadForOpening(dir.path("a.png"), decodedPixels(dir.path("a.png"), "png"));
    EXPECT_EQ(PreloadedBitmap(), nullptr);

    // The platform loader's formats are always read from the file and leave
    // what was kept alone.
    preloadForOpening(dir.path("b.bmp"), decodedPixels(dir.path("b.png"), "png"));
    EXPECT_FALSE(takePreloadedFor(dir.path("b.bmp"), "bmp"));
    EXPECT_NE(PreloadedBitmap(), nullptr);
}

} // namespace
} // namespace tq
