// The Photoshop structure check in front of the library's decoder.
#include "DecodeHere.h"
#include "picturefiles/checks/PsdCheck.h"
#include "picturefiles/decoder/ReadPicture.h"
#include "picturefiles/decodes/FreeImageBridge.h"

#include "picturefiles/FormatFixtures.h"
#include "picturefiles/PictureFixtures.h"
#include "TestSeed.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <ctime>
#include <random>

namespace tq {
namespace {

void be16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}
void be32(std::vector<uint8_t>& v, uint32_t x)
{
    be16(v, x >> 16);
    be16(v, x & 0xFFFF);
}

// A 3 x 2 RGB picture, run-length rows: red rows 10,20,30 / 40,50,60, green
// a run of 7s, blue literal 1,2,3; one resource block.
std::vector<uint8_t> makeRlePsd()
{
    std::vector<uint8_t> v = {'8', 'B', 'P', 'S'};
    be16(v, 1);
    v.insert(v.end(), 6, 0);
    be16(v, 3);   // channels
    be32(v, 2);   // height
    be32(v, 3);   // width
    be16(v, 8);   // depth
    be16(v, 3);   // RGB
    be32(v, 0);   // colour mode data
    std::vector<uint8_t> res = {'8', 'B', 'I', 'M'};
    be16(res, 4000);   // a plug-in resource the reader skips
    res.push_back(0);
    res.push_back(0);   // empty name, padded
    be32(res, 2);
    res.push_back(9);
    res.push_back(9);
    be32(v, uint32_t(res.size()));
    v.insert(v.end(), res.begin(), res.end());
    be32(v, 0);   // layers
    be16(v, 1);   // run-length
    const std::vector<std::vector<uint8_t>> rows = {{2, 10, 20, 30}, {2, 40, 50, 60}, {0xFE, 7}, {0xFE, 7}, {2, 1, 2, 3}, {2, 1, 2, 3}};
    for (const auto& r : rows) be16(v, uint32_t(r.size()));
    for (const auto& r : rows) v.insert(v.end(), r.begin(), r.end());
    return v;
}

TEST(PsdCheck, SoundFileOpensDamagedOnesAreRefused)
{
    testing::PictureTempDir dir;
    const std::vector<uint8_t> good = makeRlePsd();
    ASSERT_TRUE(psdStructureSound(good));
    testing::writeFile(dir.path("good.psd"), good);
    const DecodedPicture h = decodedPicture(dir.path("good.psd"), "psd");
    ASSERT_TRUE(h.ok);
    ASSERT_EQ(h.picture.width, 3);
    EXPECT_EQ(std::vector<uint8_t>(h.picture.bits.begin(), h.picture.bits.begin() + 4), (std::vector<uint8_t>{1, 7, 10, 0}));
    EXPECT_EQ(std::vector<uint8_t>(h.picture.row(1) + 8, h.picture.row(1) + 12), (std::vector<uint8_t>{3, 7, 60, 0}));

    struct Damage {
        const char* what;
        size_t offset;
        uint8_t value;
    };
    const size_t data = good.size() - 20;   // first run-length row
    for (const Damage d : {Damage{"signature", 0, 'X'}, Damage{"version", 5, 2}, Damage{"channels", 13, 0},
                           Damage{"depth", 23, 0xEA}, Damage{"mode", 25, 5}, Damage{"colour data length", 29, 9},
                           Damage{"resource signature", 34, 'X'}, Damage{"resource size", 43, 0x7F},
                           Damage{"compression", data - 13, 3}, Damage{"row count", data - 11, 9},
                           Damage{"run too long", data, 5}, Damage{"repeat too long", data + 8, 0xF0}}) {
        std::vector<uint8_t> bad = good;
        bad[d.offset] = d.value;
        EXPECT_FALSE(psdStructureSound(bad)) << d.what;
        testing::writeFile(dir.path("bad.psd"), bad);
        EXPECT_FALSE(decodedPicture(dir.path("bad.psd"), "psd").ok) << d.what;
    }
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(psdStructureSound(std::vector<uint8_t>(good.begin(), good.begin() + cut))) << cut;
    EXPECT_FALSE(psdFileStructureSound(dir.path("missing.psd")));
}

// ---- The headers the format defines ---------------------------------------------

using testing::Bytes;

enum Mode : uint16_t { Bitmap = 0, Grey = 1, Indexed = 2, Rgb = 3, Cmyk = 4, Multichannel = 7, Duotone = 8, Lab = 9 };

const char* modeName(uint16_t mode)
{
    switch (mode) {
    case Bitmap: return "bitmap";
    case Grey: return "grey";
    case Indexed: return "indexed";
    case Rgb: return "RGB";
    case Cmyk: return "CMYK";
    case Multichannel: return "multichannel";
    case Duotone: return "duotone";
    case Lab: return "Lab";
    default: return "unknown mode";
    }
}

// The 3 x 2 fixtures' channels at 8 bits, pixel by pixel (psdFile stores
// them at each depth). The fourth is an alpha channel, or CMYK's black: no
// ink on the first four pixels, all on the last two (the file stores 255
// for no ink).
const Bytes kPlanes[] = {
    {10, 20, 30, 40, 50, 60},
    {200, 7, 7, 7, 7, 7},
    {1, 2, 3, 4, 5, 255},
    {255, 255, 255, 255, 0, 0},
    {99, 99, 99, 99, 99, 99},
};
// A bitmap's one channel: a set bit is black.
const Bytes kBits = {0, 255, 0, 255, 255, 0};
// Lab's lightness (white, black, a mid grey) with a and b at their middle
// (128 is 0): a neutral picture.
const Bytes kLabPlanes[] = {{255, 0, 128, 255, 0, 128}, Bytes(6, 128), Bytes(6, 128)};
// An indexed file's palette: entry i is red 255 - i, green i, blue 128.
Bytes indexedPalette()
{
    Bytes p;
    for (int i = 0; i < 256; ++i) p.push_back(uint8_t(255 - i));
    for (int i = 0; i < 256; ++i) p.push_back(uint8_t(i));
    p.insert(p.end(), 256, 128);
    return p;
}

Bytes headerTableFile(uint16_t mode, uint16_t depth, uint16_t channels, bool runLength)
{
    std::vector<Bytes> planes;
    for (uint16_t c = 0; c < channels; ++c)
        planes.push_back(mode == Bitmap ? kBits : mode == Lab && c < 3 ? kLabPlanes[c] : kPlanes[std::min<size_t>(c, 4)]);
    return testing::psdFile(mode, depth, 3, 2, planes, runLength, mode == Indexed ? indexedPalette() : Bytes{});
}

// Pixel i of a fixture as its file means it (blue, green, red), where the
// mode gives its channels a colour (a multichannel file of several
// channels holds inks of its own). Lab comes through the library's
// conversion, which is taken within 2 levels: 50.2 lightness (128) is
// sRGB 119.
std::optional<std::array<uint8_t, 3>> meantPixel(uint16_t mode, uint16_t channels, size_t i)
{
    const auto grey = [](uint8_t v) { return std::array<uint8_t, 3>{v, v, v}; };
    const Bytes& p0 = kPlanes[0];
    switch (mode) {
    case Bitmap: return grey(uint8_t(255 - kBits[i]));
    case Grey:
    case Duotone: return grey(p0[i]);
    case Multichannel:
        if (channels == 1) return grey(p0[i]);
        return std::nullopt;
    case Indexed: return std::array<uint8_t, 3>{128, p0[i], uint8_t(255 - p0[i])};
    case Rgb: return std::array<uint8_t, 3>{kPlanes[2][i], kPlanes[1][i], p0[i]};
    case Cmyk:
        if (kPlanes[3][i] == 0) return grey(0);
        return std::array<uint8_t, 3>{kPlanes[2][i], kPlanes[1][i], p0[i]};
    case Lab: return grey(kLabPlanes[0][i] == 128 ? 119 : kLabPlanes[0][i]);
    default: return std::nullopt;
    }
}

// Which headers open, written apart from the check: the colour modes with
// the depths and channel counts the format defines open; every other
// header is refused as a damaged file is, however its rows are coded,
// among them each one a reader would show as a picture the file does not
// hold (a 1-bit grey file all black, a 1-bit RGB one as grey, an indexed
// one of 16 or 32 bits without its palette, a CMYK file without its
// black, 32-bit CMYK and Lab as noise).
struct HeaderRow {
    uint16_t mode;
    uint16_t depth;
    uint16_t channels;
    bool opens;
};
const HeaderRow kHeaderTable[] = {
    {Bitmap, 1, 1, true},
    {Grey, 8, 1, true},
    {Grey, 16, 1, true},
    {Grey, 32, 1, true},
    {Grey, 8, 2, true},
    {Indexed, 8, 1, true},
    {Rgb, 8, 3, true},
    {Rgb, 8, 4, true},
    {Rgb, 16, 3, true},
    {Rgb, 16, 4, true},
    {Rgb, 32, 3, true},
    {Rgb, 32, 4, true},
    {Cmyk, 8, 4, true},
    {Cmyk, 8, 5, true},
    {Cmyk, 16, 4, true},
    {Lab, 8, 3, true},
    {Lab, 16, 3, true},
    {Lab, 8, 4, true},
    {Duotone, 8, 1, true},
    {Duotone, 16, 1, true},
    {Multichannel, 8, 1, true},
    {Multichannel, 16, 1, true},
    {Multichannel, 8, 3, true},
    {Multichannel, 16, 2, true},

    {Grey, 1, 1, false},
    {Multichannel, 1, 1, false},
    {Multichannel, 1, 3, false},
    {Rgb, 1, 3, false},
    {Indexed, 16, 1, false},
    {Indexed, 32, 1, false},
    {Cmyk, 8, 3, false},
    {Cmyk, 32, 4, false},
    {Lab, 32, 3, false},
    {Bitmap, 8, 1, false},
    {Bitmap, 16, 1, false},
    {Indexed, 1, 1, false},
    {Duotone, 1, 1, false},
    {Duotone, 32, 1, false},
    {Multichannel, 32, 1, false},
    {Rgb, 8, 1, false},
    {Rgb, 8, 2, false},
    {Rgb, 16, 2, false},
    {Cmyk, 16, 3, false},
    {Lab, 8, 2, false},
    {5, 8, 3, false},    // a mode the format does not have
    {6, 8, 1, false},
    {Rgb, 24, 3, false},   // nor a depth
    {Cmyk, 0, 4, false},
    {Rgb, 8, 57, false},   // more channels than it allows
};

TEST(PsdCheck, HeadersOpenOnlyAsTheFormatDefinesThem)
{
    testing::PictureTempDir dir;
    for (const HeaderRow row : kHeaderTable) {
        SCOPED_TRACE(std::string(modeName(row.mode)) + ", " + std::to_string(row.depth) + " bits, " +
                     std::to_string(row.channels) + " channels");
        std::vector<DecodedPicture> decoded;
        for (const bool runLength : {false, true}) {
            SCOPED_TRACE(runLength ? "run-length rows" : "raw rows");
            const Bytes file = headerTableFile(row.mode, row.depth, row.channels, runLength);
            EXPECT_EQ(psdStructureSound(file), row.opens);
            testing::writeFile(dir.path("table.psd"), file);
            decoded.push_back(decodedPicture(dir.path("table.psd"), "psd"));
            const DecodedPicture& d = decoded.back();
            if (!row.opens) {
                EXPECT_FALSE(d.ok);
                EXPECT_EQ(d.errorText, kLoadErrorText);
                continue;
            }
            EXPECT_TRUE(d.ok) << d.errorText;
            if (!d.ok) continue;
            EXPECT_EQ(d.picture.width, 3);
            EXPECT_EQ(d.picture.height, 2);
            if (d.picture.width != 3 || d.picture.height != 2) continue;
            for (size_t i = 0; i < 6; ++i) {
                const uint8_t* px = d.picture.row(int(i / 3)) + 4 * (i % 3);
                const std::array<uint8_t, 3> got{px[0], px[1], px[2]};
                const std::optional<std::array<uint8_t, 3>> meant = meantPixel(row.mode, row.channels, i);
                if (!meant) continue;
                const int within = row.mode == Lab ? 2 : 0;
                for (size_t c = 0; c < 3; ++c)
                    EXPECT_LE(std::abs(int(got[c]) - int((*meant)[c])), within)
                        << "pixel " << i << ": " << int(got[2]) << ", " << int(got[1]) << ", " << int(got[0]);
            }
        }
        // The two codings of one picture give the same picture.
        if (row.opens && decoded[0].ok && decoded[1].ok) {
            EXPECT_EQ(decoded[0].picture.bits, decoded[1].picture.bits);
            EXPECT_EQ(decoded[0].bitsPerPixel, decoded[1].bitsPerPixel);
        }
    }
}

// A 32-bit picture's run-length rows, which the library refuses, are handed
// to it as the raw rows it reads: the file it is handed is the raw-coded
// file of the same picture, without its metadata. Rows that do not add up
// hand nothing over.
TEST(PsdCheck, ThirtyTwoBitRunLengthRowsAreHandedRaw)
{
    testing::PictureTempDir dir;
    // Grey, 3 x 2: a row of zeros (one repeat run of 12 bytes: F5 00) and a
    // row of three equal floats (a literal run: 0B and 12 bytes).
    const std::vector<Bytes> plane = {{0, 0, 0, 5, 5, 5}};
    const Bytes raw = testing::psdFile(Grey, 32, 3, 2, plane, false);
    const Bytes runLength = testing::psdFile(Grey, 32, 3, 2, plane, true);
    const size_t table = runLength.size() - 19, data = table + 4;
    ASSERT_EQ(std::vector<uint8_t>(runLength.begin() + std::ptrdiff_t(table), runLength.begin() + std::ptrdiff_t(data + 3)),
              (Bytes{0, 2, 0, 13, 0xF5, 0, 0x0B}));
    EXPECT_EQ(psdWithRawRows(runLength).joined(), raw);
    EXPECT_EQ(psdWithRawRows(testing::psdWithResource(runLength, 1028, Bytes(6, 'i'))).joined(), raw);
    EXPECT_EQ(psdWithRawRows(raw).joined(), raw);
    testing::writeFile(dir.path("raw.psd"), raw);
    testing::writeFile(dir.path("rle.psd"), runLength);
    const DecodedPicture fromRaw = decodedPicture(dir.path("raw.psd"), "psd");
    const OpenedPixels fromRunLength = readPicture({dir.path("rle.psd"), "psd", {}});
    ASSERT_TRUE(fromRaw.ok);
    ASSERT_TRUE(fromRunLength.ok) << fromRunLength.errorText;
    EXPECT_EQ(DibRecord::fromPixels(fromRunLength.pixels).bits, fromRaw.picture.bits);
    EXPECT_EQ(fromRunLength.bitsPerPixel, 32);

    // A no-op byte (80) may follow a row's last run.
    Bytes padded = testing::insertedAt(runLength, data + 2, {0x80});
    padded[table + 1] = 3;
    EXPECT_EQ(psdWithRawRows(padded).joined(), raw);

    struct Damage {
        const char* what;
        std::vector<std::pair<size_t, uint8_t>> bytes;   // offset, value
    };
    const Damage damages[] = {
        {"a repeat run across its row's end", {{data, 0xF4}}},
        {"a repeat run short of its row's end", {{data, 0xF6}}},
        {"a literal run past its row's length", {{data + 2, 0x0C}}},
        {"a row's length too short for its runs", {{table + 1, 1}}},
        {"a row's length past the file's end", {{table + 3, 14}}},
        {"a row longer than its runs", {{table + 1, 3}, {table + 3, 12}}},
        // 56 channels of 30000 x 30000: judged by its rows' lengths before
        // any room is made for them.
        {"a picture far larger than its rows", {{13, 56}, {16, 0x75}, {17, 0x30}, {20, 0x75}, {21, 0x30}}},
    };
    for (const Damage& d : damages) {
        Bytes bad = runLength;
        for (const auto& [at, value] : d.bytes) bad[at] = value;
        EXPECT_TRUE(psdWithRawRows(bad).empty()) << d.what;
        EXPECT_FALSE(psdStructureSound(bad)) << d.what;
        testing::writeFile(dir.path("bad.psd"), bad);
        EXPECT_TRUE(damagedFileRefusal(decodedPicture(dir.path("bad.psd"), "psd").errorText)) << d.what;
    }
    for (size_t cut = 0; cut < runLength.size(); ++cut)
        EXPECT_TRUE(psdWithRawRows(ByteView(runLength).first(cut)).empty()) << cut;
}

// Random damage to a run-length file never reaches the decoder unchecked,
// nor do a 32-bit file's rows decoded here.
TEST(PsdCheck, MutatedRunLengthFilesFailCleanly)
{
    testing::PictureTempDir dir;
    const char* env = std::getenv("TQ_FUZZ_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 300;
    const unsigned seed = testing::testSeed(7u, true);
    TQ_SEED_TRACE(seed);
    std::mt19937 rng(seed);
    for (const Bytes& good : {makeRlePsd(), headerTableFile(Rgb, 32, 3, true)}) {
        for (int i = 0; i < rounds; ++i) {
            std::vector<uint8_t> bad = good;
            for (int k = 0; k < 1 + i % 4; ++k) bad[std::uniform_int_distribution<size_t>(0, bad.size() - 1)(rng)] = uint8_t(rng());
            testing::writeFile(dir.path("m.psd"), bad);
            const DecodedPicture h = decodedPicture(dir.path("m.psd"), "psd");
            if (h.ok) {
                EXPECT_EQ(h.picture.bits.size(), 4u * size_t(h.picture.width) * size_t(h.picture.height));
            }
        }
    }
}

} // namespace
} // namespace tq
