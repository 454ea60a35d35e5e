// What a read may take: the sides its file's header claims, which its
// decoder reads first with the program's own readers and tells, and the
// processor time and wall-clock limit those sides earn.
#include "program/ProgramContext.h"
#include "picturefiles/decoder/DecoderProcess.h"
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

// The sides a decoder reads from a file's header before it decodes: where
// each format keeps them, as a library reads them. A format the program
// has no reader of its own for gives nothing.
TEST(ReadLimits, TheSidesAHeaderClaimsAreReadBeforeTheDecode)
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
// claims, the walks over them its decode makes (a progressive JPEG's
// scans) and the bytes of its file; at the most, as much as the largest
// picture the read's budget holds in the most walks.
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
    // 49 walks (a CMYK JPEG's successive approximation from the point of
    // 10): 10 ms a megapixel more for each walk past the first.
    EXPECT_EQ(processorTimeFor(PictureSize{20000, 20000, 49}, budget, 389 * 1024), 5s + 80s + 192s + 1s);
    // More than the budget holds: the budget's most (100 x 2^20 pixels,
    // 20.97 seconds). Unread, the most in the most walks (2^30 pixels,
    // 4.67 s a megapixel: 5014.4 seconds), which is the decoder's hard
    // limit until it tells its sides, and more than any sides earn.
    EXPECT_EQ(processorTimeFor(PictureSize{32767, 32767}, uint64_t(400) << 20, 0), 5s + 21s);
    EXPECT_EQ(processorTimeFor(std::nullopt, budget, 0), 5s + 5015s);
    EXPECT_EQ(processorTimeFor(PictureSize{32767, 32767, kMostJpegWalks}, budget, 0), 5s + 5015s);
}

// Until its decoder has told the sides its header claims, a read may take
// the header's allowance of processor time, and nobody watching it, the
// wall-clock limit of the least picture of its file's size; then what the
// sides told earn, or where it told none (a format the program has no
// reader of its own for), what a picture of one pixel earns. A pool's
// fixed figures (a test's) hold throughout.
TEST(ReadLimits, WhatADecoderTellsEarnsItsReadsTime)
{
    using decoders::ToldSides;
    const uint64_t budget = uint64_t(4) << 30;   // a billion pixels
    const uint64_t file = uint64_t(30) << 20;    // three seconds more
    const struct {
        const char* what;
        ToldSides told;
        std::chrono::seconds fixed;
        std::chrono::milliseconds fixedLimit;
        std::chrono::seconds allowance;
        std::chrono::milliseconds wallLimit;
    } cases[] = {
        {"nothing told", {}, {}, {}, decoders::kHeaderProcessorTime, 4 * (5s + 3s)},
        {"5 x 3 told", {true, PictureSize{5, 3}}, {}, {}, 5s + 3s, 4 * (5s + 3s)},
        {"20000 x 20000 told", {true, PictureSize{20000, 20000}}, {}, {}, 5s + 80s + 3s, 4 * (5s + 80s + 3s)},
        {"none told", {true, std::nullopt}, {}, {}, 5s + 3s, 4 * (5s + 3s)},
        {"fixed, nothing told", {}, 2s, {}, 2s, 8s},
        {"fixed, 20000 x 20000 told", {true, PictureSize{20000, 20000}}, 2s, 3000ms, 2s, 3000ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decoders::allowanceFor(c.told, budget, file, c.fixed), c.allowance);
        EXPECT_EQ(decoders::unwatchedLimitFor(c.told, budget, file, c.fixed, c.fixedLimit), c.wallLimit);
    }
    // Whatever it tells, its hard limit stands at the most.
    EXPECT_EQ(decoders::mostProcessorTimeFor(budget, file), 5s + 5015s + 3s);
    EXPECT_EQ(decoders::mostProcessorTimeFor(budget, file, 2s), 2s);
}

} // namespace
} // namespace tq
