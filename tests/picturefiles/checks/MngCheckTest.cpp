// A multiple-image network graphic reaches the library's reader only when its
// chunks add up to the end of its first picture: the reader looped for ever
// on a file ending in a damaged chunk without data (and, depending on what
// memory held, on a file cut inside its first chunk).
#include "DecodeHere.h"
#include "picturefiles/checks/JpegChecks.h"
#include "picturefiles/checks/PngChecks.h"

#include "picturefiles/FormatFixtures.h"
#include "picturefiles/PictureFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace tq {
namespace {

using namespace testing;

const Bytes kSignature = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

Bytes signatureAnd(const Bytes& rest)
{
    Bytes b = kSignature;
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

TEST(MngCheck, OpensToTheEndOfTheFirstPictureAndRefusesShorterCuts)
{
    PictureTempDir dir;
    const Bytes good = mngFile(7, 5);
    const size_t pictureEnd = good.size() - 12;   // the closing chunk has no data
    // The closing chunk may be missing or cut; "jng" goes by the file's own
    // type, which is this reader's too.
    for (size_t cut : {good.size(), good.size() - 1, pictureEnd}) {
        for (const char* ext : {"mng", "jng"}) {
            std::string name = std::to_string(cut);
            name.append(".").append(ext);
            const std::string path = dir.path(name);
            writeFile(path, Bytes(good.begin(), good.begin() + long(cut)));
            const DecodedPicture h = decodedPicture(path, ext);
            ASSERT_TRUE(h.ok) << cut << " " << ext;
            EXPECT_EQ(h.picture.width, 7);
            EXPECT_EQ(h.picture.height, 5);
        }
    }
    for (size_t cut = 0; cut < pictureEnd; ++cut)
        EXPECT_FALSE(mngStructureSound(Bytes(good.begin(), good.begin() + long(cut)))) << cut;
}

TEST(MngCheck, DamagedFilesAreRefusedBeforeTheReader)
{
    // A chunk without data whose check value is zero (wrong): at the end of
    // the file the reader went on for ever.
    const Bytes noData = {0, 0, 0, 0, 't', 'E', 'X', 't', 0, 0, 0, 0};
    Bytes header;
    addChunk(header, "MHDR", Bytes(28, 0));
    Bytes pastTheEnd = header;
    pastTheEnd[3] = 200;   // length 200, 28 bytes there
    Bytes huge = header;
    huge[0] = 0x80;        // length over 2^31
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"signature only", kSignature},
        {"signature and one byte", signatureAnd({0})},
        {"ends after a chunk without data", signatureAnd(noData)},
        {"ends a byte after a chunk without data", signatureAnd([&] {
             Bytes b = noData;
             b.push_back(0);
             return b;
         }())},
        {"no picture after the header", signatureAnd(header)},
        {"chunk longer than the file", signatureAnd(pastTheEnd)},
        {"chunk length over 2^31", signatureAnd(huge)},
        {"another signature", [&] {
             Bytes b = mngFile(7, 5);
             b[1] = 'X';
             return b;
         }()},
    };
    PictureTempDir dir;
    for (const auto& c : cases) {
        EXPECT_FALSE(mngStructureSound(c.bytes)) << c.name;
        writeFile(dir.path("d.mng"), c.bytes);
        EXPECT_FALSE(decodedPicture(dir.path("d.mng"), "mng").ok) << c.name;
    }
    // The file that hung the reader, found by its type.
    writeFile(dir.path("d.jng"), signatureAnd(noData));
    EXPECT_FALSE(decodedPicture(dir.path("d.jng"), "jng").ok);
}

// The JNG with its JPEG stream (its JDAT chunks) replaced by jpeg, in one
// chunk.
Bytes jngWithJpeg(const Bytes& jng, const Bytes& jpeg)
{
    Bytes b(jng.begin(), jng.begin() + 8);
    bool placed = false;
    for (size_t pos = 8; pos + 12 <= jng.size();) {
        const size_t length = size_t(jng[pos] << 24 | jng[pos + 1] << 16 | jng[pos + 2] << 8 | jng[pos + 3]);
        const std::string type(jng.begin() + long(pos) + 4, jng.begin() + long(pos) + 8);
        if (type != "JDAT") {
            b.insert(b.end(), jng.begin() + long(pos), jng.begin() + long(pos + 12 + length));
        } else if (!placed) {
            addChunk(b, "JDAT", jpeg);
            placed = true;
        }
        pos += 12 + length;
    }
    return b;
}

// A JNG's picture is a JPEG stream its reader hands to the JPEG reader: it
// is held to the JPEG check as a JPEG file is, its scans' work bounded, so
// that a stream of more work than the limit is refused here too.
TEST(MngCheck, AJngsJpegStreamIsHeldToTheJpegCheck)
{
    PictureTempDir dir;
    const Bytes jng = jngFile(48, 32);
    const Bytes progressive = progressiveJpegFile(48, 32);
    const Bytes colour = scriptedJpeg(48, 32, 3, scriptOfOneWalk(3));
    const size_t most = oneWalkScansAtTheMost(3);
    const struct {
        const char* what;
        Bytes bytes;
        bool sound;
    } cases[] = {
        {"as written", jng, true},
        {"a progressive stream at the most work", jngWithJpeg(jng, withFirstScanRepeated(colour, most)), true},
        {"one scan past it", jngWithJpeg(jng, withFirstScanRepeated(colour, most + 1)), false},
        {"a stream cut short", jngWithJpeg(jng, Bytes(progressive.begin(), progressive.end() - 40)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mngStructureSound(c.bytes), c.sound);
        writeFile(dir.path("p.jng"), c.bytes);
        const DecodedPicture o = decodedPicture(dir.path("p.jng"), "jng");
        ASSERT_EQ(o.ok, c.sound) << o.errorText;
        if (c.sound) {
            EXPECT_EQ(o.picture.width, 48);
        }
    }
}

} // namespace
} // namespace tq
