// The optimised save writes the colour reducer's picture in the format
// chosen straight from the reducer's result: the same file, byte for byte,
// as FreeImage writes of the BMP the reducer would make of it, read back,
// at every depth the reducer makes, without that BMP.
#include "colorreducer/ColorReducer.h"
#include "picturefiles/decodes/FreeImageBridge.h"
#include "picturefiles/formats/OptimisedSaveFiles.h"

#include "picturefiles/PictureFixtures.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <string>

namespace tq {
namespace {

using namespace testing;

TEST(OptimisedSaveFiles, AReducedPictureIsWrittenAsItsBmpReadBackWouldBe)
{
    PictureTempDir dir;
    // 37 pixels a row, so that no depth's row fills its four bytes; many
    // colours, so that every palette is full.
    const DibRecord picture = pictureOf(37, 11, [](int x, int y) {
        return std::array<uint8_t, 3>{uint8_t(x * 7 + y * 13), uint8_t((x * 29) ^ (y * 5)), uint8_t(200 - x * 3 - y * 11)};
    });
    // The formats by index, with FreeImage's flags, written apart from the
    // save's own table.
    const struct {
        FREE_IMAGE_FORMAT fif;
        int flags;
    } formats[] = {{FIF_BMP, 0}, {FIF_PNG, 0}, {FIF_TARGA, 0}, {FIF_TIFF, TIFF_NONE}};
    mFormat::InitFreeImage();
    for (const int bits : {1, 2, 3, 4, 5, 8, 16, 24}) {
        ColorReducer reducer;
        ASSERT_TRUE(reducer.Reduce(picture, ColorReducer::kOutputBmp, ColorReducer::kColour, bits,
                                   ColorReducer::kPaletteOptimal, ColorReducer::kDitherNone))
            << bits;
        const std::string bmp = dir.path("reduced.bmp");
        ASSERT_TRUE(reducer.SaveBmp(bmp)) << bits;
        FIBITMAP* readBack = FreeImage_Load(FIF_BMP, bmp.c_str(), 0);
        ASSERT_NE(readBack, nullptr) << bits;
        for (int index = 0; index < int(std::size(formats)); ++index) {
            // FreeImage's PNG writer reads a 5-5-5 picture's rows as 24-bit
            // ones, past their end; no preset writes one.
            if (bits == 16 && formats[index].fif == FIF_PNG) continue;
            SCOPED_TRACE(std::to_string(bits) + " bits, format " + std::to_string(index));
            const std::string expected = dir.path("expected");
            ASSERT_TRUE(FreeImage_Save(formats[index].fif, readBack, expected.c_str(), formats[index].flags));
            const std::string written = dir.path("written");
            ASSERT_EQ(mBitmap::saveReduced(reducer, index, written), mBitmap::OptimisedWrite::Written);
            EXPECT_EQ(readFile(written), readFile(expected));
        }
        FreeImage_Unload(readBack);
    }
}

} // namespace
} // namespace tq
