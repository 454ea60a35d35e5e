// The DirectDraw surface check in front of DevIL's reader: the cube maps
// the reader stores face by face.
#include "DecodeHere.h"
#include "core/ByteOrder.h"
#include "picturefiles/checks/DevilCheck.h"

#include "picturefiles/PictureFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tq {
namespace {

using Bytes = std::vector<uint8_t>;

// A 4 x 4 cube map of 32-bit pixels whose caps announce the faces in
// faceBits (0x400 +X, 0x800 -X, 0x1000 +Y, 0x2000 -Y, 0x4000 +Z, 0x8000
// -Z) and which holds heldFaces faces' pixels, face f's every byte 0x10 +
// f; masks, when given, are the pixel format's red, green, blue and alpha
// masks in place of the plain ones.
Bytes cubeFile(uint32_t faceBits, int heldFaces, const uint32_t* masks)
{
    static const uint32_t kPlainMasks[] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u};
    Bytes b(128 + size_t(heldFaces) * 4 * 4 * 4, 0);
    std::memcpy(b.data(), "DDS ", 4);
    putLE32(&b[4], 124);
    putLE32(&b[8], 0x100F);   // caps, height, width, pitch, pixel format
    putLE32(&b[12], 4);
    putLE32(&b[16], 4);
    putLE32(&b[20], 4 * 4);   // row pitch
    putLE32(&b[76], 32);      // pixel format record
    putLE32(&b[80], 0x41);    // RGB with alpha
    putLE32(&b[88], 32);
    for (int i = 0; i < 4; ++i) putLE32(&b[92 + 4 * size_t(i)], (masks ? masks : kPlainMasks)[i]);
    putLE32(&b[108], 0x1008);   // texture, complex
    putLE32(&b[112], 0x200 | faceBits);
    for (int f = 0; f < heldFaces; ++f) std::fill_n(&b[128 + size_t(f) * 64], 64, uint8_t(0x10 + f));
    return b;
}

// DevIL chains each face behind the ones it read before and then looks it
// up by its place among all six, so a face missing before a present one
// made it write that face's pixels through a null pointer (arbitrary masks
// or not), and a cube without +X came out as an unfilled 1 x 1 picture.
// Only a run of faces from +X on is read; it shows +X.
TEST(DdsCheck, CubeMapsAreReadOnlyWhenTheirFacesRunFromPositiveX)
{
    testing::PictureTempDir dir;
    const uint32_t oddMasks[] = {0x00FF0000u, 0x646DFF00u, 0x44490A6Cu, 0x000A5453u};
    struct Case {
        const char* what;
        uint32_t faceBits;
        int heldFaces;
        const uint32_t* masks;
        bool opens;
    };
    const Case cases[] = {
        {"all six faces", 0xFC00, 6, nullptr, true},
        {"+X alone", 0x0400, 1, nullptr, true},
        {"+X, -X, +Y", 0x1C00, 3, nullptr, true},
        {"all six faces, arbitrary masks", 0xFC00, 6, oddMasks, true},
        {"-X missing before +Y", 0x1400, 2, nullptr, false},
        {"-X missing, arbitrary masks", 0x7400, 4, oddMasks, false},
        {"-Z without +Z", 0xBC00, 5, nullptr, false},
        {"-X alone", 0x0800, 1, nullptr, false},
        {"no face", 0, 1, nullptr, false},
        {"six faces announced, five held", 0xFC00, 5, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = cubeFile(c.faceBits, c.heldFaces, c.masks);
        // Checked first: a file the check passes wrongly may crash the
        // library in this process.
        ASSERT_EQ(ddsHeaderSound(bytes), c.opens);
        const std::string path = dir.path("cube.dds");
        testing::writeFile(path, bytes);
        const DecodedPicture o = decodedPicture(path, "dds");
        ASSERT_EQ(o.ok, c.opens);
        if (!o.ok) {
            EXPECT_EQ(o.errorText, kLoadErrorText);
            continue;
        }
        ASSERT_EQ(o.picture.width, 4);
        ASSERT_EQ(o.picture.height, 4);
        if (c.masks) continue;
        for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(o.picture.row(3)[12 + ch], 0x10) << "not the +X face";
    }
}

} // namespace
} // namespace tq
