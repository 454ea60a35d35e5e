// A TIFF's straight decode gives FreeImage's answer: every kind the
// program opens comes out of the TIFF decode as FreeImage's read alone
// makes it (pixels, depth, refusal), the straight decode taking the common
// kinds of 8-bit colour in strips and declining the rest; and a damaged
// file gets the answer FreeImage gives it.
#include "picturefiles/PictureFixtures.h"
#include "picturefiles/decodes/FreeImageBridge.h"
#include "picturefiles/decodes/StraightDecodes.h"
#include "picturefiles/formats/FormatDecodes.h"
#include "picturefiles/formats/PictureFormats.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace tq {
namespace {

using testing::PictureTempDir;

// How a TIFF of the table below is written (by the TIFF library).
struct TiffKind {
    const char* name;
    uint16_t samples = 3;   // 1 grey or palette, 3 colour, 4 colour and an extra sample
    uint16_t bits = 8;
    uint16_t compression = COMPRESSION_LZW;
    uint16_t predictor = PREDICTOR_NONE;
    uint32_t rowsPerStrip = 8;   // 0: tiles of 16 x 16
    uint16_t photometric = PHOTOMETRIC_RGB;
    uint16_t extra = EXTRASAMPLE_UNASSALPHA;   // the fourth sample's meaning; 0xFFFF: none said
    uint16_t orientation = ORIENTATION_TOPLEFT;
    uint16_t planar = PLANARCONFIG_CONTIG;
    bool straight = true;   // the straight decode takes it
    bool byteMap = false;   // a colour map of entries below 256 (of old, a byte each)
};

// Writes a w x h TIFF of kind k at path, its samples drawn from seed
// (every byte of a wide sample too); false when the library refuses.
bool writeTiff(const std::string& path, int w, int h, const TiffKind& k, uint32_t seed)
{
    mFormat::InitFreeImage();   // the library's messages go to the program's handler
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t) return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, k.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, k.samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, k.photometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, k.planar);
    TIFFSetField(t, TIFFTAG_ORIENTATION, k.orientation);
    bool ok = TIFFSetField(t, TIFFTAG_COMPRESSION, k.compression) == 1;
    if (k.predictor != PREDICTOR_NONE) ok = ok && TIFFSetField(t, TIFFTAG_PREDICTOR, k.predictor) == 1;
    if (k.samples == 4 && k.extra != 0xFFFF) TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(1), &k.extra);
    if (k.photometric == PHOTOMETRIC_PALETTE) {
        std::vector<uint16_t> red(256), green(256), blue(256);
        for (size_t i = 0; i < 256; ++i) {
            red[i] = uint16_t(i * 257);
            green[i] = uint16_t(65535 - i * 251);
            blue[i] = uint16_t((i * 7919) & 0xFFFF);
            if (k.byteMap) red[i] >>= 8, green[i] >>= 8, blue[i] >>= 8;
        }
        TIFFSetField(t, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    std::mt19937 rng(seed);
    const int planes = k.planar == PLANARCONFIG_SEPARATE ? k.samples : 1;
    if (k.rowsPerStrip == 0) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, 16u);
        TIFFSetField(t, TIFFTAG_TILELENGTH, 16u);
        std::vector<uint8_t> tile(size_t(TIFFTileSize(t)));
        for (uint32_t i = 0; i < TIFFNumberOfTiles(t); ++i) {
            for (uint8_t& b : tile) b = uint8_t(rng());
            ok = ok && TIFFWriteEncodedTile(t, i, tile.data(), tmsize_t(tile.size())) >= 0;
        }
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, k.rowsPerStrip);
        std::vector<uint8_t> line(size_t(TIFFScanlineSize(t)));
        for (int plane = 0; plane < planes; ++plane)
            for (int y = 0; y < h; ++y) {
                for (uint8_t& b : line) b = uint8_t(rng());
                ok = ok && TIFFWriteScanline(t, line.data(), uint32_t(y), uint16_t(plane)) == 1;
            }
    }
    TIFFClose(t);
    return ok;
}

std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The TIFF at path read as the program reads it, by decode.
OpenedPixels decodedBy(FormatDecode decode, const std::string& path)
{
    const std::optional<PictureFile> file = PictureFile::open(path);
    EXPECT_TRUE(file.has_value());
    if (!file) return {};
    const PictureFormat* row = pictureFormat("tif");
    return decode({*file, "tif", row->read, heapPixels, pictureFormats()});
}

// The two reads give one answer.
void expectSameAnswer(const OpenedPixels& got, const OpenedPixels& library)
{
    EXPECT_EQ(got.ok, library.ok);
    EXPECT_EQ(got.refusal.kind, library.refusal.kind);
    EXPECT_EQ(got.bitsPerPixel, library.bitsPerPixel);
    EXPECT_EQ(got.pixels, library.pixels);
}

TEST(StraightTiff, EveryKindComesOutAsFreeImageReadsIt)
{
    const TiffKind kinds[] = {
        {"RGB, LZW"},
        {"RGB, plain", 3, 8, COMPRESSION_NONE},
        {"RGB, deflate with a predictor", 3, 8, COMPRESSION_ADOBE_DEFLATE, PREDICTOR_HORIZONTAL},
        {"RGB, old deflate", 3, 8, COMPRESSION_DEFLATE},
        {"RGB, PackBits", 3, 8, COMPRESSION_PACKBITS},
        {"RGB, LZW with a predictor, a row a strip", 3, 8, COMPRESSION_LZW, PREDICTOR_HORIZONTAL, 1},
        {"RGB, one strip", 3, 8, COMPRESSION_LZW, PREDICTOR_NONE, 1000},
        {"RGB, turned by the orientation tag", 3, 8, COMPRESSION_LZW, PREDICTOR_NONE, 8, PHOTOMETRIC_RGB,
         EXTRASAMPLE_UNASSALPHA, ORIENTATION_BOTRIGHT},
        {"RGBA", 4},
        {"RGBA premultiplied", 4, 8, COMPRESSION_LZW, PREDICTOR_HORIZONTAL, 8, PHOTOMETRIC_RGB,
         EXTRASAMPLE_ASSOCALPHA},
        {"RGB and a sample of no meaning", 4, 8, COMPRESSION_NONE, PREDICTOR_NONE, 8, PHOTOMETRIC_RGB, 0xFFFF},
        {"grey", 1, 8, COMPRESSION_LZW, PREDICTOR_HORIZONTAL, 8, PHOTOMETRIC_MINISBLACK},
        {.name = "palette", .samples = 1, .compression = COMPRESSION_PACKBITS, .photometric = PHOTOMETRIC_PALETTE},
        {.name = "palette of byte entries", .samples = 1, .compression = COMPRESSION_NONE,
         .photometric = PHOTOMETRIC_PALETTE, .byteMap = true},
        // Left to FreeImage.
        {"RGB in tiles", 3, 8, COMPRESSION_LZW, PREDICTOR_NONE, 0, PHOTOMETRIC_RGB, 0, ORIENTATION_TOPLEFT,
         PLANARCONFIG_CONTIG, false},
        {"RGB in planes", 3, 8, COMPRESSION_LZW, PREDICTOR_NONE, 8, PHOTOMETRIC_RGB, 0, ORIENTATION_TOPLEFT,
         PLANARCONFIG_SEPARATE, false},
        {"RGB of 16 bits", 3, 16, COMPRESSION_LZW, PREDICTOR_NONE, 8, PHOTOMETRIC_RGB, 0, ORIENTATION_TOPLEFT,
         PLANARCONFIG_CONTIG, false},
        {"grey white is zero", 1, 8, COMPRESSION_LZW, PREDICTOR_NONE, 8, PHOTOMETRIC_MINISWHITE, 0,
         ORIENTATION_TOPLEFT, PLANARCONFIG_CONTIG, false},
        {"grey of 4 bits", 1, 4, COMPRESSION_LZW, PREDICTOR_NONE, 8, PHOTOMETRIC_MINISBLACK, 0, ORIENTATION_TOPLEFT,
         PLANARCONFIG_CONTIG, false},
        {"inks", 4, 8, COMPRESSION_LZW, PREDICTOR_NONE, 8, PHOTOMETRIC_SEPARATED, 0xFFFF, ORIENTATION_TOPLEFT,
         PLANARCONFIG_CONTIG, false},
        {"RGB in JPEG", 3, 8, COMPRESSION_JPEG, PREDICTOR_NONE, 8, PHOTOMETRIC_RGB, 0, ORIENTATION_TOPLEFT,
         PLANARCONFIG_CONTIG, false},
        {"a G4 fax", 1, 1, COMPRESSION_CCITTFAX4, PREDICTOR_NONE, 8, PHOTOMETRIC_MINISWHITE, 0, ORIENTATION_TOPLEFT,
         PLANARCONFIG_CONTIG, false},
    };
    const struct {
        int w, h;
    } sizes[] = {{37, 23}, {1, 1}, {16, 17}};
    PictureTempDir dir;
    uint32_t seed = 1;
    for (const TiffKind& kind : kinds)
        for (const auto& size : sizes) {
            SCOPED_TRACE(::testing::Message() << kind.name << ", " << size.w << " x " << size.h);
            const std::string path = dir.path("kind.tif");
            ASSERT_TRUE(writeTiff(path, size.w, size.h, kind, seed++));
            const OpenedPixels library = decodedBy(decodeTiffByLibrary, path);
            ASSERT_TRUE(library.ok);
            expectSameAnswer(decodedBy(decodeTiff, path), library);

            // The straight decode took the kinds it takes, and only them.
            const std::vector<uint8_t> bytes = fileBytes(path);
            BitsBuffer into(size.w, size.h);
            int16_t depth = 0;
            EXPECT_EQ(decodeTiffStraight(HandedBytes::whole(ByteView(bytes)), nullptr, into, depth),
                      kind.straight ? StraightDecode::Decoded : StraightDecode::Declined);
        }
}

TEST(StraightTiff, ADamagedFileGetsFreeImagesAnswer)
{
    // A bit of a strip changed, or a run of its bytes overwritten: the
    // library cannot decode a strip whole, or decodes other samples.
    PictureTempDir dir;
    const std::string path = dir.path("good.tif");
    const TiffKind kinds[] = {{"RGB, LZW"}, {"RGBA, deflate", 4, 8, COMPRESSION_ADOBE_DEFLATE}};
    std::mt19937 rng(5);
    for (const TiffKind& kind : kinds) {
        ASSERT_TRUE(writeTiff(path, 37, 23, kind, 9));
        const std::vector<uint8_t> good = fileBytes(path);
        for (int round = 0; round < 40; ++round) {
            std::vector<uint8_t> bad = good;
            // The strips lie after the 8-byte header, before the directory.
            const size_t at = 8 + rng() % (good.size() / 2);
            if (round % 2) bad[at] = uint8_t(bad[at] ^ (1u << (rng() % 8)));
            else std::fill_n(bad.begin() + std::ptrdiff_t(at), std::min<size_t>(24, bad.size() - at), uint8_t(0xFF));
            SCOPED_TRACE(::testing::Message() << kind.name << (round % 2 ? ": a bit changed at " : ": bytes overwritten at ")
                                              << at);
            const std::string damaged = dir.path("damaged.tif");
            writeBytes(damaged, bad);
            expectSameAnswer(decodedBy(decodeTiff, damaged), decodedBy(decodeTiffByLibrary, damaged));
        }
    }
}

} // namespace
} // namespace tq
