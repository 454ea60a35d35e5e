// Opening a picture file as a document: the picture the preview or the
// browser read ahead is taken only for its own file.
#include "DecodeHere.h"
#include "program/OpenPicture.h"
#include "program/ProgramContext.h"
#include "picturefiles/PictureRouting.h"

#include "picturefiles/PictureFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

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

    // The preview decoded a.png, then b.png is opened: b's own picture opens.
    preloadForOpening(dir.path("a.png"), decodedPixels(dir.path("a.png"), "png"));
    ASSERT_NE(PreloadedBitmap(), nullptr);
    OpenedPixels o = pixelsForOpening(dir.path("b.png"), "png");
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.pixels, pixelsOf(b));
    EXPECT_EQ(PreloadedBitmap(), nullptr);

    // The decode of the same path is taken over as it is, without reading the file again.
    preloadForOpening(dir.path("a.png"), decodedPixels(dir.path("a.png"), "png"));
    std::filesystem::remove(dir.path("a.png"));
    o = pixelsForOpening(dir.path("a.png"), "png");
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.pixels, pixelsOf(a));
    EXPECT_EQ(o.bitsPerPixel, 24);
    EXPECT_EQ(PreloadedBitmap(), nullptr);

    // Nothing preloaded and nothing to decode: refused.
    o = pixelsForOpening(dir.path("a.png"), "png");
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.errorText, "Unexpected error loading image");

    // A picture that was not read keeps nothing, and drops what was kept.
    preloadForOpening(dir.path("b.png"), decodedPixels(dir.path("b.png"), "png"));
    preloadForOpening(dir.path("a.png"), decodedPixels(dir.path("a.png"), "png"));
    EXPECT_EQ(PreloadedBitmap(), nullptr);

    // The platform loader's formats are read from the file and leave what
    // was kept alone.
    preloadForOpening(dir.path("b.bmp"), decodedPixels(dir.path("b.png"), "png"));
    std::filesystem::remove(dir.path("b.bmp"));
    EXPECT_FALSE(pixelsForOpening(dir.path("b.bmp"), "bmp").ok);
    EXPECT_NE(PreloadedBitmap(), nullptr);
}

} // namespace
} // namespace tq
