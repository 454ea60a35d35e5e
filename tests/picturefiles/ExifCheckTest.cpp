// A JPEG whose EXIF block is cut opens with its pixels, and the picture
// library never parses that block: its metadata reader trusts the block's
// offsets and counts and reads outside its buffer on a cut one (a plain
// load of such a file crashes). A sound block is read as before.
#include "DecodeHere.h"
#include "picturefiles/ExifCheck.h"
#include "picturefiles/FreeImageFileLoad.h"
#include "picturefiles/PictureRouting.h"
#include "document/ProgramContext.h"

#include "picturefiles/FormatFixtures.h"
#include "picturefiles/PictureFixtures.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace tq {
namespace {

using namespace testing;

// An EXIF block (its APP1 data) with every kind of directory the check
// walks: the first directory (the maker's name, links to the EXIF and GPS
// directories and to the thumbnail's directory), the EXIF directory (a
// date, a link to the interoperability directory), and a thumbnail JPEG at
// the block's end. Positions count from the TIFF header, as the block's own
// offsets do.
struct ExifFixture {
    static constexpr size_t kIfd0 = 8;        // 3 entries
    static constexpr size_t kMake = 50;       // 8 bytes
    static constexpr size_t kExif = 58;       // 2 entries
    static constexpr size_t kDate = 88;       // 20 bytes
    static constexpr size_t kGps = 108;       // 1 entry
    static constexpr size_t kInterop = 126;   // 1 entry
    static constexpr size_t kIfd1 = 144;      // 3 entries
    static constexpr size_t kThumbnail = 186;

    bool big = false;
    Bytes block;
    size_t thumbnailBytes = 0;

    // Where field `at` (0 tag, 2 type, 4 count, 8 value) of entry i of the
    // directory at dir lies, and where its next link lies.
    static size_t entry(size_t dir, size_t i, size_t at = 0) { return dir + 2 + 12 * i + at; }
    static size_t next(size_t dir, size_t count) { return dir + 2 + 12 * count; }
    size_t size() const { return block.size() - 6; }

    void put16(size_t at, uint32_t v)
    {
        uint8_t* p = &block[6 + at];
        p[big ? 0 : 1] = uint8_t(v >> 8);
        p[big ? 1 : 0] = uint8_t(v);
    }
    void put32(size_t at, uint32_t v)
    {
        put16(at + (big ? 2 : 0), v & 0xFFFF);
        put16(at + (big ? 0 : 2), v >> 16);
    }
};

void add16(Bytes& b, bool big, uint32_t v) { big ? addBE16(b, v) : addLE16(b, v); }
void add32(Bytes& b, bool big, uint32_t v) { big ? addBE32(b, v) : addLE32(b, v); }
void addEntry(Bytes& b, bool big, uint32_t tag, uint32_t type, uint32_t count, uint32_t value)
{
    add16(b, big, tag);
    add16(b, big, type);
    add32(b, big, count);
    add32(b, big, value);
}
void addInlineEntry(Bytes& b, bool big, uint32_t tag, uint32_t type, uint32_t count, const char (&value)[5])
{
    add16(b, big, tag);
    add16(b, big, type);
    add32(b, big, count);
    b.insert(b.end(), value, value + 4);
}

Bytes thumbnailJpeg() { return savedByFreeImage(freeImageRgb(4, 3), FIF_JPEG); }

ExifFixture exifFixture(bool big, const Bytes& thumbnail = thumbnailJpeg())
{
    ExifFixture f;
    f.big = big;
    f.thumbnailBytes = thumbnail.size();
    Bytes& b = f.block;
    b = {'E', 'x', 'i', 'f', 0, 0};
    b.reserve(ExifFixture::kThumbnail + 6 + thumbnail.size());
    const auto at = [&](size_t expected) { EXPECT_EQ(b.size() - 6, expected); };
    b.insert(b.end(), {uint8_t(big ? 'M' : 'I'), uint8_t(big ? 'M' : 'I')});
    add16(b, big, 42);
    add32(b, big, ExifFixture::kIfd0);
    at(ExifFixture::kIfd0);
    add16(b, big, 3);
    addEntry(b, big, 0x010F, 2, 8, ExifFixture::kMake);
    addEntry(b, big, 0x8769, 4, 1, ExifFixture::kExif);
    addEntry(b, big, 0x8825, 4, 1, ExifFixture::kGps);
    add32(b, big, ExifFixture::kIfd1);
    at(ExifFixture::kMake);
    addText(b, "Talvex", 8);
    at(ExifFixture::kExif);
    add16(b, big, 2);
    addEntry(b, big, 0x9003, 2, 20, ExifFixture::kDate);
    addEntry(b, big, 0xA005, 4, 1, ExifFixture::kInterop);
    add32(b, big, 0);
    at(ExifFixture::kDate);
    addText(b, "2024:01:02 03:04:05", 20);
    at(ExifFixture::kGps);
    add16(b, big, 1);
    addInlineEntry(b, big, 0x0000, 1, 4, "\x02\x03\x00\x00");
    add32(b, big, 0);
    at(ExifFixture::kInterop);
    add16(b, big, 1);
    addInlineEntry(b, big, 0x0001, 2, 4, "R98\0");
    add32(b, big, 0);
    at(ExifFixture::kIfd1);
    add16(b, big, 3);
    addEntry(b, big, 0x0103, 4, 1, 6);
    addEntry(b, big, 0x0201, 4, 1, ExifFixture::kThumbnail);
    addEntry(b, big, 0x0202, 4, 1, uint32_t(thumbnail.size()));
    add32(b, big, 0);
    at(ExifFixture::kThumbnail);
    b.insert(b.end(), thumbnail.begin(), thumbnail.end());
    return f;
}

// The JPEG with a segment of the given marker and data after its start of
// image.
Bytes withSegment(const Bytes& jpeg, uint8_t marker, const Bytes& data)
{
    const size_t length = data.size() + 2;
    Bytes out(jpeg.size() + 2 + length);
    const uint8_t head[6] = {jpeg[0], jpeg[1], 0xFF, marker, uint8_t(length >> 8), uint8_t(length)};
    auto at = std::copy(head, head + 6, out.begin());
    at = std::copy(data.begin(), data.end(), at);
    std::copy(jpeg.begin() + 2, jpeg.end(), at);
    return out;
}
Bytes withApp1(const Bytes& jpeg, const Bytes& data) { return withSegment(jpeg, 0xE1, data); }

using Damage = std::function<void(ExifFixture&)>;
struct DamageCase {
    const char* name;
    Damage damage;
};

// Cut blocks, each damaged in one place.
std::vector<DamageCase> cutBlocks()
{
    using F = ExifFixture;
    return {
        {"an empty segment", [](F& f) { f.block.clear(); }},
        {"ends inside its mark", [](F& f) { f.block.resize(4); }},
        {"ends after its mark", [](F& f) { f.block.resize(6); }},
        {"ends inside its TIFF header", [](F& f) { f.block.resize(6 + 7); }},
        {"names no byte order", [](F& f) { f.block[6] = 'X'; }},
        {"is not TIFF", [](F& f) { f.put16(2, 43); }},
        {"first directory past the end", [](F& f) { f.put32(4, uint32_t(f.size())); }},
        {"first directory's count on the last byte", [](F& f) { f.put32(4, uint32_t(f.size() - 1)); }},
        {"first directory's entries run past the end", [](F& f) { f.put16(F::kIfd0, 0xFFFF); }},
        {"first directory's count one entry more than it holds",
         [](F& f) {
             f.block.resize(6 + F::kIfd0);
             add16(f.block, f.big, 2);
             addEntry(f.block, f.big, 0x0112, 3, 1, 1);
             add32(f.block, f.big, 0);
         }},
        {"ends inside the first directory", [](F& f) { f.block.resize(6 + F::entry(F::kIfd0, 1, 4)); }},
        {"ends inside the next link", [](F& f) { f.block.resize(6 + F::next(F::kIfd0, 3) + 2); }},
        {"value past the end", [](F& f) { f.put32(F::entry(F::kIfd0, 0, 8), uint32_t(f.size() - 4)); }},
        {"value's size over 32 bits", [](F& f) { f.put32(F::entry(F::kIfd0, 0, 4), 0x80000000u); }},
        {"EXIF directory past the end", [](F& f) { f.put32(F::entry(F::kIfd0, 1, 8), uint32_t(f.size())); }},
        {"EXIF directory's entries run past the end", [](F& f) { f.put16(F::kExif, 0x1000); }},
        {"value of the EXIF directory past the end",
         [](F& f) { f.put32(F::entry(F::kExif, 0, 8), uint32_t(f.size() - 19)); }},
        {"GPS directory past the end", [](F& f) { f.put32(F::entry(F::kIfd0, 2, 8), 0x7FFFFFFF); }},
        {"interoperability directory past the end",
         [](F& f) { f.put32(F::entry(F::kExif, 1, 8), uint32_t(f.size() - 3)); }},
        {"next directory past the end", [](F& f) { f.put32(F::next(F::kIfd0, 3), uint32_t(f.size() + 2)); }},
        {"thumbnail's directory's entries run past the end", [](F& f) { f.put16(F::kIfd1, 0x4000); }},
        {"thumbnail past the end",
         [](F& f) { f.put32(F::entry(F::kIfd1, 2, 8), uint32_t(f.thumbnailBytes + 1)); }},
        {"thumbnail's offset and length wrap round 32 bits",
         [](F& f) {
             f.put32(F::entry(F::kIfd1, 1, 8), 0x40);
             f.put32(F::entry(F::kIfd1, 2, 8), 0xFFFFFFF0u);
         }},
        {"maker's note ends before the makers' marks",
         [](F& f) {
             f.put16(F::entry(F::kIfd0, 0, 0), 0x927C);
             f.put16(F::entry(F::kIfd0, 0, 2), 7);
             f.put32(F::entry(F::kIfd0, 0, 8), uint32_t(f.size() - 8));
         }},
    };
}

TEST(ExifCheck, CutBlocksAreUnsoundInEitherByteOrder)
{
    for (bool big : {false, true}) {
        for (const DamageCase& c : cutBlocks()) {
            ExifFixture f = exifFixture(big);
            c.damage(f);
            // A copy of its exact size, so that a memory checker sees any read past it.
            const Bytes block = f.block;
            EXPECT_FALSE(exifBlockSound(block.data(), block.size())) << c.name << (big ? " (MM)" : " (II)");
        }
    }
    // The library decodes the thumbnail with its own EXIF blocks.
    ExifFixture cut = exifFixture(false);
    cut.block.resize(6 + 7);
    const ExifFixture outer = exifFixture(true, withApp1(thumbnailJpeg(), cut.block));
    EXPECT_FALSE(exifBlockSound(outer.block.data(), outer.block.size()));
}

TEST(ExifCheck, SoundBlocksAndOtherSegmentsStay)
{
    using F = ExifFixture;
    const DamageCase cases[] = {
        {"the whole block", [](F&) {}},
        {"a value that ends at the block's end",
         [](F& f) { f.put32(F::entry(F::kIfd0, 0, 8), uint32_t(f.size() - 8)); }},
        {"directories that link in a loop",
         [](F& f) {
             f.put32(F::next(F::kIfd0, 3), F::kIfd0);
             f.put32(F::next(F::kExif, 2), F::kIfd0);
             f.put32(F::entry(F::kExif, 1, 8), F::kExif);
         }},
        {"links of 0", [](F& f) { f.put32(F::entry(F::kIfd0, 1, 8), 0); }},
        {"a thumbnail with a sound block of its own",
         [](F& f) { f = exifFixture(f.big, withApp1(thumbnailJpeg(), exifFixture(!f.big).block)); }},
        {"an entry of a type the library does not read",
         [](F& f) {
             f.put16(F::entry(F::kIfd0, 0, 2), 99);
             f.put32(F::entry(F::kIfd0, 0, 8), 0xFFFFFFF0u);
         }},
        {"XMP, not EXIF",
         [](F& f) {
             f.block.clear();
             addText(f.block, "http://ns.adobe.com/xap/1.0/", 29);
             addText(f.block, "<x:xmpmeta/>", 12);
         }},
    };
    for (bool big : {false, true}) {
        for (const DamageCase& c : cases) {
            ExifFixture f = exifFixture(big);
            c.damage(f);
            const Bytes block = f.block;
            EXPECT_TRUE(exifBlockSound(block.data(), block.size())) << c.name << (big ? " (MM)" : " (II)");
        }
    }
}

TEST(ExifCheck, JpegStreamLeavesOutOnlyItsUnsoundBlocks)
{
    const Bytes plain = savedByFreeImage(freeImageRgb(7, 5), FIF_JPEG, JPEG_QUALITYSUPERB);
    const Bytes sound = exifFixture(false).block;
    ExifFixture cutFixture = exifFixture(true);
    cutFixture.put16(ExifFixture::kIfd0, 0xFFFF);
    const Bytes& cut = cutFixture.block;

    // In file order: a segment too short for the mark, the sound block,
    // fill bytes and the cut block.
    const Bytes kept = withApp1(plain, sound);
    Bytes damaged = withApp1(plain, cut);
    damaged.insert(damaged.begin() + 2, {0xFF, 0xFF});
    damaged = withApp1(withApp1(damaged, sound), Bytes(5, 'E'));
    EXPECT_TRUE(jpegHasUnsoundExif(damaged));
    EXPECT_EQ(jpegWithoutUnsoundExif(damaged), kept);

    bool reachedScan = false;
    EXPECT_FALSE(jpegHasUnsoundExif(kept, &reachedScan));
    EXPECT_TRUE(reachedScan);
    EXPECT_TRUE(jpegWithoutUnsoundExif(kept).empty()) << "a sound stream is read as it is";
    // A start too short to reach the scan cannot tell.
    EXPECT_FALSE(jpegHasUnsoundExif(Bytes(kept.begin(), kept.begin() + 100), &reachedScan));
    EXPECT_FALSE(reachedScan);
}

// A JPEG whose block the library would read past: the first directory's
// entries run far beyond the segment.
Bytes jpegWithCutBlock(const Bytes& plain)
{
    ExifFixture f = exifFixture(false);
    f.put16(ExifFixture::kIfd0, 0xFFFF);
    return withApp1(plain, f.block);
}

TEST(ExifCheck, JpegWithCutBlockOpensWithItsPixelsEverywhere)
{
    ScopedContext context;
    PictureTempDir dir;
    const Bytes plain = savedByFreeImage(freeImageRgb(7, 5), FIF_JPEG, JPEG_QUALITYSUPERB);
    writeFile(dir.path("plain.jpg"), plain);
    const DecodedPicture expected = decodedPicture(dir.path("plain.jpg"), "jpg");
    ASSERT_TRUE(expected.ok);

    const std::string path = dir.path("cut.jpg");
    writeFile(path, jpegWithCutBlock(plain));
    // Opening, the preview and thumbnails, and the properties.
    const OpenedPixels opened = decodedPixels(path, "jpg");
    ASSERT_TRUE(opened.ok);
    EXPECT_EQ(opened.pixels, pixelsOf(expected.picture));
    const DecodedPicture loaded = decodedPicture(path, "jpg");
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.picture.bits, expected.picture.bits);
    EXPECT_EQ(loaded.bitsPerPixel, 24);
    const DecodedPicture decoded = decodedPicture(path, "jpg", mBitmap::readRoute("jpg"));
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.picture.bits, expected.picture.bits);
    EXPECT_EQ(decoded.bitsPerPixel, 24);
}

TEST(ExifCheck, LibraryNeverParsesACutBlockAndStillReadsASoundOne)
{
    PictureTempDir dir;
    const Bytes plain = savedByFreeImage(freeImageRgb(7, 5), FIF_JPEG, JPEG_QUALITYSUPERB);
    // Cut only at its thumbnail: the library would read the first
    // directories as they are.
    ExifFixture cut = exifFixture(false);
    cut.put32(ExifFixture::entry(ExifFixture::kIfd1, 2, 8), uint32_t(cut.thumbnailBytes + 1));
    writeFile(dir.path("cut.jpg"), withApp1(plain, cut.block));
    writeFile(dir.path("sound.jpg"), withApp1(plain, exifFixture(false).block));
    // The same behind more segments than the loader's first read of a file
    // takes in.
    Bytes far = withApp1(plain, cut.block);
    for (uint8_t i = 0; i < 5; ++i) far = withSegment(far, 0xE2, Bytes(65000, i));
    writeFile(dir.path("far.jpg"), far);

    for (int flags : {JPEG_ACCURATE, JPEG_ACCURATE | FIF_LOAD_NOPIXELS}) {
        for (const char* name : {"cut.jpg", "far.jpg"}) {
            FIBITMAP* fromCut = freeImageLoadFile(FIF_JPEG, dir.path(name), flags);
            ASSERT_NE(fromCut, nullptr) << name << " " << flags;
            EXPECT_EQ(FreeImage_GetMetadataCount(FIMD_EXIF_MAIN, fromCut), 0u) << name << " " << flags;
            EXPECT_EQ(FreeImage_GetWidth(fromCut), 7u);
            EXPECT_EQ(FreeImage_HasPixels(fromCut) != 0, (flags & FIF_LOAD_NOPIXELS) == 0);
            FreeImage_Unload(fromCut);
        }

        FIBITMAP* fromSound = freeImageLoadFile(FIF_JPEG, dir.path("sound.jpg"), flags);
        ASSERT_NE(fromSound, nullptr) << flags;
        EXPECT_GT(FreeImage_GetMetadataCount(FIMD_EXIF_MAIN, fromSound), 0u) << flags;
        EXPECT_GT(FreeImage_GetMetadataCount(FIMD_EXIF_GPS, fromSound), 0u) << flags;
        FreeImage_Unload(fromSound);
    }
}

// The chunks of a PNG-style file after its signature: type and data.
std::vector<std::pair<std::string, Bytes>> chunksOf(const Bytes& b)
{
    std::vector<std::pair<std::string, Bytes>> out;
    for (size_t pos = 8; pos + 12 <= b.size();) {
        const size_t n = size_t(b[pos]) << 24 | size_t(b[pos + 1]) << 16 | size_t(b[pos + 2]) << 8 | b[pos + 3];
        const uint32_t crc = uint32_t(b[pos + 8 + n]) << 24 | uint32_t(b[pos + 9 + n]) << 16 |
                             uint32_t(b[pos + 10 + n]) << 8 | b[pos + 11 + n];
        EXPECT_EQ(crc, crc32Of(&b[pos + 4], 4 + n)) << "check value of chunk at " << pos;
        out.emplace_back(std::string(b.begin() + long(pos + 4), b.begin() + long(pos + 8)),
                         Bytes(b.begin() + long(pos + 8), b.begin() + long(pos + 8 + n)));
        pos += 12 + n;
    }
    return out;
}

// The JPEG stream of the JDAT chunks.
Bytes colourStream(const Bytes& file)
{
    Bytes stream;
    for (const auto& [type, data] : chunksOf(file))
        if (type == "JDAT") stream.insert(stream.end(), data.begin(), data.end());
    return stream;
}

TEST(ExifCheck, JngAndMngPicturesLeaveOutTheCutBlockOfTheirJpegStream)
{
    ScopedContext context;
    PictureTempDir dir;
    const Bytes plainJng = jngFile(7, 5);
    const Bytes plainStream = colourStream(plainJng);
    ASSERT_FALSE(plainStream.empty());
    // The colour stream with the cut block, split over two chunks inside
    // the block, and a JNG and an MNG around it.
    const Bytes stream = jpegWithCutBlock(plainStream);
    const auto build = [&](bool mng) {
        Bytes b = {0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        if (mng) {
            b = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
            Bytes mhdr;
            for (uint32_t v : {7u, 5u, 1u, 0u, 0u, 0u, 1u}) addBE32(mhdr, v);
            addChunk(b, "MHDR", mhdr);
        }
        for (const auto& [type, data] : chunksOf(plainJng)) {
            if (type != "JDAT") {
                addChunk(b, type.c_str(), data);
                continue;
            }
            addChunk(b, "JDAT", Bytes(stream.begin(), stream.begin() + 40));
            addChunk(b, "JDAT", Bytes(stream.begin() + 40, stream.end()));
        }
        if (mng) addChunk(b, "MEND", {});
        return b;
    };

    writeFile(dir.path("plain.jng"), plainJng);
    const DecodedPicture expected = decodedPicture(dir.path("plain.jng"), "jng");
    ASSERT_TRUE(expected.ok);
    for (bool mng : {false, true}) {
        const Bytes file = build(mng);
        const Bytes cleaned = jngWithoutUnsoundExif(file);
        ASSERT_FALSE(cleaned.empty()) << mng;
        EXPECT_EQ(colourStream(cleaned), plainStream) << mng;
        EXPECT_TRUE(jngWithoutUnsoundExif(cleaned).empty()) << mng;

        const char* ext = mng ? "mng" : "jng";
        const std::string path = dir.path(std::string("cut.") + ext);
        writeFile(path, file);
        const DecodedPicture loaded = decodedPicture(path, ext);
        ASSERT_TRUE(loaded.ok) << ext;
        EXPECT_EQ(loaded.picture.bits, expected.picture.bits) << ext;
    }
    EXPECT_TRUE(jngWithoutUnsoundExif(plainJng).empty());
    EXPECT_TRUE(jngWithoutUnsoundExif(mngFile(7, 5)).empty());
}

} // namespace
} // namespace tq
