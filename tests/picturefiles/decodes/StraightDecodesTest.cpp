// The PNGs and JPEGs decoded straight into a document's buffer come out as
// FreeImage's own load of the same bytes does, pixel for pixel and with the
// same depth; the kinds they leave to FreeImage are declined, and a JPEG
// cut short is refused.
#include "picturefiles/FormatFixtures.h"
#include "picturefiles/decodes/FreeImageBridge.h"
#include "picturefiles/decodes/FreeImageFileLoad.h"
#include "picturefiles/decodes/StraightDecodes.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <string>

namespace tq {
namespace {

using namespace testing;

// A photograph-like 8-bit picture of the given samples per pixel: smooth,
// with texture, so that subsampling and smoothing show.
FIBITMAP* photo(int w, int h, int samples)
{
    FIBITMAP* dib = FreeImage_Allocate(w, h, 8 * samples);
    if (samples == 1) {
        RGBQUAD* palette = FreeImage_GetPalette(dib);
        for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < samples; ++c)
                row[x * samples + c] = uint8_t((x * (3 + c) + y * (5 - c) + ((x * y) % 7) * 9) & 0xFF);
    }
    return dib;
}

// FreeImage's load of bytes as a document holds it, and its depth.
BitsBuffer freeImageLoadOf(const Bytes& bytes, FREE_IMAGE_FORMAT fif, int flags, int& depth)
{
    FIBITMAP* dib = freeImageLoadBytes(fif, ByteView(bytes), flags);
    BitsBuffer bits;
    if (!dib) return bits;
    depth = int(FreeImage_GetBPP(dib));
    EXPECT_TRUE(mFormat::FreeImage_Bits_From_DIB(dib, bits));
    FreeImage_Unload(dib);
    return bits;
}

// A PNG with a gamma chunk after its header.
Bytes withGamma(const Bytes& png, uint32_t gamma)
{
    Bytes chunk, data;
    addBE32(data, gamma);
    addChunk(chunk, "gAMA", data);
    Bytes out = png;
    out.insert(out.begin() + 33, chunk.begin(), chunk.end());
    return out;
}

TEST(StraightDecodes, EachKindComesOutAsFreeImageLoadsIt)
{
    struct Case {
        const char* name;
        FREE_IMAGE_FORMAT fif;
        Bytes bytes;
    };
    const int w = 37, h = 23;   // odd sides: partial blocks and subsampled edges
    const std::vector<Case> cases = {
        {"JPEG 4:2:0", FIF_JPEG, savedByFreeImage(photo(w, h, 3), FIF_JPEG, JPEG_QUALITYGOOD | JPEG_SUBSAMPLING_420)},
        {"JPEG 4:2:2", FIF_JPEG, savedByFreeImage(photo(w, h, 3), FIF_JPEG, JPEG_QUALITYGOOD | JPEG_SUBSAMPLING_422)},
        {"JPEG 4:4:4", FIF_JPEG, savedByFreeImage(photo(w, h, 3), FIF_JPEG, JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_444)},
        {"JPEG progressive", FIF_JPEG, savedByFreeImage(photo(w, h, 3), FIF_JPEG, JPEG_PROGRESSIVE)},
        {"JPEG grey", FIF_JPEG, savedByFreeImage(photo(w, h, 1), FIF_JPEG, JPEG_QUALITYNORMAL)},
        {"PNG RGB", FIF_PNG, savedByFreeImage(photo(w, h, 3), FIF_PNG)},
        {"PNG RGBA", FIF_PNG, savedByFreeImage(photo(w, h, 4), FIF_PNG)},
        {"PNG interlaced", FIF_PNG, savedByFreeImage(photo(w, h, 3), FIF_PNG, PNG_INTERLACED)},
        {"PNG with a gamma", FIF_PNG, withGamma(savedByFreeImage(photo(w, h, 3), FIF_PNG), 100000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int expectedDepth = 0;
        const BitsBuffer expected = freeImageLoadOf(c.bytes, c.fif, c.fif == FIF_JPEG ? JPEG_ACCURATE : 0, expectedDepth);
        ASSERT_TRUE(expected.allocated());
        BitsBuffer got(w, h);
        got.fill(0x5A);   // every byte, margin included, is written
        int16_t depth = 0;
        const HandedBytes input = HandedBytes::whole(ByteView(c.bytes));
        const StraightDecode result = c.fif == FIF_JPEG ? decodeJpegStraight(input, nullptr, got, depth)
                                                        : decodePngStraight(input, nullptr, got, depth);
        ASSERT_EQ(result, StraightDecode::Decoded);
        EXPECT_EQ(depth, expectedDepth);
        EXPECT_EQ(got, expected);
    }
}

TEST(StraightDecodes, OtherKindsAreLeftToFreeImageAndCutJpegsRefused)
{
    const int w = 16, h = 12;
    FIBITMAP* palette = FreeImage_ConvertTo8Bits(photo(w, h, 3));
    FIBITMAP* deep = FreeImage_ConvertToType(photo(w, h, 3), FIT_RGB16);
    const struct {
        const char* name;
        FREE_IMAGE_FORMAT fif;
        Bytes bytes;
        StraightDecode expected;
    } cases[] = {
        {"a palette PNG", FIF_PNG, savedByFreeImage(palette, FIF_PNG), StraightDecode::Declined},
        {"a 16-bit PNG", FIF_PNG, savedByFreeImage(deep, FIF_PNG), StraightDecode::Declined},
        {"a JPEG of another size", FIF_JPEG, savedByFreeImage(photo(w + 1, h, 3), FIF_JPEG), StraightDecode::Declined},
        {"not a PNG", FIF_PNG, Bytes(64, 7), StraightDecode::Failed},
        {"not a JPEG", FIF_JPEG, Bytes(64, 7), StraightDecode::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BitsBuffer got(w, h);
        int16_t depth = 0;
        const HandedBytes input = HandedBytes::whole(ByteView(c.bytes));
        EXPECT_EQ(c.fif == FIF_JPEG ? decodeJpegStraight(input, nullptr, got, depth)
                                    : decodePngStraight(input, nullptr, got, depth),
                  c.expected);
    }

    // A JPEG cut inside its coded data and closed with an end mark: the
    // library says the data stopped early.
    Bytes cut = savedByFreeImage(photo(64, 48, 3), FIF_JPEG, JPEG_QUALITYSUPERB);
    cut.resize(cut.size() * 2 / 3);
    cut.insert(cut.end(), {0xFF, 0xD9});
    BitsBuffer got(64, 48);
    int16_t depth = 0;
    EXPECT_EQ(decodeJpegStraight(HandedBytes::whole(ByteView(cut)), nullptr, got, depth), StraightDecode::Failed);
}

} // namespace
} // namespace tq
