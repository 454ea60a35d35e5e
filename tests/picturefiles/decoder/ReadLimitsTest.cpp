// What the program knows of a read before any decoder sees its file, and
// holds the decoder to: the sides the file's header claims, read by the
// program's own readers, and the processor time a decode of them may take.
#include "program/ProgramContext.h"
#include "picturefiles/decoder/ReadLimits.h"
#include "picturefiles/formats/SavePicture.h"

#include "picturefiles/FormatFixtures.h"
#include "picturefiles/PictureFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>

namespace tq {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// The sides the program reads from a file's header, before any decoder:
// where each format keeps them (a TIFF's in its first directory), as a
// library reads them.
TEST(ReadLimits, TheProgramReadsTheSidesAHeaderClaims)
{
    ScopedContext context;
    PictureTempDir dir;
    const DibRecord picture = makePicture(7, 5);
    const struct {
        const char* ext;
        std::optional<PictureSize> sides;
    } cases[] = {
        {"png", PictureSize{7, 5}}, {"jpg", PictureSize{7, 5}}, {"gif", PictureSize{7, 5}},
        {"bmp", PictureSize{7, 5}}, {"tga", PictureSize{7, 5}}, {"pcx", PictureSize{7, 5}},
        {"ppm", PictureSize{7, 5}}, {"tif", PictureSize{7, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        const std::string path = dir.path(std::string("picture.") + c.ext);
        ASSERT_TRUE(mBitmap::SaveImageFile(path, c.ext, picture));
        std::optional<PictureFile> file = PictureFile::open(path);
        ASSERT_TRUE(file);
        const std::optional<PictureSize> read = decoders::claimedSides(*file, {path, c.ext, {}});
        ASSERT_EQ(read.has_value(), c.sides.has_value());
        if (read) {
            EXPECT_EQ(read->width, c.sides->width);
            EXPECT_EQ(read->height, c.sides->height);
        }
    }
    // A bitmap written top-down claims its height as one written bottom-up
    // does; a GIF whose first picture is larger than its screen, the
    // picture's sides.
    Bytes topDown = readFile(dir.path("picture.bmp"));
    const int32_t negative = -5;
    std::memcpy(&topDown[22], &negative, sizeof negative);
    Bytes smallScreen = readFile(dir.path("picture.gif"));
    smallScreen[6] = 2;   // its screen 2 x 2
    smallScreen[8] = 2;
    for (const auto& [name, bytes] : {std::pair{"top-down.bmp", topDown}, std::pair{"small-screen.gif", smallScreen}}) {
        SCOPED_TRACE(name);
        writeFile(dir.path(name), bytes);
        std::optional<PictureFile> file = PictureFile::open(dir.path(name));
        ASSERT_TRUE(file);
        const std::string ext = std::string(name).substr(std::string(name).size() - 3);
        const std::optional<PictureSize> read = decoders::claimedSides(*file, {dir.path(name), ext, {}});
        ASSERT_TRUE(read);
        EXPECT_EQ(read->width, 7);
        EXPECT_EQ(read->height, 5);
    }
}

// A decode may take processor time in proportion to the pixels its header
// claims and the bytes of its file; where the program cannot read the
// header, as much as the largest picture the read's budget holds.
TEST(ReadLimits, AReadsProcessorTimeFollowsItsPixels)
{
    using decoders::processorTimeFor;
    const uint64_t budget = uint64_t(4) << 30;   // a billion pixels
    // The base for a small picture; a 20000 x 20000 one has 80 seconds
    // more, a fifth of a second a megapixel (and its file's 389 KB, a
    // part of a second, counts as a whole one).
    EXPECT_EQ(processorTimeFor(PictureSize{5, 3}, budget, 100), 5s);
    EXPECT_EQ(processorTimeFor(PictureSize{20000, 20000}, budget, 389 * 1024), 5s + 80s + 1s);
    // 100 MB of file: ten seconds more.
    EXPECT_EQ(processorTimeFor(PictureSize{5, 3}, budget, uint64_t(100) << 20), 15s);
    // Unread, or more than the budget holds: the budget's most (2^30
    // pixels, 214.7 seconds; 100 x 2^20 pixels, 20.97 seconds).
    EXPECT_EQ(processorTimeFor(std::nullopt, budget, 0), 5s + 215s);
    EXPECT_EQ(processorTimeFor(PictureSize{32767, 32767}, uint64_t(400) << 20, 0), 5s + 21s);
}

} // namespace
} // namespace tq
