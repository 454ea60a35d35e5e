// The PNGs and JPEGs decoded straight into a document's buffer come out as
// FreeImage's own load of the same bytes does, pixel for pixel and with the
// same depth; the kinds they leave to FreeImage are declined, and a JPEG
// cut short is refused.
#include "picturefiles/FormatFixtures.h"
#include "picturefiles/checks/PngChecks.h"
#include "picturefiles/decodes/FreeImageBridge.h"
#include "picturefiles/decodes/FreeImageFileLoad.h"
#include "picturefiles/decodes/StraightDecodes.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <png.h>

#include <random>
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

// What a 16-bit PNG of the table below holds beside its samples.
struct Png16Kind {
    int colourType;
    bool interlaced;
    uint32_t gamma;   // the gAMA chunk's value, 0 for none
    bool significantBits;   // an sBIT chunk of fewer bits than 16
    bool transparentColour;   // a tRNS chunk naming a colour the picture holds
};

void appendPngBytes(png_structp png, png_bytep data, size_t n)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// A w x h PNG of kind k written by the PNG library, its samples drawn from
// seed over the whole 16-bit range (so that their low bytes differ from
// their high ones and a gamma rounds them apart), or over the lowest
// sampleBits bits; empty when the library refuses.
Bytes png16File(int w, int h, const Png16Kind& k, uint32_t seed, int sampleBits = 16)
{
    const int channels = k.colourType == PNG_COLOR_TYPE_GRAY ? 1 : k.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                         : k.colourType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    std::mt19937 rng(seed);
    std::vector<Bytes> rows(size_t(h), Bytes(size_t(2 * channels * w)));
    for (Bytes& row : rows)
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = uint8_t(rng() & (i % 2 == 0 ? (1u << (sampleBits - 8)) - 1 : 0xFFu));
    // Every third pixel of the first row is the transparent colour.
    const uint16_t key[3] = {0x1234, 0x5678, 0x9ABC};
    if (k.transparentColour)
        for (int x = 0; x < w; x += 3)
            for (int c = 0; c < channels; ++c) {
                rows[0][size_t(2 * (x * channels + c))] = uint8_t(key[c] >> 8);
                rows[0][size_t(2 * (x * channels + c) + 1)] = uint8_t(key[c]);
            }
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendPngBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 16, k.colourType,
                 k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (k.gamma) png_set_gAMA_fixed(png, info, png_fixed_point(k.gamma));
    if (k.significantBits) {
        png_color_8 bits{};
        bits.red = 12, bits.green = 11, bits.blue = 10, bits.gray = 12, bits.alpha = 9;
        png_set_sBIT(png, info, &bits);
    }
    if (k.transparentColour) {
        png_color_16 colour{};
        colour.red = key[0], colour.green = key[1], colour.blue = key[2], colour.gray = key[0];
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    std::vector<png_bytep> pointers;
    for (Bytes& row : rows) pointers.push_back(row.data());
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

TEST(StraightDecodes, SixteenBitPngsComeOutAsFreeImageLoadsThem)
{
    // Each colour type with each of the chunks that change what the library
    // hands over, alone and together, interlaced or not; on a picture with
    // odd sides and on ones so small that some passes hold no pixel.
    const int colourTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                               PNG_COLOR_TYPE_RGB_ALPHA};
    const struct {
        int w, h;
    } sizes[] = {{37, 23}, {3, 2}, {1, 1}, {1, 9}, {9, 1}};
    uint32_t seed = 1;
    for (const int colourType : colourTypes)
        for (const bool interlaced : {false, true})
            for (const uint32_t gamma : {0u, 45455u, 100000u, 220000u})
                for (const bool significantBits : {false, true})
                    for (const bool transparentColour : {false, true}) {
                        if (transparentColour && (colourType & PNG_COLOR_MASK_ALPHA)) continue;
                        const Png16Kind kind{colourType, interlaced, gamma, significantBits, transparentColour};
                        for (const auto& size : sizes) {
                            SCOPED_TRACE(::testing::Message()
                                         << "colour type " << colourType << (interlaced ? ", interlaced" : "")
                                         << ", gamma " << gamma << (significantBits ? ", sBIT" : "")
                                         << (transparentColour ? ", tRNS" : "") << ", " << size.w << " x "
                                         << size.h);
                            const Bytes bytes = png16File(size.w, size.h, kind, seed++);
                            ASSERT_FALSE(bytes.empty());
                            int expectedDepth = 0;
                            const BitsBuffer expected = freeImageLoadOf(bytes, FIF_PNG, 0, expectedDepth);
                            ASSERT_TRUE(expected.allocated());
                            BitsBuffer got(size.w, size.h);
                            got.fill(0x5A);   // every byte, margin included, is written
                            int16_t depth = 0;
                            ASSERT_EQ(decodePngStraight(HandedBytes::whole(ByteView(bytes)), nullptr, got, depth),
                                      StraightDecode::Decoded);
                            EXPECT_EQ(depth, expectedDepth);
                            EXPECT_EQ(got, expected);
                        }
                    }
}

// A 16-bit PNG's stream is inflated whole through room that a few hundred
// kilobytes of memory take turns holding: on pictures whose rows are many
// times that, of noise (stored blocks and literals) and of a smooth photo
// (long matches), every colour type comes out as FreeImage loads it.
TEST(StraightDecodes, LargeSixteenBitPngsComeOutAsFreeImageLoadsThem)
{
    const int colourTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                               PNG_COLOR_TYPE_RGB_ALPHA};
    for (const int colourType : colourTypes) {
        SCOPED_TRACE(::testing::Message() << "colour type " << colourType);
        const int w = 1501, h = 700;   // rows of 3 to 12 kB, 2 to 8 MB in all
        // Noise of 12 bits a sample: literals, few matches, and a stream
        // smaller than its rows (one larger goes to the rows).
        const Bytes noise = png16File(w, h, Png16Kind{colourType, false, 0, false, false}, 99, 12);
        ASSERT_FALSE(noise.empty());
        const bool colour = (colourType & PNG_COLOR_MASK_COLOR) != 0;
        FIBITMAP* smooth8 = photo(w, h, colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : colour ? 3 : 1);
        FIBITMAP* smooth16 = FreeImage_ConvertToType(smooth8, colourType == PNG_COLOR_TYPE_RGB_ALPHA ? FIT_RGBA16
                                                              : colour                               ? FIT_RGB16
                                                                                                     : FIT_UINT16);
        FreeImage_Unload(smooth8);
        ASSERT_NE(smooth16, nullptr);
        const Bytes smooth = savedByFreeImage(smooth16, FIF_PNG);
        for (const Bytes* bytes : {&noise, &smooth}) {
            if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA && bytes == &smooth) continue;   // no such FreeImage type
            SCOPED_TRACE(bytes == &noise ? "noise" : "smooth");
            int expectedDepth = 0;
            const BitsBuffer expected = freeImageLoadOf(*bytes, FIF_PNG, 0, expectedDepth);
            ASSERT_TRUE(expected.allocated());
            BitsBuffer got(w, h);
            got.fill(0x5A);
            int16_t depth = 0;
            ASSERT_EQ(decodePngStraight(HandedBytes::whole(ByteView(*bytes)), nullptr, got, depth),
                      StraightDecode::Decoded);
            EXPECT_EQ(depth, expectedDepth);
            EXPECT_TRUE(got == expected);
        }
    }
}

// A 16-bit PNG whose data is damaged or cut short is refused, as FreeImage
// refuses it; the cut one already by the PNG check, from its chunks' heads,
// before a row is made.
TEST(StraightDecodes, DamagedSixteenBitPngsAreRefused)
{
    const Png16Kind kinds[] = {{PNG_COLOR_TYPE_RGB, false, 0, false, false},
                               {PNG_COLOR_TYPE_RGB_ALPHA, true, 45455, false, false}};
    for (const Png16Kind& kind : kinds) {
        const Bytes good = png16File(37, 23, kind, 7);
        Bytes cut = good;
        cut.resize(good.size() / 2);
        Bytes flipped = good;
        flipped[good.size() / 2] ^= 0x10;   // inside the image data: its checksum fails
        EXPECT_TRUE(pngChunksWhole(good));
        for (const Bytes* bad : {&cut, &flipped}) {
            SCOPED_TRACE(bad == &cut ? "cut short" : "a byte changed");
            EXPECT_EQ(pngChunksWhole(*bad), bad != &cut);
            int expectedDepth = 0;
            EXPECT_FALSE(freeImageLoadOf(*bad, FIF_PNG, 0, expectedDepth).allocated());
            BitsBuffer got(37, 23);
            int16_t depth = 0;
            EXPECT_EQ(decodePngStraight(HandedBytes::whole(ByteView(*bad)), nullptr, got, depth),
                      StraightDecode::Failed);
        }
    }
}

TEST(StraightDecodes, OtherKindsAreLeftToFreeImageAndCutJpegsRefused)
{
    const int w = 16, h = 12;
    FIBITMAP* palette = FreeImage_ConvertTo8Bits(photo(w, h, 3));
    FIBITMAP* deep = FreeImage_ConvertToType(photo(w + 1, h, 3), FIT_RGB16);
    const struct {
        const char* name;
        FREE_IMAGE_FORMAT fif;
        Bytes bytes;
        StraightDecode expected;
    } cases[] = {
        {"a palette PNG", FIF_PNG, savedByFreeImage(palette, FIF_PNG), StraightDecode::Declined},
        {"a 16-bit PNG of another size", FIF_PNG, savedByFreeImage(deep, FIF_PNG), StraightDecode::Declined},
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
