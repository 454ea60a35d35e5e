// Reading a picture file: the loader chosen by extension, the picture that
// a document takes, and refusals.
#include "DecodeHere.h"
#include "core/PictureMemory.h"
#include "picturefiles/PictureBudget.h"
#include "picturefiles/decodes/PictureLoader.h"
#include "picturefiles/formats/PictureRouting.h"
#include "picturefiles/formats/SavePicture.h"
#include "picturefiles/decoder/ReadPicture.h"
#include "program/ProgramContext.h"
#include "picturefiles/checks/BitmapChecks.h"
#include "picturefiles/checks/PngChecks.h"
#include "picturefiles/checks/TiffChecks.h"

#include "picturefiles/FormatFixtures.h"
#include "picturefiles/PictureFixtures.h"
#include "TestSeed.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <set>

namespace tq {
namespace {

using namespace testing;
using testing::makePicture;
using testing::PictureTempDir;
using testing::readFile;
using testing::writeFile;
using Bytes = std::vector<uint8_t>;

TEST(OpenPicture, PlatformLoaderExtensions)
{
    for (const char* ext : {"gif", "wmf", "emf", "dib", "bmp", "BMP", "Gif", "eMf"}) EXPECT_TRUE(opensThroughPlatformLoader(ext)) << ext;
    for (const char* ext : {"png", "jpg", "tif", "pcx", "sgi", "", "gifx"}) EXPECT_FALSE(opensThroughPlatformLoader(ext)) << ext;
}

// Names the open dialogs offer beside their format's main one: a file so
// named opens, through every reader that goes by the name, as the same
// file under its kin's name.
TEST(OpenPicture, KinExtensionsOpenAsTheirKin)
{
    PictureTempDir dir;
    const DibRecord pic = makePicture(7, 5);
    ASSERT_TRUE(mBitmap::SaveImageFile(dir.path("x.jpg"), "jpg", pic));
    ASSERT_TRUE(mBitmap::SaveImageFile(dir.path("x.bmp"), "bmp", pic));
    writeFile(dir.path("x.ras"), rasFile(7, 5));
    struct Case {
        const char* alias;
        const char* kin;
    };
    for (const Case c : {Case{"jpe", "jpg"}, Case{"jif", "jpg"}, Case{"JPE", "jpg"}, Case{"rle", "bmp"},
                         Case{"Rle", "bmp"}, Case{"sun", "ras"}, Case{"SUN", "ras"}}) {
        SCOPED_TRACE(c.alias);
        const std::string kinPath = dir.path(std::string("x.") + c.kin);
        const std::string path = dir.path(std::string("y.") + c.alias);
        std::filesystem::copy_file(kinPath, path, std::filesystem::copy_options::overwrite_existing);
        const DecodedPicture kin = decodedPicture(kinPath, c.kin);
        ASSERT_TRUE(kin.ok);
        const DecodedPicture opened = decodedPicture(path, c.alias);
        ASSERT_TRUE(opened.ok) << opened.errorText;
        EXPECT_EQ(opened.picture.bits, kin.picture.bits);
        // The properties name the reader from the routing table.
        const DecodedPicture routed = decodedPicture(path, c.alias, mBitmap::readRoute(c.alias));
        ASSERT_TRUE(routed.ok);
        EXPECT_EQ(routed.picture.bits, kin.picture.bits);
    }
}

// A FreeImage image of the given kind, w x h, with known colours.
FIBITMAP* makeImage(const std::string& kind, int w, int h)
{
    if (kind == "palette" || kind == "grey") {
        FIBITMAP* dib = FreeImage_Allocate(w, h, 8);
        RGBQUAD* pal = FreeImage_GetPalette(dib);
        for (int i = 0; i < 256; ++i)
            pal[i] = kind == "grey" ? RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0} : RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) FreeImage_GetScanLine(dib, h - 1 - y)[x] = BYTE((x * 7 + y * 13) & 0xFF);
        return dib;
    }
    const int bpp = kind == "rgb32" ? 32 : 24;
    FIBITMAP* dib = FreeImage_Allocate(w, h, bpp);
    for (int y = 0; y < h; ++y) {
        BYTE* line = FreeImage_GetScanLine(dib, h - 1 - y);
        for (int x = 0; x < w; ++x) {
            BYTE* p = line + x * (bpp / 8);
            p[0] = BYTE(x);
            p[1] = BYTE(y);
            p[2] = BYTE(x + y);
            if (bpp == 32) p[3] = BYTE(x * 3);   // alpha, not part of the document
        }
    }
    return dib;
}

// The colour (blue, green, red) the test image has at (x, y).
std::array<uint8_t, 3> expectedColour(const std::string& kind, int x, int y)
{
    if (kind == "palette" || kind == "grey") {
        const int i = (x * 7 + y * 13) & 0xFF;
        if (kind == "grey") return {uint8_t(i), uint8_t(i), uint8_t(i)};
        return {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)};
    }
    return {uint8_t(x), uint8_t(y), uint8_t(x + y)};
}

TEST(OpenPicture, PaletteGreyAndTrueColourFilesOpenAtTheirExactSize)
{
    PictureTempDir dir;
    struct Size {
        int w, h;
    };
    for (const std::string kind : {"palette", "grey", "rgb24", "rgb32"})
        for (const Size s : {Size{7, 5}, Size{50, 40}, Size{1000, 50}})
            for (const auto& [ext, fif] : {std::pair{"png", FIF_PNG}, std::pair{"bmp", FIF_BMP}, std::pair{"tif", FIF_TIFF}}) {
                SCOPED_TRACE(kind + " " + ext + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
                FIBITMAP* dib = makeImage(kind, s.w, s.h);
                const std::string path = dir.path(kind + "." + ext);
                ASSERT_TRUE(FreeImage_Save(fif, dib, path.c_str(), 0));
                FreeImage_Unload(dib);
                const DecodedPicture o = decodedPicture(path, ext);
                ASSERT_TRUE(o.ok);
                ASSERT_EQ(o.picture.width, s.w);
                ASSERT_EQ(o.picture.height, s.h);
                EXPECT_EQ(o.bitsPerPixel, kind == "rgb24" ? 24 : kind == "rgb32" ? 32 : 8);
                EXPECT_EQ(o.picture.header, BitsHeader::forDib(s.w, s.h));
                bool same = true;
                for (int y = 0; y < s.h && same; ++y)
                    for (int x = 0; x < s.w && same; ++x) {
                        const uint8_t* p = o.picture.row(y) + 4 * x;
                        const auto want = expectedColour(kind, x, y);
                        same = p[0] == want[0] && p[1] == want[1] && p[2] == want[2] && p[3] == 0;
                        EXPECT_TRUE(same) << "at " << x << "," << y;
                    }
            }
}

TEST(OpenPicture, UnreadableAndOversizedFilesAreRefused)
{
    PictureTempDir dir;
    // Metafiles have no reader here; nor have empty or foreign files.
    writeFile(dir.path("m.wmf"), {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0});
    writeFile(dir.path("m.emf"), {1, 0, 0, 0, 0x6C, 0, 0, 0});
    writeFile(dir.path("empty.png"), {});
    writeFile(dir.path("text.jpg"), {'h', 'e', 'l', 'l', 'o'});
    for (const char* name : {"m.wmf", "m.emf", "empty.png", "text.jpg", "none.gif", "none.png"}) {
        SCOPED_TRACE(name);
        const std::string ext = std::filesystem::path(name).extension().string().substr(1);
        const DecodedPicture o = decodedPicture(dir.path(name), ext);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.errorText, "Unexpected error loading image");
        EXPECT_EQ(o.picture.width, 0);
    }
}

// A picture wider or taller than the program's largest side is refused
// with its size, as one too large for the memory is, by each reader that
// reads the size first: FreeImage's header, the platform's reader (a
// bitmap, a GIF's screen) and DevIL. The largest side still opens.
TEST(OpenPicture, PicturesWithASideBeyondTheLimitAreRefusedWithTheirSize)
{
    PictureTempDir dir;
    constexpr int kOver = kMaxPictureSide + 1;
    FIBITMAP* wide = FreeImage_Allocate(kOver, 1, 8);
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, wide, dir.path("wide.png").c_str(), 0));
    ASSERT_TRUE(FreeImage_Save(FIF_BMP, wide, dir.path("wide.bmp").c_str(), 0));
    ASSERT_TRUE(FreeImage_Save(FIF_TIFF, wide, dir.path("wide.tif").c_str(), 0));
    FreeImage_Unload(wide);
    FIBITMAP* tall = FreeImage_Allocate(8, kOver, 24);
    ASSERT_TRUE(FreeImage_Save(FIF_JPEG, tall, dir.path("tall.jpg").c_str(), 0));
    ASSERT_TRUE(FreeImage_Save(FIF_TARGA, tall, dir.path("tall.tga").c_str(), 0));
    FreeImage_Unload(tall);
    // A screen 40000 pixels wide holding a picture of one pixel: clear
    // code, colour 0, end code, three bits each.
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 0x40, 0x9C, 1, 0, 0x80, 0, 0, 1, 2, 3, 4, 5, 6};
    gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B});
    writeFile(dir.path("screen.gif"), gif);
    writeFile(dir.path("wide.lif"), lifFile(kOver, 1));

    const struct {
        const char* name;
        int w, h;
    } cases[] = {
        {"wide.png", kOver, 1}, {"wide.bmp", kOver, 1}, {"wide.tif", kOver, 1},   {"tall.jpg", 8, kOver},
        {"tall.tga", 8, kOver}, {"screen.gif", 40000, 1}, {"wide.lif", kOver, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string ext = std::filesystem::path(c.name).extension().string().substr(1);
        const DecodedPicture o = decodedPicture(dir.path(c.name), ext);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.errorText, pictureTooLargeToOpenText(c.w, c.h));
    }
    EXPECT_EQ(pictureTooLargeToOpenText(kOver, 1),
              "This picture is too large to open: 32768 x 1 pixels; a side may have at most 32767 pixels.");

    FIBITMAP* edge = FreeImage_Allocate(kMaxPictureSide, 1, 8);
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, edge, dir.path("edge.png").c_str(), 0));
    FreeImage_Unload(edge);
    const DecodedPicture o = decodedPicture(dir.path("edge.png"), "png");
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(o.picture.width, kMaxPictureSide);
}

// Every format whose header states the picture's size names it when a side
// is past the largest, whatever else the file holds (here a sound small
// picture whose header was made to claim a width of 40000, or a header
// alone), as the formats the libraries read a header of do; and a claim
// within the sides but past the memory budget is named with the memory.
TEST(OpenPicture, AHeaderClaimingASideBeyondTheLimitIsNamedInEveryFormat)
{
    ScopedContext context;
    PictureTempDir dir;
    constexpr uint32_t kWide = 40000;
    const auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    const auto be16At = [](Bytes b, size_t at) { putBE16(b.data() + at, uint16_t(kWide)); return b; };
    const auto le16At = [](Bytes b, size_t at) { putLE16(b.data() + at, uint16_t(kWide)); return b; };
    const auto be32At = [](Bytes b, size_t at) { putBE32(b.data() + at, kWide); return b; };
    const auto le32At = [](Bytes b, size_t at) { putLE32(b.data() + at, kWide); return b; };
    const Bytes ilbm = ilbmFile(7, 5, true);
    const char kBmhd[] = "BMHD";
    const size_t bmhd = size_t(std::search(ilbm.begin(), ilbm.end(), kBmhd, kBmhd + 4) - ilbm.begin());
    Bytes pcx = pcx8File(7, 5);
    putLE16(pcx.data() + 8, uint16_t(kWide - 1));   // the last column
    // Type 0, no extension headers, then the sides in 7-bit groups.
    const Bytes wbmp = {0, 0, 0x82, 0xB8, 0x40, 5, 0xFF, 0xFF};
    struct Case {
        const char* ext;
        Bytes file;
        uint32_t h;
    };
    const Case cases[] = {
        {"ppm", text("P6\n40000 5\n255\n\x10\x20\x30"), 5},
        {"pgm", text("P5 40000 # a comment\n5 255\n\x10"), 5},
        {"pbm", text("P4\n40000\n5\n\x10"), 5},
        {"ppm", text("P3\n40000 5\n255\n1 2 3\n"), 5},
        {"pgm", text("P2\n40000 5\n255\n1 2 3\n"), 5},
        {"pbm", text("P1\n40000 5\n1 0 1\n"), 5},
        {"ras", be32At(rasFile(7, 5), 4), 5},
        {"sun", be32At(rasFile(7, 5), 4), 5},
        {"sgi", be16At(sgiRleFile(7, 5), 6), 5},
        {"rgb", be16At(sgi16File(7, 5, 3, false), 6), 5},
        {"dds", le32At(ddsFile(8, 4, false), 16), 4},
        {"dds", le32At(ddsFile(8, 8, true), 16), 8},
        {"cut", le16At(cutFile(7, 5), 0), 5},
        {"iff", be16At(ilbm, bmhd + 8), 5},
        {"lbm", be16At(ilbm, bmhd + 8), 5},
        {"pcx", pcx, 5},
        {"wbmp", wbmp, 5},
        {"pix", be16At(pixFile(7, 5), 0), 5},
        {"pxr", le16At(pxrFile(7, 5), 418), 5},
        {"raw", le32At(Bytes{7, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 1, 1}, 0), 5},
        {"pic", be16At(picFile(7, 5), 92), 5},
        {"wal", le32At(walFile(16, 8), 32), 8},
        {"mdl", le32At(mdlFile(8, 4), 244 + 68), 4},
        {"psd", be32At(psdByFreeImage(7, 5), 18), 5},
        {"xpm", text("/* XPM */\nstatic char *t[] = {\n\"40000 5 1 1\",\n\"a c red\",\n\"aaaa\"\n};\n"), 5},
        {"tga", le16At(tgaColourMappedFile(false, 0, 24, {1, 2, 3}, {{0, 0}, {0, 0}}), 12), 2},
        {"tga", le16At(tgaGreyAlphaFile(true, {{{1, 2}, {3, 4}}}), 12), 1},
        {"mng", mngFile(int(kWide), 1), 1},
        {"jng", jngFile(int(kWide), 1), 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ext) + " " + std::to_string(n));
        const std::string path = dir.path("wide" + std::to_string(n++) + "." + c.ext);
        writeFile(path, c.file);
        const DecodedPicture o = decodedPicture(path, c.ext);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.errorText, "This picture is too large to open: 40000 x " + std::to_string(c.h) +
                                   " pixels; a side may have at most 32767 pixels.");
    }

    // 60 x 50 pixels, where the budget holds 50 x 50: the memory named.
    setPictureMemoryBudget(4 * 50 * 50);
    Bytes ras = rasFile(7, 5), dds = ddsFile(8, 4, false);
    putBE32(ras.data() + 4, 60);
    putBE32(ras.data() + 8, 50);
    putLE32(dds.data() + 16, 60);
    putLE32(dds.data() + 12, 50);
    const Case budget[] = {{"ppm", text("P6\n60 50\n255\n\x10"), 50}, {"ras", ras, 50}, {"dds", dds, 50}};
    for (const Case& c : budget) {
        SCOPED_TRACE(c.ext);
        const std::string path = dir.path(std::string("big.") + c.ext);
        writeFile(path, c.file);
        const DecodedPicture o = decodedPicture(path, c.ext);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.errorText, pictureTooLargeToOpenText(60, 50));
    }

    // A side past what 64 bits hold is damage, never named as the largest
    // number they hold; one that fits is named as the file writes it.
    const auto xpmOfHeight = [&](const std::string& h) {
        return text("/* XPM */\nstatic char *t[] = {\n\"5 " + h + " 1 1\",\n\"a c red\",\n\"aaaaa\"\n};\n");
    };
    const std::string path = dir.path("high.xpm");
    writeFile(path, xpmOfHeight("99999999999999999999"));
    const DecodedPicture past = decodedPicture(path, "xpm");
    EXPECT_FALSE(past.ok);
    EXPECT_EQ(past.errorText, kLoadErrorText);
    writeFile(path, xpmOfHeight("99999999999"));
    EXPECT_EQ(decodedPicture(path, "xpm").errorText, pictureTooLargeToOpenText(5, 99999999999));
    // So with a portable map's header numbers, which were cut after ten
    // digits, the rest taken for the next number.
    for (const char* kind : {"P5", "P2"}) {
        writeFile(dir.path("high.pgm"), text(std::string(kind) + "\n5 99999999999999999999\n255\n\x10"));
        EXPECT_EQ(decodedPicture(dir.path("high.pgm"), "pgm").errorText, kLoadErrorText) << kind;
    }
    writeFile(dir.path("high.pgm"), text("P5\n5 99999999999\n255\n\x10"));
    EXPECT_EQ(decodedPicture(dir.path("high.pgm"), "pgm").errorText, pictureTooLargeToOpenText(5, 99999999999));
}

// A FreeImage image of the given depth, w x h, from a 24-bit picture of
// changing colours: "1" (threshold), "4", "8grey", "8pal" (quantised), "16"
// (5-6-5), "24", "32" (with an alpha the document does not take), "48" and
// "64" (16 bits a channel), "g16" (16-bit grey).
FIBITMAP* imageOfDepth(const std::string& kind, int w, int h)
{
    FIBITMAP* base = FreeImage_Allocate(w, h, 24);
    for (int y = 0; y < h; ++y) {
        BYTE* line = FreeImage_GetScanLine(base, y);
        for (int x = 0; x < w; ++x) {
            line[3 * x] = BYTE(x * 37 + y * 11);
            line[3 * x + 1] = BYTE(x * 5 + y * 29);
            line[3 * x + 2] = BYTE((x ^ y) * 13);
        }
    }
    FIBITMAP* out = nullptr;
    if (kind == "1") out = FreeImage_Threshold(base, 128);
    if (kind == "4") out = FreeImage_ConvertTo4Bits(base);
    if (kind == "8grey") out = FreeImage_ConvertToGreyscale(base);
    if (kind == "8pal") out = FreeImage_ColorQuantize(base, FIQ_WUQUANT);
    if (kind == "16") out = FreeImage_ConvertTo16Bits565(base);
    if (kind == "24") out = FreeImage_Clone(base);
    if (kind == "32") {
        out = FreeImage_ConvertTo32Bits(base);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) FreeImage_GetScanLine(out, y)[4 * x + 3] = BYTE(x * 3 + y);
    }
    if (kind == "48") out = FreeImage_ConvertToType(base, FIT_RGB16);
    if (kind == "64") out = FreeImage_ConvertToType(base, FIT_RGBA16);
    if (kind == "g16") out = FreeImage_ConvertToType(base, FIT_UINT16);
    FreeImage_Unload(base);
    return out;
}

// The bordered buffer a w x h picture opens as: every byte 0 but the
// colours of the picture, which rowAt(y) gives 4 bytes a pixel (the fourth
// not taken).
template <class RowAt>
BitsBuffer borderedPicture(int w, int h, RowAt rowAt)
{
    BitsBuffer b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) std::memcpy(b.pixel(x, y), rowAt(y) + 4 * x, 3);
    return b;
}

// What the file opens as, by the library's own calls: its decode turned into
// 32 bits (16-bit grey first into 8 bits by the library's own conversion,
// which keeps each sample's high byte, as the program takes it).
BitsBuffer openedByLibrary(const std::string& path, FREE_IMAGE_FORMAT fif, int flags)
{
    FIBITMAP* dib = FreeImage_Load(fif, path.c_str(), flags);
    if (!dib) return {};
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    if (type == FIT_UINT16) {
        FIBITMAP* grey = FreeImage_ConvertTo8Bits(dib);
        FreeImage_Unload(dib);
        dib = grey;
    } else if (type != FIT_BITMAP && type != FIT_RGB16 && type != FIT_RGBA16) {
        FIBITMAP* standard = FreeImage_ConvertToStandardType(dib, TRUE);
        FreeImage_Unload(dib);
        dib = standard;
    }
    FIBITMAP* rgb = FreeImage_ConvertTo32Bits(dib);
    FreeImage_Unload(dib);
    const int w = int(FreeImage_GetWidth(rgb));
    const int h = int(FreeImage_GetHeight(rgb));
    BitsBuffer b = borderedPicture(w, h, [&](int y) { return FreeImage_GetScanLine(rgb, h - 1 - y); });
    FreeImage_Unload(rgb);
    return b;
}

// Blocks of the sizes an open of a w x h picture allocates, filled with
// 0xA5 and freed: the heap hands them out again, so a byte the open leaves
// unwritten shows as 0xA5 rather than as the zero of fresh memory.
void dirtyFreedBlocks(int w, int h)
{
    for (const size_t n : {BitsBuffer::byteSizeFor(w, h), 4u * size_t(w) * size_t(h), 3u * size_t(w + 1) * size_t(h)}) {
        auto* block = static_cast<uint8_t*>(std::malloc(n));
        std::memset(block, 0xA5, n);
        asm volatile("" : : "r"(block) : "memory");   // the fill is not optimised away
        std::free(block);
    }
}

// Every byte of the buffer a new document takes, margin and marker bytes
// included, over files of every depth the readers take, in sizes that leave
// odd tails: the library formats against the library's own conversion, the
// bitmap and GIF (the platform reader's) against its margin-less picture.
TEST(OpenPicture, OpenedBufferHoldsEveryByteOfThePictureAndZeroElsewhere)
{
    PictureTempDir dir;
    struct Format {
        const char* ext;
        FREE_IMAGE_FORMAT fif;
        int saveFlags;
        int loadFlags;
        std::vector<std::string> kinds;
    };
    const std::vector<Format> formats = {
        {"png", FIF_PNG, 0, 0, {"1", "4", "8grey", "8pal", "24", "32", "48", "64", "g16"}},
        {"jpg", FIF_JPEG, JPEG_QUALITYSUPERB, JPEG_ACCURATE, {"8grey", "24"}},
        {"tif", FIF_TIFF, 0, 0, {"1", "4", "8grey", "8pal", "24", "32", "48", "64", "g16"}},
        {"bmp", FIF_BMP, 0, 0, {"1", "4", "8pal", "16", "24", "32"}},
        {"gif", FIF_GIF, 0, 0, {"1", "8pal"}},
    };
    struct Size {
        int w, h;
    };
    int n = 0;
    for (const Format& f : formats)
        for (const std::string& kind : f.kinds)
            for (const Size s : {Size{1, 1}, Size{3, 7}, Size{37, 5}, Size{130, 3}}) {
                SCOPED_TRACE(std::string(f.ext) + " " + kind + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
                FIBITMAP* dib = imageOfDepth(kind, s.w, s.h);
                ASSERT_NE(dib, nullptr);
                const std::string path = dir.path("depth" + std::to_string(n++) + "." + f.ext);
                ASSERT_TRUE(FreeImage_Save(f.fif, dib, path.c_str(), f.saveFlags));
                FreeImage_Unload(dib);

                BitsBuffer expected;
                if (opensThroughPlatformLoader(f.ext)) {
                    const std::optional<DibRecord> pic = loadThroughPlatformLoader(path);
                    ASSERT_TRUE(pic);
                    expected = borderedPicture(pic->width, pic->height, [&](int y) { return pic->row(y); });
                } else {
                    expected = openedByLibrary(path, f.fif, f.loadFlags);
                }
                ASSERT_EQ(expected.width(), s.w);
                ASSERT_EQ(expected.height(), s.h);

                dirtyFreedBlocks(s.w, s.h);
                const OpenedPixels opened = decodedPixels(path, f.ext);
                ASSERT_TRUE(opened.ok);
                EXPECT_TRUE(opened.pixels == expected);
                // The margin-less picture of the preview holds the same pixels.
                const DecodedPicture picture = decodedPicture(path, f.ext);
                ASSERT_TRUE(picture.ok);
                EXPECT_TRUE(borderedPicture(s.w, s.h, [&](int y) { return picture.picture.row(y); }) == expected);
            }
}

// One sound file of every format the program reads: the writable ones from
// its own save path, the others built byte by byte (FormatFixtures.h).
struct FormatFixture {
    std::string ext;
    std::vector<uint8_t> bytes;
};

std::vector<FormatFixture> fixturesOfEveryReadableFormat(const PictureTempDir& dir)
{
    std::vector<FormatFixture> out;
    const DibRecord pic = makePicture(7, 5);
    for (const char* ext : {"png", "bmp", "tif", "tga", "ppm", "pgm", "pbm", "jpg", "psd", "sgi", "pcx", "gif", "raw"}) {
        const std::string path = dir.path(std::string("fixture.") + ext);
        EXPECT_TRUE(mBitmap::SaveImageFile(path, ext, pic)) << ext;
        out.push_back({ext, readFile(path)});
        std::filesystem::remove(path);
    }
    const std::vector<uint8_t> pcx = out[10].bytes;
    out.push_back({"rgb", out[9].bytes});
    out.push_back({"pdd", psdByFreeImage(7, 5)});
    out.push_back({"psd", psdByFreeImage(9, 4)});
    out.push_back({"wbmp", wbmpFile(13, 5)});
    out.push_back({"jng", jngFile(7, 5)});
    out.push_back({"mng", mngFile(7, 5)});
    out.push_back({"cut", cutFile(7, 5)});
    out.push_back({"iff", ilbmFile(7, 5, false)});
    out.push_back({"lbm", ilbmFile(19, 5, true)});
    out.push_back({"koa", koalaFile()});
    out.push_back({"pcd", pcdFile()});
    out.push_back({"ras", rasFile(7, 5)});
    out.push_back({"pix", pixFile(7, 5)});
    out.push_back({"pxr", pxrFile(7, 5)});
    out.push_back({"pic", picFile(7, 5)});
    out.push_back({"lif", lifFile(7, 5)});
    out.push_back({"wal", walFile(16, 8)});
    out.push_back({"lmp", lmpFile(7, 5)});
    out.push_back({"mdl", mdlFile(8, 4)});
    out.push_back({"dcx", dcxFile(pcx)});
    out.push_back({"dds", ddsFile(8, 4, false)});
    out.push_back({"dds", ddsFile(8, 8, true)});
    out.push_back({"xpm", xpmFile(7, 5)});
    out.push_back({"psp", pspFile(7, 5)});
    out.push_back({"bmp", bmpRle8File(7, 5)});
    out.push_back({"bmp", bmpRleFile(7, 5, 4)});
    out.push_back({"pcx", pcx8File(7, 5)});
    out.push_back({"jpg", progressiveJpegFile(7, 5)});
    out.push_back({"sgi", sgiRleFile(7, 5)});
    return out;
}

// Every sound fixture opens at its own size, except the formats that the
// libraries here have no reader for ("raw", "lmp", "dcx") and the Paint Shop
// Pro file, which carries no picture layer. The damaged copies below still
// exercise the routing's checks on those.
TEST(OpenPicture, BuiltFixturesOfEveryReadableFormatOpen)
{
    PictureTempDir dir;
    int n = 0;
    for (const FormatFixture& f : fixturesOfEveryReadableFormat(dir)) {
        const std::string path = dir.path("sound" + std::to_string(n++) + "." + f.ext);
        writeFile(path, f.bytes);
        const bool unreadable = f.ext == "raw" || f.ext == "lmp" || f.ext == "dcx" || f.ext == "psp";
        const DecodedPicture o = decodedPicture(path, f.ext);
        EXPECT_EQ(o.ok, !unreadable) << f.ext;
        if (o.ok) {
            EXPECT_GT(o.bitsPerPixel, 0) << f.ext;
            EXPECT_GE(o.picture.width, 7) << f.ext;
            EXPECT_GE(o.picture.height, 4) << f.ext;
        }
    }
}

// The formats whose readers take a cut-short file for a picture, or loop,
// overrun or free twice on one: short by two bytes (one for Koala, whose
// length less two is its other valid length), every one is refused.
TEST(OpenPicture, CutShortFilesOfCheckedFormatsAreRefused)
{
    PictureTempDir dir;
    const std::set<std::string> checked = {"iff", "lbm", "cut", "koa", "pcd", "ras", "wbmp", "pix",
                                           "pic", "wal", "pxr", "dds", "psd", "pdd", "ppm", "pgm", "pbm", "mdl"};
    int n = 0, tried = 0;
    for (const FormatFixture& f : fixturesOfEveryReadableFormat(dir)) {
        if (!checked.count(f.ext)) continue;
        ++tried;
        const std::string path = dir.path("short" + std::to_string(n++) + "." + f.ext);
        const long cut = f.ext == "koa" ? 1 : 2;
        writeFile(path, std::vector<uint8_t>(f.bytes.begin(), f.bytes.end() - cut));
        EXPECT_FALSE(decodedPicture(path, f.ext).ok) << f.ext;
    }
    EXPECT_EQ(tried, 20);
}

// DevIL's raw data holds every byte its header calls for, and its reader
// works by the header's word: a file of a few bytes claiming a huge
// picture kept it busy for minutes. Such a file is refused before DevIL
// sees it, as is one cut short; the program's own raw file passes the
// check (DevIL's reader still makes nothing of it).
TEST(OpenPicture, RawDataIsHeldToTheBytesItsHeaderCallsFor)
{
    PictureTempDir dir;
    ASSERT_TRUE(mBitmap::SaveImageFile(dir.path("r.raw"), "raw", makePicture(5, 3)));
    const Bytes sound = readFile(dir.path("r.raw"));
    ASSERT_EQ(sound.size(), 14u + 5 * 3 * 3);   // the head, then 5 x 3 pixels of 3 bytes
    const auto with = [&sound](size_t at, uint8_t v) {
        Bytes b = sound;
        b[at] = v;
        return b;
    };
    // A fuzzer's input: its header claims 0x736E6369 x 0x66696C0D pixels.
    const Bytes claiming = {0x69, 0x63, 0x6E, 0x73, 0x0D, 0x6C, 0x69, 0x66, 0x0A, 0x0A, 0x1A, 0x0A, 0x99, 0x99,
                            0x99, 0x99, 0x99, 0x99, 0x99, 0x99};
    const struct {
        const char* what;
        Bytes bytes;
        bool sound;
    } cases[] = {
        {"as written", sound, true},
        {"a byte short", Bytes(sound.begin(), sound.end() - 1), false},
        {"the head alone", Bytes(sound.begin(), sound.begin() + 14), false},
        {"two planes deep", with(8, 2), false},
        {"no planes", with(8, 0), false},
        {"three bytes a channel", with(13, 3), false},
        {"a huge picture claimed", claiming, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rawLengthSound(c.bytes), c.sound);
        writeFile(dir.path("case.raw"), c.bytes);
        EXPECT_FALSE(decodedPicture(dir.path("case.raw"), "raw").ok);
    }
}

// A Half-Life model whose texture count reaches past the file crashed
// DevIL's reader; such a file, or one whose texture lies outside it, is
// refused.
TEST(OpenPicture, ModelTexturesOutsideTheFileAreRefused)
{
    PictureTempDir dir;
    const Bytes good = mdlFile(8, 4);
    struct Change {
        size_t at;
        uint32_t value;
    };
    for (const Change c : {Change{180, 46}, Change{180, 8978433}, Change{180, 0}, Change{184, 5000}, Change{244 + 68, 9000},
                           Change{244 + 76, uint32_t(good.size() - 700)}}) {
        Bytes b = good;
        putLE32(b.data() + c.at, c.value);
        writeFile(dir.path("m.mdl"), b);
        EXPECT_FALSE(decodedPicture(dir.path("m.mdl"), "mdl").ok) << c.at << " = " << c.value;
    }
}

// Files cut short anywhere, even by one byte, are refused by formats whose
// readers would otherwise open them with lines missing; the same files whole
// open at their exact size.
TEST(OpenPicture, CutShortFilesAreRefusedAndWholeOnesOpen)
{
    PictureTempDir dir;
    const DibRecord pic = makePicture(7, 5);
    auto saved = [&](const std::string& ext) {
        const std::string path = dir.path("saved." + ext);
        EXPECT_TRUE(mBitmap::SaveImageFile(path, ext, pic)) << ext;
        Bytes b = readFile(path);
        std::filesystem::remove(path);
        return b;
    };
    const Bytes bmp = saved("bmp"), jpg = saved("jpg"), sgi = saved("sgi"), gif = saved("gif");
    ASSERT_EQ(bmp.size(), 54u + 24u * 5u);   // 24 bits, lines of 24 bytes
    ASSERT_EQ(gif[10] & 0x87, 0x87);          // a global table of 256 colours
    ASSERT_EQ(sgi[2], 0);                     // DevIL writes it uncompressed
    const Bytes sgiRle = sgiRleFile(7, 5);
    Bytes trailing = jpg;
    trailing.insert(trailing.end(), {0x00, 0x11, 0xFF, 0xD8, 0x22, 0x33});
    const Bytes progressive = progressiveJpegFile(7, 5);
    // Its start-of-scan headers: a cut just after one leaves the scan empty.
    std::vector<size_t> progressiveScans;
    for (size_t i = 0; i + 1 < progressive.size(); ++i)
        if (progressive[i] == 0xFF && progressive[i + 1] == 0xDA) progressiveScans.push_back(i + 2 + size_t(progressive[i + 2] << 8 | progressive[i + 3]));
    ASSERT_GT(progressiveScans.size(), 1u);
    const Bytes rle8 = bmpRle8File(7, 5), rle4 = bmpRleFile(7, 5, 4), pcx8 = pcx8File(7, 5);

    struct Row {
        const char* ext;
        Bytes bytes;
        std::vector<size_t> cuts;   // lengths to cut the file to
    };
    const std::vector<Row> rows = {
        {"bmp", bmp, {bmp.size() - 1, bmp.size() - 24, 60, 54, 20}},
        {"dib", bmp, {bmp.size() - 1, 100}},
        {"bmp", rle8, {rle8.size() - 3, rle8.size() / 2, 14 + 40 + 1024 + 1}},
        {"bmp", rle4, {rle4.size() - 3, rle4.size() - 5, rle4.size() / 2, 14 + 40 + 64 + 1}},
        {"jpg", jpg, {jpg.size() - 1, jpg.size() - 2, jpg.size() - 40, jpg.size() / 2}},
        {"jpeg", jpg, {jpg.size() - 2}},
        {"jpg", progressive, {progressive.size() - 2, progressiveScans[0], progressiveScans[1], progressive.size() * 3 / 4}},
        {"jpg", trailing, {jpg.size() - 2}},
        {"sgi", sgi, {sgi.size() - 1, sgi.size() / 2, 520, 511}},
        {"rgb", sgi, {sgi.size() - 1}},
        {"bw", sgi, {sgi.size() - 1}},
        {"sgi", sgiRle, {sgiRle.size() - 1, sgiRle.size() - 4, sgiRle.size() / 2, 512 + 15 * 8 - 1, 600}},
        {"rgb", sgiRle, {sgiRle.size() - 2}},
        {"gif", gif, {gif.size() - 2, gif.size() - 10, 13 + 768 + 12, 13 + 768 + 5, 13 + 700}},
        {"pcx", pcx8, {pcx8.size() - 1, pcx8.size() - 768, pcx8.size() - 769, pcx8.size() - 800, 140}},
    };
    int n = 0;
    for (const Row& r : rows) {
        const std::string whole = dir.path("whole" + std::to_string(n++) + "." + r.ext);
        writeFile(whole, r.bytes);
        const DecodedPicture o = decodedPicture(whole, r.ext);
        ASSERT_TRUE(o.ok) << r.ext << " " << n;
        EXPECT_EQ(o.picture.width, 7) << r.ext;
        EXPECT_EQ(o.picture.height, 5) << r.ext;
        for (size_t cut : r.cuts) {
            ASSERT_LT(cut, r.bytes.size());
            const std::string path = dir.path("cut" + std::to_string(n++) + "." + r.ext);
            writeFile(path, Bytes(r.bytes.begin(), r.bytes.begin() + long(cut)));
            const DecodedPicture c = decodedPicture(path, r.ext);
            EXPECT_FALSE(c.ok) << r.ext << " cut to " << cut << " of " << r.bytes.size();
            EXPECT_EQ(c.errorText, "Unexpected error loading image");
            if (std::string(r.ext) != "dib") {
                EXPECT_FALSE(decodedPicture(path, r.ext, mBitmap::readRoute(r.ext)).ok) << r.ext << " " << cut;
            }
        }
    }
}

// A Photo CD picture's first stored line is its top, whatever the byte the
// library's reader looks at says (it turns the picture upside down unless
// that byte's low six bits are 8). The base picture's luma rises line by
// line (chroma neutral), so the top must be its darkest line and every
// line at least as light as the one above it; every reader by name agrees.
TEST(OpenPicture, PhotoCdPicturesOpenTheRightWayUp)
{
    PictureTempDir dir;
    for (const int orientation : {0, 8, 0xFF}) {
        SCOPED_TRACE(orientation);
        Bytes b = pcdFile();
        b[72] = uint8_t(orientation);
        for (size_t pair = 0; pair < 256; ++pair) {
            uint8_t* lines = b.data() + 0x30000 + pair * 768 * 3;
            std::memset(lines, int(pair), 768 * 2);        // two luma lines
            std::memset(lines + 768 * 2, 128, 768);        // their chroma
        }
        const std::string path = dir.path("ramp.pcd");
        writeFile(path, b);
        const DecodedPicture o = decodedPicture(path, "pcd");
        ASSERT_TRUE(o.ok);
        ASSERT_EQ(o.picture.height, 512);
        EXPECT_LT(o.picture.row(0)[1], o.picture.row(511)[1]);
        for (int y = 1; y < 512; ++y) ASSERT_GE(o.picture.row(y)[1], o.picture.row(y - 1)[1]) << "line " << y;
        const DecodedPicture routed = decodedPicture(path, "PCD", mBitmap::readRoute("PCD"));
        ASSERT_TRUE(routed.ok);
        EXPECT_EQ(routed.picture.bits, o.picture.bits);
    }
}

// A 1-bit Sun raster without a colour map (none announced, or one of no
// bytes, or a raw one that holds no colours) shows a set bit black and a
// clear one white, plain or run-length; through the routing table too.
TEST(OpenPicture, OneBitSunRastersWithoutAColourMapShowSetBitsBlack)
{
    PictureTempDir dir;
    struct Case {
        uint32_t type, mapType, mapLength;
    };
    for (const Case c : {Case{1, 0, 0}, Case{0, 0, 0}, Case{2, 0, 0}, Case{1, 1, 0}, Case{1, 2, 6}}) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.mapType) + " " + std::to_string(c.mapLength));
        // 16 x 3: the top line all set, the middle clear, the bottom half set.
        Bytes b;
        for (uint32_t v : {0x59A66A95u, 16u, 3u, 1u, 6u, c.type, c.mapType, c.mapLength}) addBE32(b, v);
        b.insert(b.end(), size_t(c.mapLength), 0x42);
        b.insert(b.end(), {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x00});
        const std::string path = dir.path("mono.ras");
        writeFile(path, b);
        const DecodedPicture o = decodedPicture(path, "ras");
        ASSERT_TRUE(o.ok);
        ASSERT_EQ(o.picture.width, 16);
        for (int x = 0; x < 16; ++x) {
            const int want[3] = {0, 255, x < 8 ? 0 : 255};   // per line
            for (int y = 0; y < 3; ++y)
                for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(o.picture.row(y)[4 * x + ch], want[y]) << x << "," << y;
        }
        const DecodedPicture routed = decodedPicture(path, "sun", mBitmap::readRoute("sun"));
        ASSERT_TRUE(routed.ok);
        EXPECT_EQ(routed.picture.bits, o.picture.bits);
    }
}

// Files DevIL decodes into a wrong picture are refused with the usual
// message, never shown: 16-bit Silicon Graphics images (the reader mixes
// up their sample bytes), DirectDraw surfaces whose rows are padded past
// their pixels (the reader takes the padding for pixels, so the picture
// shears) and ones whose linear size is short of their pixels (the reader
// makes up the rest). Their sound neighbours still open with their pixels.
TEST(OpenPicture, FilesDevilDecodesWronglyAreRefused)
{
    PictureTempDir dir;
    struct Case {
        const char* what;
        const char* ext;
        Bytes bytes;
        bool opens;
    };
    const Case cases[] = {
        {"16-bit grey", "bw", sgi16File(5, 3, 1, false), false},
        {"16-bit colour", "sgi", sgi16File(5, 3, 3, false), false},
        {"16-bit colour and alpha", "rgba", sgi16File(5, 3, 4, false), false},
        {"16-bit run-length", "rgb", sgi16File(5, 3, 3, true), false},
        {"8-bit run-length", "sgi", sgiRleFile(5, 3), true},
        {"rows padded to four bytes", "dds", ddsLuminanceFile(5, 3, 0x8, 8, 8), false},
        {"linear size a pixel short", "dds", ddsLuminanceFile(5, 3, 0x80000, 14, 5), false},
        {"tight rows", "dds", ddsLuminanceFile(5, 3, 0x8, 5, 5), true},
        {"pitch field below the row", "dds", ddsLuminanceFile(5, 3, 0x8, 4, 5), true},
        {"linear size of the pixels", "dds", ddsLuminanceFile(5, 3, 0x80000, 15, 5), true},
        {"padded rows, pitch not announced", "dds", ddsLuminanceFile(5, 3, 0, 8, 5), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.path(std::string("f") + char('a' + n++) + "." + c.ext);
        writeFile(path, c.bytes);
        const DecodedPicture o = decodedPicture(path, c.ext);
        EXPECT_EQ(o.ok, c.opens);
        EXPECT_EQ(decodedPicture(path, c.ext, mBitmap::readRoute(c.ext)).ok, c.opens);
        if (!c.opens || !o.ok) {
            EXPECT_EQ(o.errorText, kLoadErrorText);
            continue;
        }
        ASSERT_EQ(o.picture.width, 5);
        ASSERT_EQ(o.picture.height, 3);
        // The surfaces are grey; the Silicon Graphics image stores red,
        // green, blue, and its first run repeats pixel 0.
        const bool grey = std::string(c.ext) == "dds";
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_EQ(o.picture.row(y)[4 * x + ch], grey ? shade(x, y, 0) : shade(x == 1 ? 0 : x, y, 2 - ch))
                        << x << "," << y;
    }
}

// An 8-bit luminance surface shows its bytes as grey levels, whatever the
// colour masks of its pixel format say (DevIL took the masks for where the
// grey lies: empty ones gave black, 0xFF000000 shifted every pixel), on
// every road that reads it, and tells its 8 bits a pixel. One that also
// announces alpha (4 bits of each in the byte) is refused.
TEST(OpenPicture, LuminanceSurfacesShowTheirGreyWhateverTheirMasks)
{
    PictureTempDir dir;
    struct Case {
        const char* what;
        Bytes bytes;
        bool opens;
    };
    const Case cases[] = {
        {"masks 0xFF000000, pitch announced", ddsLuminanceFile(5, 3, 0x8, 5, 5, 0xFF000000u), true},
        {"masks 0xFF000000, linear size", ddsLuminanceFile(5, 3, 0x80000, 15, 5, 0xFF000000u), true},
        {"empty masks", ddsLuminanceFile(5, 3, 0x8, 5, 5, 0), true},
        {"masks 0xFF", ddsLuminanceFile(5, 3, 0x8, 5, 5, 0xFF), true},
        {"4 bits of luminance, 4 of alpha", ddsLuminanceFile(5, 3, 0x8, 5, 5, 0x0F, 0x1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.path("grey.dds");
        writeFile(path, c.bytes);
        const DecodedPicture opened = decodedPicture(path, "dds");
        const DecodedPicture routed = decodedPicture(path, "dds", mBitmap::readRoute("dds"));
        const OpenedPixels pixels = decodedPixels(path, "dds");
        ASSERT_EQ(opened.ok, c.opens);
        ASSERT_EQ(routed.ok, c.opens);
        ASSERT_EQ(pixels.ok, c.opens);
        if (!c.opens) {
            EXPECT_EQ(opened.errorText, kLoadErrorText);
            continue;
        }
        for (const DecodedPicture* o : {&opened, &routed}) {
            EXPECT_EQ(o->bitsPerPixel, 8);
            ASSERT_EQ(o->picture.width, 5);
            ASSERT_EQ(o->picture.height, 3);
        }
        EXPECT_EQ(pixels.bitsPerPixel, 8);
        ASSERT_EQ(pixels.pixels.width(), 5);
        ASSERT_EQ(pixels.pixels.height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const uint8_t grey = shade(x, y, 0);
                const std::vector<uint8_t> want = {grey, grey, grey, 0};
                EXPECT_EQ(std::vector<uint8_t>(opened.picture.row(y) + 4 * x, opened.picture.row(y) + 4 * x + 4), want) << x << "," << y;
                EXPECT_EQ(std::vector<uint8_t>(routed.picture.row(y) + 4 * x, routed.picture.row(y) + 4 * x + 4), want) << x << "," << y;
                EXPECT_EQ(std::vector<uint8_t>(pixels.pixels.row(y) + 4 * x, pixels.pixels.row(y) + 4 * x + 4), want) << x << "," << y;
            }
    }
}

// The 8-bit fixtures above show their own grey levels (the palette is read
// from the file's end, the runs decoded as the format says: each line starts
// with a run of two).
TEST(OpenPicture, RunLengthBitmapAndPcxFixturesShowTheirPixels)
{
    PictureTempDir dir;
    struct Case {
        const char* ext;
        Bytes bytes;
        bool fourBits;
    };
    for (const Case& c : {Case{"bmp", bmpRle8File(7, 5), false}, Case{"bmp", bmpRleFile(7, 5, 4), true},
                          Case{"pcx", pcx8File(7, 5), false}}) {
        const std::string ext = c.ext;
        const std::string path = dir.path(std::string("grey.") + ext);
        writeFile(path, c.bytes);
        const DecodedPicture o = decodedPicture(path, ext);
        ASSERT_TRUE(o.ok) << ext;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                const uint8_t* p = o.picture.row(y) + 4 * x;
                const uint8_t i = greyIndex(x == 1 ? 0 : x, y);
                const uint8_t g = c.fourBits ? uint8_t((i & 15) * 17) : i;
                EXPECT_TRUE(p[0] == g && p[1] == g && p[2] == g) << ext << " at " << x << "," << y;
            }
    }
}

// Pixels that a run-length bitmap skips (a line ended early, a jump over
// lines) take colour 0 of its palette, not whatever memory held.
TEST(OpenPicture, PixelsSkippedByARunLengthBitmapTakeColourZero)
{
    PictureTempDir dir;
    const Bytes whole = bmpRle8File(7, 5);
    const size_t data = 14 + 40 + 1024, line = 12;   // each coded line: run, literal, pad, end
    Bytes b(whole.begin(), whole.begin() + long(data));
    b.insert(b.end(), {2, 200, 0, 0});       // bottom line: two pixels, then its end
    b.insert(b.end(), {0, 2, 0, 2});         // a jump over the next two lines
    b.insert(b.end(), whole.begin() + long(data + 3 * line), whole.end());
    for (int round = 0; round < 3; ++round) {
        // Leave freed pictures about for the reader's allocation to reuse.
        std::vector<std::vector<uint8_t>> junk;
        for (int i = 0; i < 50; ++i) junk.emplace_back(size_t(64 + 8 * i), uint8_t(0x5A + i));
        junk.clear();
        writeFile(dir.path("skips.bmp"), b);
        const DecodedPicture o = decodedPicture(dir.path("skips.bmp"), "bmp");
        ASSERT_TRUE(o.ok);
        ASSERT_EQ(o.picture.width, 7);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                const uint8_t* p = o.picture.row(y) + 4 * x;
                // Rows are top-down here: 4 is the file's bottom line.
                const int want = y == 4 ? (x < 2 ? 200 : 0) : (y == 2 || y == 3) ? 0 : greyIndex(x == 1 ? 0 : x, y);
                EXPECT_TRUE(p[0] == want && p[1] == want && p[2] == want)
                    << "at " << x << "," << y << ": " << int(p[0]) << " for " << want;
            }
    }
}

// A Targa's closing block (extension area and footer) is optional: a file
// cut inside it still holds every pixel and opens as the same picture; a
// cut into the pixels is refused. The same holds for other bytes that
// follow a whole picture.
TEST(OpenPicture, CutInsideAnOptionalClosingBlockIsStillThePicture)
{
    PictureTempDir dir;
    const DibRecord pic = makePicture(7, 5);
    ASSERT_TRUE(mBitmap::SaveImageFile(dir.path("t.tga"), "tga", pic));
    const Bytes tga = readFile(dir.path("t.tga"));
    const size_t pixelsEnd = 18 + size_t(tga[0]) + 7 * 5 * 3;
    ASSERT_EQ(tga[2], 2);   // uncompressed true colour
    ASSERT_EQ(tga[16], 24);
    ASSERT_GT(tga.size(), pixelsEnd);   // something after the pixels
    const DecodedPicture whole = decodedPicture(dir.path("t.tga"), "tga");
    ASSERT_TRUE(whole.ok);
    for (size_t cut : {tga.size() - 1, tga.size() - 10, pixelsEnd + 1, pixelsEnd}) {
        writeFile(dir.path("c.tga"), Bytes(tga.begin(), tga.begin() + long(cut)));
        const DecodedPicture o = decodedPicture(dir.path("c.tga"), "tga");
        ASSERT_TRUE(o.ok) << cut;
        EXPECT_EQ(o.picture.bits, whole.picture.bits) << cut;
    }
    writeFile(dir.path("c.tga"), Bytes(tga.begin(), tga.begin() + long(pixelsEnd - 1)));
    EXPECT_FALSE(decodedPicture(dir.path("c.tga"), "tga").ok);

    // Likewise the 256-colour palette DevIL writes after a true-colour PCX's
    // lines: the picture does not use it.
    ASSERT_TRUE(mBitmap::SaveImageFile(dir.path("p.pcx"), "pcx", pic));
    const Bytes pcx = readFile(dir.path("p.pcx"));
    ASSERT_EQ(pcx[65], 3);   // three planes of 8 bits
    ASSERT_EQ(pcx[pcx.size() - 769], 0x0C);
    const DecodedPicture wholePcx = decodedPicture(dir.path("p.pcx"), "pcx");
    ASSERT_TRUE(wholePcx.ok);
    for (size_t cut : {pcx.size() - 1, pcx.size() - 768}) {
        writeFile(dir.path("c.pcx"), Bytes(pcx.begin(), pcx.begin() + long(cut)));
        const DecodedPicture o = decodedPicture(dir.path("c.pcx"), "pcx");
        ASSERT_TRUE(o.ok) << cut;
        EXPECT_EQ(o.picture.bits, wholePcx.picture.bits) << cut;
    }

    // And a GIF's closing mark after its picture.
    ASSERT_TRUE(mBitmap::SaveImageFile(dir.path("g.gif"), "gif", pic));
    const Bytes gif = readFile(dir.path("g.gif"));
    ASSERT_EQ(gif.back(), 0x3B);
    const DecodedPicture wholeGif = decodedPicture(dir.path("g.gif"), "gif");
    ASSERT_TRUE(wholeGif.ok);
    writeFile(dir.path("c.gif"), Bytes(gif.begin(), gif.end() - 1));
    const DecodedPicture noMark = decodedPicture(dir.path("c.gif"), "gif");
    ASSERT_TRUE(noMark.ok);
    EXPECT_EQ(noMark.picture.bits, wholeGif.picture.bits);
}

// Corrupt and truncated files of every readable format: a clean refusal or
// a sound picture, never a crash.
TEST(OpenPicture, MutatedFilesOfEveryFormatFailCleanly)
{
    PictureTempDir dir;
    const std::vector<FormatFixture> fixtures = fixturesOfEveryReadableFormat(dir);
    // TQ_FUZZ_ROUNDS asks for a longer run (under a sanitizer, say).
    const char* env = std::getenv("TQ_FUZZ_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 30;
    const unsigned seed = testSeed(20261210u, true);
    TQ_SEED_TRACE(seed);
    std::mt19937 rng(seed);
    int refused = 0, opened = 0;
    // TQ_FUZZ_ONLY names one extension to try alone.
    const char* only = std::getenv("TQ_FUZZ_ONLY");
    int tried = 0;
    for (const FormatFixture& f : fixtures) {
        if (only && f.ext != only) continue;
        ++tried;
        const std::vector<uint8_t>& good = f.bytes;
        ASSERT_FALSE(good.empty()) << f.ext;
        for (int round = 0; round < rounds; ++round) {
            std::vector<uint8_t> bytes = good;
            const int kind = round % 3;
            if (kind == 0) {
                bytes.resize(std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(rng));
            } else {
                const int flips = kind == 1 ? 1 : 6;
                // Mostly in the header, where sizes and counts live.
                const size_t span = std::min<size_t>(bytes.size(), round % 2 ? 64 : bytes.size());
                for (int i = 0; i < flips; ++i)
                    bytes[std::uniform_int_distribution<size_t>(0, span - 1)(rng)] = uint8_t(rng());
            }
            const std::string path = dir.path(std::string("m").append(std::to_string(round)).append(".").append(f.ext));
            writeFile(path, bytes);
            if (std::getenv("TQ_FUZZ_TRACE")) { fprintf(stderr, "FUZZ %s\n", path.c_str()); fflush(stderr); }
            const DecodedPicture o = decodedPicture(path, f.ext);
            if (o.ok) {
                ++opened;
                if (kind == 0 && std::getenv("TQ_FUZZ_TRACE")) fprintf(stderr, "CUTOPEN %s %zu/%zu\n", f.ext.c_str(), bytes.size(), good.size());
                EXPECT_GE(o.picture.width, 1);
                EXPECT_LE(o.picture.width, kMaxPictureSide);
                EXPECT_EQ(o.picture.bits.size(), 4u * size_t(o.picture.width) * size_t(o.picture.height));
            } else {
                ++refused;
                EXPECT_TRUE(damagedFileRefusal(o.errorText)) << path << ": " << o.errorText;
            }
            std::filesystem::remove(path);
        }
        EXPECT_EQ(dir.tempEntries(), 0u) << f.ext;
    }
    EXPECT_GT(refused, 0);
    EXPECT_EQ(refused + opened, rounds * tried);
}

} // namespace
} // namespace tq

#include "core/PictureMemory.h"

namespace tq {
namespace {

// Sets the picture memory budget for a test.
struct ScopedBudget {
    explicit ScopedBudget(uint64_t bytes) { setPictureMemoryBudget(bytes); }
    ~ScopedBudget() { setPictureMemoryBudget(0); }
};

// Replaces the width and height a TIFF's first directory claims.
void claimTiffSize(std::vector<uint8_t>& b, uint32_t w, uint32_t h)
{
    auto get16 = [&](size_t at) { return uint32_t(b[at] | b[at + 1] << 8); };
    auto get32 = [&](size_t at) { return get16(at) | get16(at + 2) << 16; };
    ASSERT_EQ(b[0], 'I');
    const size_t ifd = get32(4);
    const uint32_t n = get16(ifd);
    for (uint32_t i = 0; i < n; ++i) {
        const size_t e = ifd + 2 + 12 * i;
        const uint32_t tag = get16(e), type = get16(e + 2);
        if (tag != 256 && tag != 257) continue;
        const uint32_t v = tag == 256 ? w : h;
        b[e + 8] = uint8_t(v);
        b[e + 9] = uint8_t(v >> 8);
        if (type == 4) {
            b[e + 10] = uint8_t(v >> 16);
            b[e + 11] = uint8_t(v >> 24);
        }
    }
}

// Replaces the size in a JPEG's start-of-frame segment.
void claimJpegSize(std::vector<uint8_t>& b, uint16_t w, uint16_t h)
{
    for (size_t i = 2; i + 9 < b.size(); ++i)
        if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) {
            b[i + 5] = uint8_t(h >> 8);
            b[i + 6] = uint8_t(h);
            b[i + 7] = uint8_t(w >> 8);
            b[i + 8] = uint8_t(w);
            return;
        }
    FAIL() << "no frame header";
}

} // namespace

// A few hundred bytes that claim a 32767 x 32767 picture are refused before
// any decoding: they must never open as black after a minute, with a memory
// peak of many gigabytes.
TEST(OpenPicture, TinyFilesClaimingHugePicturesAreRefusedBeforeDecoding)
{
    PictureTempDir dir;
    const DibRecord small = makePicture(16, 16);
    for (const char* ext : {"jpg", "tif"}) {
        SCOPED_TRACE(ext);
        const std::string path = dir.path(std::string("huge.") + ext);
        ASSERT_TRUE(mBitmap::SaveImageFile(path, ext, small));
        std::vector<uint8_t> b = readFile(path);
        ASSERT_LT(b.size(), 4096u);
        if (std::string(ext) == "jpg")
            claimJpegSize(b, 32767, 32767);
        else
            claimTiffSize(b, 32767, 32767);
        writeFile(path, b);
        // Whatever the memory, the file is far too short for the picture.
        ScopedBudget roomy(uint64_t(1) << 40);
        const DecodedPicture o = decodedPicture(path, ext);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.errorText, kLoadErrorText);
    }
}

TEST(OpenPicture, PicturesBeyondTheMemoryBudgetAreRefusedWithTheirSize)
{
    PictureTempDir dir;
    const DibRecord pic = makePicture(300, 200);
    for (const char* ext : {"png", "jpg", "tif", "bmp", "gif", "pcx"}) {
        SCOPED_TRACE(ext);
        const std::string path = dir.path(std::string("big.") + ext);
        ASSERT_TRUE(mBitmap::SaveImageFile(path, ext, pic));
        {
            // Room for a 300 x 199 picture, not for this one.
            ScopedBudget tight(4u * 300u * 199u);
            const DecodedPicture o = decodedPicture(path, ext);
            EXPECT_FALSE(o.ok);
            if (std::string(ext) != "pcx") {   // its reader cannot tell the size before decoding
                EXPECT_NE(o.errorText.find("300 x 200"), std::string::npos) << o.errorText;
                EXPECT_NE(o.errorText.find("too large"), std::string::npos) << o.errorText;
            }
        }
        ScopedBudget enough(4u * 300u * 200u);
        EXPECT_TRUE(decodedPicture(path, ext).ok);
    }
}

} // namespace tq

namespace tq {

// The reader hung on a file of just its signature; a whole file opens, a cut
// inside its picture is refused, and a cut in the closing chunk, which holds
// no pixel, still opens.
TEST(OpenPicture, MngAndJngOfJustTheirSignatureAreRefused)
{
    PictureTempDir dir;
    const std::pair<const char*, std::vector<uint8_t>> whole[] = {{"mng", testing::mngFile(7, 5)},
                                                                   {"jng", testing::jngFile(7, 5)}};
    for (const auto& [ext, bytes] : whole) {
        SCOPED_TRACE(ext);
        const std::string path = dir.path(std::string("s.") + ext);
        writeFile(path, bytes);
        EXPECT_TRUE(decodedPicture(path, ext).ok);
        for (size_t cut : {size_t(8), size_t(20), bytes.size() / 2}) {
            writeFile(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut)));
            EXPECT_FALSE(decodedPicture(path, ext).ok) << cut;
        }
        if (std::string(ext) == "mng") {
            writeFile(path, std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));
            EXPECT_TRUE(decodedPicture(path, ext).ok);
        }
        EXPECT_FALSE(mngStructureSound(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8)));
        EXPECT_TRUE(mngStructureSound(bytes));
    }
}

} // namespace tq

namespace tq {

// A ".jng" is read by its content: one holding a format the program opens
// by its own name through the platform's loader (a GIF, a Windows bitmap,
// an X pixmap) or FreeImage (a raw bitmap, which FreeImage tells apart
// from the plain one its row names) opens as a file of that name does, by
// every road (Image Properties names the reader it describes with); one
// holding a format no name opens (an icon) is refused.
TEST(OpenPicture, AJngHoldingAnotherFormatOpensAsThatFormat)
{
    PictureTempDir dir;
    const DibRecord pic = makePicture(7, 5);
    const auto saved = [&](const char* ext) {
        const std::string path = dir.path(std::string("saved.") + ext);
        EXPECT_TRUE(mBitmap::SaveImageFile(path, ext, pic)) << ext;
        return readFile(path);
    };
    const std::string rawBitmap = "P4\n10 2\n\xA5\x40\x3C\xC0";   // two rows of 10 bits, padded to bytes
    const std::pair<const char*, Bytes> held[] = {{"gif", saved("gif")},
                                                   {"bmp", saved("bmp")},
                                                   {"xpm", xpmFile(7, 5)},
                                                   {"pbm", Bytes(rawBitmap.begin(), rawBitmap.end())}};
    for (const auto& [ext, bytes] : held) {
        SCOPED_TRACE(ext);
        const std::string named = dir.path(std::string("own.") + ext), jng = dir.path("held.jng");
        writeFile(named, bytes);
        writeFile(jng, bytes);
        const DecodedPicture own = decodedPicture(named, ext);
        ASSERT_TRUE(own.ok);
        for (const DecodedPicture& read :
             {decodedPicture(jng, "jng"), decodedPicture(jng, "jng", mBitmap::describeRoute("jng"))}) {
            ASSERT_TRUE(read.ok) << read.errorText;
            EXPECT_EQ(read.bitsPerPixel, own.bitsPerPixel);
            EXPECT_EQ(read.picture.width, own.picture.width);
            EXPECT_EQ(read.picture.bits, own.picture.bits);
        }
    }
    FIBITMAP* icon = FreeImage_Allocate(16, 16, 24);
    const Bytes ico = savedByFreeImage(icon, FIF_ICO);
    ASSERT_FALSE(ico.empty());
    writeFile(dir.path("icon.jng"), ico);
    const DecodedPicture refused = decodedPicture(dir.path("icon.jng"), "jng");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.errorText, kLoadErrorText);
}

// JPEG-compressed strips cut short or read from the wrong place are refused
// rather than opened as garbage.
TEST(OpenPicture, TiffWithCutOrMisplacedJpegStripsIsRefused)
{
    PictureTempDir dir;
    FIBITMAP* dib = makeImage("rgb24", 96, 300);
    const std::string path = dir.path("strips.tif");
    ASSERT_TRUE(FreeImage_Save(FIF_TIFF, dib, path.c_str(), TIFF_JPEG));
    FreeImage_Unload(dib);
    const std::vector<uint8_t> whole = readFile(path);
    ASSERT_EQ(tiffValueOffsets(whole, 259).size(), 1u);
    ASSERT_EQ(whole[tiffValueOffsets(whole, 259)[0]], 7) << "JPEG compression";
    const std::vector<size_t> strips = tiffValueOffsets(whole, 273);
    ASSERT_GE(strips.size(), 2u) << "the case needs several strips";
    EXPECT_TRUE(tiffStructureSound(whole));
    EXPECT_TRUE(decodedPicture(path, "tif").ok);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> b = whole;
        const std::vector<size_t> lens = tiffValueOffsets(whole, 279);
        uint32_t len = uint32_t(b[lens.back()] | b[lens.back() + 1] << 8 | b[lens.back() + 2] << 16);
        // The stream ends half-way: its count says so, its end marker is gone.
        len /= 2;
        b[lens.back()] = uint8_t(len);
        b[lens.back() + 1] = uint8_t(len >> 8);
        b[lens.back() + 2] = uint8_t(len >> 16);
        cases.push_back({"cut strip", b});
    }
    {
        std::vector<uint8_t> b = whole;
        b[strips[1]] = uint8_t(b[strips[1]] + 5);   // the second strip read five bytes late
        cases.push_back({"misplaced strip", b});
    }
    cases.push_back({"file cut short", std::vector<uint8_t>(whole.begin(), whole.begin() + long(whole.size() * 7 / 10))});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path, c.bytes);
        EXPECT_FALSE(tiffStructureSound(c.bytes));
        EXPECT_FALSE(decodedPicture(path, "tif").ok);
    }
}

} // namespace tq
