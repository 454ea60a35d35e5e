// A JPEG whose EXIF block is cut opens with its pixels, and the picture
// library never parses that block: its metadata reader trusts the block's
// offsets and counts and reads outside its buffer on a cut one (a plain
// load of such a file crashes). A sound block is read as before.
#include "document/ExifCheck.h"

#include "document/FormatFixtures.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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

// The JPEG with an APP1 segment of the given data after its start of image.
Bytes withApp1(const Bytes& jpeg, const Bytes& data)
{
    const size_t length = data.size() + 2;
    Bytes out(jpeg.size() + 2 + length);
    const uint8_t head[6] = {jpeg[0], jpeg[1], 0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)};
    auto at = std::copy(head, head + 6, out.begin());
    at = std::copy(data.begin(), data.end(), at);
    std::copy(jpeg.begin() + 2, jpeg.end(), at);
    return out;
}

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

} // namespace
} // namespace tq
