// JPEGs whose coded data stops early but that end in an end-of-image mark,
// as a cut file "repaired" by a tool does: the reader would fill the rest
// of the picture with flat grey, so such a file is refused; whole files,
// baseline or progressive, in colour or grey, still open.
#include "DecodeHere.h"
#include "picturefiles/FormatFixtures.h"
#include "picturefiles/PictureFixtures.h"
#include "picturefiles/checks/JpegChecks.h"
#include "picturefiles/decoder/ReadPicture.h"
#include "program/ProgramContext.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tq {
namespace {

using testing::Bytes;
using testing::PictureTempDir;
using testing::writeFile;
using testing::oneWalkScansAtTheMost;
using testing::scriptedJpeg;
using testing::scriptFromThePointOf10;
using testing::scriptOf101Scans;
using testing::scriptOf190Scans;
using testing::scriptOfOneWalk;

// Where each scan's coded data starts (just after its header).
std::vector<size_t> scanStarts(const Bytes& b)
{
    std::vector<size_t> starts;
    for (size_t i = 2; i + 3 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xDA) starts.push_back(i + 2 + size_t(b[i + 2] << 8 | b[i + 3]));
    return starts;
}

TEST(JpegReading, CodedDataCutAndClosedWithAnEndMarkIsRefused)
{
    PictureTempDir dir;
    // 64 x 160: ten rows of blocks, so a cut leaves rows never coded.
    FIBITMAP* colour = testing::freeImageRgb(64, 160);
    FIBITMAP* grey = FreeImage_ConvertToGreyscale(colour);
    struct Fixture {
        const char* what;
        Bytes bytes;
    };
    const Fixture fixtures[] = {
        {"baseline", testing::savedByFreeImage(FreeImage_Clone(colour), FIF_JPEG, JPEG_QUALITYGOOD)},
        {"baseline grey", testing::savedByFreeImage(FreeImage_Clone(grey), FIF_JPEG, JPEG_QUALITYGOOD)},
        {"progressive", testing::progressiveJpegFile(64, 160)},
    };
    FreeImage_Unload(grey);
    FreeImage_Unload(colour);
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.what);
        const std::vector<size_t> scans = scanStarts(f.bytes);
        ASSERT_FALSE(scans.empty());
        const std::string path = dir.path("p.jpg");
        writeFile(path, f.bytes);
        const DecodedPicture whole = decodedPicture(path, "jpg");
        ASSERT_TRUE(whole.ok);
        ASSERT_EQ(whole.picture.height, 160);
        // Inside the first scan, and inside the last one (the only one of a
        // baseline file), near its start, half-way and just before its end.
        const size_t end = f.bytes.size() - 2;
        for (const size_t cut : {scans.front() + 40, scans.back() + 20, (scans.back() + end) / 2, end - 8}) {
            SCOPED_TRACE(cut);
            Bytes b(f.bytes.begin(), f.bytes.begin() + long(cut));
            b.insert(b.end(), {0xFF, 0xD9});
            writeFile(path, b);
            for (const char* ext : {"jpg", "jpeg", "jif"}) {
                const DecodedPicture o = decodedPicture(path, ext);
                EXPECT_FALSE(o.ok) << ext;
                EXPECT_EQ(o.errorText, kLoadErrorText);
            }
        }
    }
}

// A progressive JPEG cut between two scans and closed with an end-of-image
// mark is sound as far as its markers go, but the reader shows what its
// first scans held, blurred or without colour: refused, at every scan
// boundary, as the sequential file cut short is. The whole file opens.
TEST(JpegReading, AProgressiveFileEndingBeforeItsLastScanIsRefused)
{
    PictureTempDir dir;
    FIBITMAP* colour = testing::freeImageRgb(48, 32);
    FIBITMAP* grey = FreeImage_ConvertToGreyscale(colour);
    FreeImage_Unload(colour);
    struct Fixture {
        const char* what;
        Bytes bytes;
    };
    const Fixture fixtures[] = {
        {"colour", testing::progressiveJpegFile(48, 32)},
        {"grey", testing::savedByFreeImage(grey, FIF_JPEG, JPEG_PROGRESSIVE | JPEG_QUALITYSUPERB)},
    };
    const std::string path = dir.path("p.jpg");
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.what);
        EXPECT_TRUE(jpegStructureSound(f.bytes));
        writeFile(path, f.bytes);
        ASSERT_TRUE(decodedPicture(path, "jpg").ok);
        // Where each scan's header starts.
        std::vector<size_t> scans;
        for (size_t i = 2; i + 1 < f.bytes.size(); ++i)
            if (f.bytes[i] == 0xFF && f.bytes[i + 1] == 0xDA) scans.push_back(i);
        ASSERT_GE(scans.size(), 3u) << "a progressive file has several scans";
        for (size_t k = 1; k < scans.size(); ++k) {
            SCOPED_TRACE("ending before scan " + std::to_string(k + 1) + " of " + std::to_string(scans.size()));
            Bytes b(f.bytes.begin(), f.bytes.begin() + long(scans[k]));
            b.insert(b.end(), {0xFF, 0xD9});
            EXPECT_FALSE(jpegStructureSound(b));
            writeFile(path, b);
            for (const char* ext : {"jpg", "jpeg"}) {
                const DecodedPicture o = decodedPicture(path, ext);
                EXPECT_FALSE(o.ok) << ext;
                EXPECT_EQ(o.errorText, kLoadErrorText);
            }
        }
    }
}

// The library decodes every scan over every block it names, however little
// it brings: the work a file's scans make may come to the costliest sound
// script's, and a file of more is refused as damaged before the library
// reads it, however its scans are cut. Any sound script opens as
// written, however many scans it has: the same coefficients give the same
// picture as the sequential file's.
TEST(JpegReading, AFileIsHeldToTheWorkOfItsScans)
{
    PictureTempDir dir;
    const Bytes grey = scriptedJpeg(48, 32, 1, scriptOfOneWalk(1));
    const struct {
        const char* what;
        int components;
        Bytes bytes;
        bool sound;
    } cases[] = {
        {"libjpeg's own script", 3, testing::progressiveJpegFile(48, 32), true},
        {"101 scans", 3, scriptedJpeg(48, 32, 3, scriptOf101Scans()), true},
        {"190 scans", 3, scriptedJpeg(48, 32, 3, scriptOf190Scans()), true},
        {"CMYK from the point of 10", 4, scriptedJpeg(48, 32, 4, scriptFromThePointOf10()), true},
        {"grey, at the most work", 1, testing::withFirstScanRepeated(grey, oneWalkScansAtTheMost(1)), true},
        {"grey, a scan past it", 1, testing::withFirstScanRepeated(grey, oneWalkScansAtTheMost(1) + 1), false},
        {"grey, far past it", 1, testing::withFirstScanRepeated(grey, 40 * oneWalkScansAtTheMost(1)), false},
    };
    const std::string path = dir.path("p.jpg");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.empty());
        EXPECT_EQ(jpegStructureSound(c.bytes), c.sound);
        writeFile(path, c.bytes);
        const DecodedPicture o = decodedPicture(path, "jpg");
        ASSERT_EQ(o.ok, c.sound) << o.errorText;
        if (!c.sound) {
            EXPECT_EQ(o.errorText, kLoadErrorText);
            continue;
        }
        // FreeImage's own progressive file holds its own coefficients.
        if (c.components == 3 && std::string(c.what) == "libjpeg's own script") continue;
        writeFile(path, scriptedJpeg(48, 32, c.components));
        const DecodedPicture sequential = decodedPicture(path, "jpg");
        ASSERT_TRUE(sequential.ok);
        EXPECT_EQ(o.picture.bits, sequential.picture.bits);
    }
}

// The work a file's scans make is told with its sides, in walks over a grey
// picture of its sides, and earns its decode its processor time: a sound
// script of many walks opens through the program's decoders, with the
// allowance they earn. A colour file of 4:2:0 has one and a half grey
// pictures' blocks, one of four components four.
TEST(JpegReading, TheWalksAFilesScansMakeAreToldWithItsSides)
{
    const Bytes grey = scriptedJpeg(48, 32, 1, scriptOfOneWalk(1));
    const struct {
        const char* what;
        Bytes bytes;
        int passes;
    } cases[] = {
        {"grey, sequential", scriptedJpeg(48, 32, 1), 1},
        {"colour, sequential", scriptedJpeg(48, 32, 3), 2},
        {"CMYK, sequential", scriptedJpeg(48, 32, 4), 4},
        // 190 scans of one band each: (1 + 8) x 64 at each of 36 blocks,
        // 24 grey ones of 72 a walk.
        {"190 scans", scriptedJpeg(48, 32, 3, scriptOf190Scans()), 12},
        // 11 bits of the DC and of the AC band, 880 at each of 96 blocks.
        {"CMYK from the point of 10", scriptedJpeg(48, 32, 4, scriptFromThePointOf10()), 49},
        {"grey, at the most work", testing::withFirstScanRepeated(grey, oneWalkScansAtTheMost(1)),
         kMostJpegWalks / 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<PictureSize> sides = jpegSides(c.bytes);
        ASSERT_TRUE(sides);
        EXPECT_EQ(sides->width, 48);
        EXPECT_EQ(sides->height, 32);
        EXPECT_EQ(sides->passes, c.passes);
    }
    ScopedContext context;
    PictureTempDir dir;
    const std::string path = dir.path("cmyk.jpg");
    writeFile(path, scriptedJpeg(48, 32, 4, scriptFromThePointOf10()));
    const OpenedPixels o = readPicture({path, "jpg", {}});
    ASSERT_TRUE(o.ok) << o.errorText;
    EXPECT_EQ(o.pixels.width(), 48);
}

// The library reads only samples of 8 bits: a JPEG of 12 is refused with
// the general message (its frame header is enough for the library to stop).
TEST(JpegReading, TwelveBitSamplesAreRefused)
{
    PictureTempDir dir;
    Bytes b = testing::savedByFreeImage(testing::freeImageRgb(16, 16), FIF_JPEG, JPEG_QUALITYGOOD);
    size_t frame = 0;
    for (size_t i = 2; i + 4 < b.size() && !frame; ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xC0) frame = i;
    ASSERT_NE(frame, 0u);
    ASSERT_EQ(b[frame + 4], 8);
    const std::string path = dir.path("p.jpg");
    writeFile(path, b);
    ASSERT_TRUE(decodedPicture(path, "jpg").ok);
    b[frame + 1] = 0xC1;   // extended sequential, which 12-bit samples need
    b[frame + 4] = 12;
    writeFile(path, b);
    const DecodedPicture o = decodedPicture(path, "jpg");
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.errorText, kLoadErrorText);
}

} // namespace
} // namespace tq
