// What a TIFF's first directory tells before any strip is read: the sides
// of its picture (which size a decode's allowance, in either byte order and
// either layout), and the bytes its strips read, which strips sharing one
// stream may not multiply past the picture's own.
#include "DecodeHere.h"
#include "core/PictureMemory.h"
#include "picturefiles/FormatFixtures.h"
#include "picturefiles/PictureFixtures.h"
#include "picturefiles/checks/TiffChecks.h"
#include "picturefiles/decoder/ReadLimits.h"
#include "picturefiles/formats/FormatDecodes.h"
#include "picturefiles/formats/PictureFormats.h"
#include "program/ProgramContext.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

namespace tq {
namespace {

using testing::Bytes;
using testing::PictureTempDir;
using testing::writeFile;

// ---- TIFFs built byte by byte ------------------------------------------------

struct Layout {
    const char* what;
    bool bigEndian;
    bool bigTiff;
};
const Layout kLayouts[] = {{"classic, little-endian", false, false},
                           {"classic, big-endian", true, false},
                           {"BigTIFF, little-endian", false, true},
                           {"BigTIFF, big-endian", true, true}};

// A directory entry; value is the value itself where it fits the entry, or
// where the values lie.
struct Tag {
    uint16_t tag, type;
    uint64_t n, value;
};
constexpr uint16_t kShort = 3, kLong = 4, kLong8 = 16;

class TiffWriter {
public:
    explicit TiffWriter(Layout layout) : layout_(layout) {}

    void put(uint64_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i) {
            const int shift = 8 * (layout_.bigEndian ? bytes - 1 - i : i);
            b.push_back(uint8_t(v >> shift));
        }
    }
    // Offsets and counts of the layout's width.
    void offset(uint64_t v) { put(v, layout_.bigTiff ? 8 : 4); }
    void header(uint64_t firstDirectory)
    {
        b.insert(b.end(), layout_.bigEndian ? std::initializer_list<uint8_t>{'M', 'M'}
                                            : std::initializer_list<uint8_t>{'I', 'I'});
        put(layout_.bigTiff ? 43 : 42, 2);
        if (layout_.bigTiff) {
            put(8, 2);
            put(0, 2);
        }
        offset(firstDirectory);
    }
    size_t headerBytes() const { return layout_.bigTiff ? 16 : 8; }
    size_t directoryBytes(size_t entries) const
    {
        return layout_.bigTiff ? 8 + 20 * entries + 8 : 2 + 12 * entries + 4;
    }
    uint16_t offsetType() const { return layout_.bigTiff ? kLong8 : kLong; }
    // The directory, with no directory after it.
    void directory(const std::vector<Tag>& tags)
    {
        put(tags.size(), layout_.bigTiff ? 8 : 2);
        const int field = layout_.bigTiff ? 8 : 4;
        for (const Tag& t : tags) {
            put(t.tag, 2);
            put(t.type, 2);
            put(t.n, layout_.bigTiff ? 8 : 4);
            const int size = t.type == kShort ? 2 : t.type == kLong ? 4 : 8;
            if (uint64_t(size) * t.n <= uint64_t(field)) {
                put(t.value, size);
                put(0, field - size);
            } else {
                put(t.value, field);
            }
        }
        offset(0);
    }

    Bytes b;

private:
    Layout layout_;
};

uint8_t greyAt(int x, int y) { return uint8_t(x * 11 + y * 5); }

// A w x h grey picture of 8 bits, uncompressed, in one strip written after
// the header, its directory after it (where the TIFF library writes one).
// change, when given, changes the directory's tags first.
Bytes greyTiff(Layout layout, uint32_t w, uint32_t h, const std::function<void(std::vector<Tag>&)>& change = {})
{
    TiffWriter t(layout);
    const size_t pixelsAt = t.headerBytes();
    const size_t directoryAt = pixelsAt + w * h + (w * h) % 2;
    t.header(directoryAt);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) t.b.push_back(greyAt(int(x), int(y)));
    t.b.resize(directoryAt);
    std::vector<Tag> tags = {
        {256, kLong, 1, w},  {257, kShort, 1, h},  {258, kShort, 1, 8},
        {259, kShort, 1, 1}, {262, kShort, 1, 1},  {273, t.offsetType(), 1, pixelsAt},
        {277, kShort, 1, 1}, {278, kLong, 1, h},   {279, t.offsetType(), 1, uint64_t(w) * h},
    };
    if (change) change(tags);
    t.directory(tags);
    return t.b;
}

Tag& tagOf(std::vector<Tag>& tags, uint16_t tag)
{
    for (Tag& t : tags)
        if (t.tag == tag) return t;
    throw std::logic_error("no such tag");
}

// ---- The sides ---------------------------------------------------------------

TEST(TiffDirectory, TheSidesAreTheFirstDirectorysInEveryLayout)
{
    ScopedContext context;
    PictureTempDir dir;
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.what);
        const Bytes b = greyTiff(layout, 7, 5);
        const std::optional<PictureSize> sides = tiffSides(b);
        ASSERT_TRUE(sides);
        EXPECT_EQ(sides->width, 7);
        EXPECT_EQ(sides->height, 5);
        // The reader takes the same picture from each.
        EXPECT_TRUE(tiffStructureSound(b));
        const std::string path = dir.path("grey.tif");
        writeFile(path, b);
        const DecodedPicture o = decodedPicture(path, "tif");
        ASSERT_TRUE(o.ok) << o.errorText;
        ASSERT_EQ(o.picture.width, 7);
        ASSERT_EQ(o.picture.height, 5);
        EXPECT_EQ(o.picture.row(4)[4 * 6], greyAt(6, 4));
    }
}

// A directory the reader would not read as it stands tells no sides: the
// allowance is then the budget's largest picture's, as for any header the
// program cannot read. A side past the largest is told as claimed, and
// refused with its size.
TEST(TiffDirectory, SidesAreToldOnlyAsTheReaderWouldReadThem)
{
    const Layout little = kLayouts[0];
    const Bytes sound = greyTiff(little, 7, 5);
    Bytes pastTheEnd = sound;
    pastTheEnd[4] = uint8_t(sound.size());   // the directory's offset, well past the file's end
    pastTheEnd[5] = uint8_t(sound.size() >> 8);
    pastTheEnd[6] = 1;
    const struct {
        const char* what;
        Bytes bytes;
        std::optional<PictureSize> sides;
    } cases[] = {
        {"directory past the end", pastTheEnd, std::nullopt},
        {"directory cut short", Bytes(sound.begin(), sound.end() - 30), std::nullopt},
        {"header only", Bytes(sound.begin(), sound.begin() + 8), std::nullopt},
        {"no height", greyTiff(little, 7, 5, [](auto& tags) { tagOf(tags, 257).tag = 32000; }), std::nullopt},
        {"width of two values", greyTiff(little, 7, 5, [](auto& tags) { tagOf(tags, 256).n = 2; }), std::nullopt},
        {"width twice over, apart",
         greyTiff(little, 7, 5, [](auto& tags) { tags.push_back({256, kLong, 1, 9}); }), std::nullopt},
        {"width twice over, alike",
         greyTiff(little, 7, 5, [](auto& tags) { tags.push_back({256, kShort, 1, 7}); }), PictureSize{7, 5}},
        {"width as a rational", greyTiff(little, 7, 5, [](auto& tags) { tagOf(tags, 256).type = 5; }),
         std::nullopt},
        {"width past the largest side",
         greyTiff(little, 7, 5, [](auto& tags) { tagOf(tags, 256).value = 40000; }), PictureSize{40000, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<PictureSize> sides = tiffSides(c.bytes);
        ASSERT_EQ(sides.has_value(), c.sides.has_value());
        if (sides) {
            EXPECT_EQ(sides->width, c.sides->width);
            EXPECT_EQ(sides->height, c.sides->height);
        }
    }
    ScopedContext context;
    PictureTempDir dir;
    const std::string path = dir.path("wide.tif");
    writeFile(path, cases[std::size(cases) - 1].bytes);
    EXPECT_EQ(decodedPicture(path, "tif").errorText,
              "This picture is too large to open: 40000 x 5 pixels; a side may have at most 32767 pixels.");
}

// A TIFF's allowance follows its own pixels, as every other format's does,
// in either byte order and layout, not the budget's largest picture; read
// from the file as its decoder reads the header, though the directory lies
// after the strips, megabytes past the file's first bytes.
TEST(TiffDirectory, ATiffsAllowanceFollowsItsOwnSides)
{
    using decoders::processorTimeFor;
    PictureTempDir dir;
    const uint64_t budget = uint64_t(4) << 30;
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.what);
        const Bytes b = greyTiff(layout, 3000, 2000);
        ASSERT_GT(b.size(), size_t(4) << 20);
        const std::string path = dir.path("picture.tif");
        writeFile(path, b);
        std::optional<PictureFile> file = PictureFile::open(path);
        ASSERT_TRUE(file);
        const std::optional<PictureSize> claimed = decoders::claimedSides(*file, {path, "tif", {}});
        ASSERT_TRUE(claimed);
        EXPECT_EQ(claimed->width, 3000);
        EXPECT_EQ(claimed->height, 2000);
        EXPECT_EQ(processorTimeFor(claimed, budget, b.size()), processorTimeFor(PictureSize{3000, 2000}, budget, b.size()));
        EXPECT_LT(processorTimeFor(claimed, budget, b.size()), processorTimeFor(std::nullopt, budget, b.size()));
    }
}

// ---- Strips that share their bytes ----------------------------------------

// A zlib stream of data in stored blocks, after `padding` empty ones (five
// bytes each, making nothing): inflated, it is data whatever the padding.
Bytes storedStream(const Bytes& data, size_t padding)
{
    Bytes s = {0x78, 0x01};
    for (size_t i = 0; i < padding; ++i) s.insert(s.end(), {0x00, 0x00, 0x00, 0xFF, 0xFF});
    s.push_back(0x01);   // the last block, stored
    const uint16_t n = uint16_t(data.size());
    s.insert(s.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
    s.insert(s.end(), data.begin(), data.end());
    const uLong sum = adler32(adler32(0, nullptr, 0), data.data(), uInt(data.size()));
    testing::addBE32(s, uint32_t(sum));
    return s;
}

Bytes deflated(const Bytes& data)
{
    uLongf n = compressBound(uLong(data.size()));
    Bytes out(n);
    if (compress2(out.data(), &n, data.data(), uLong(data.size()), 9) != Z_OK) throw std::runtime_error("compress2");
    out.resize(n);
    return out;
}

// A w x h grey picture of 8 bits in deflate strips of rowsPerStrip rows:
// strip k's bytes are streams[use[k]], each stream written once, after the
// directory, however many strips name it.
Bytes stripTiff(uint32_t w, uint32_t h, uint32_t rowsPerStrip, const std::vector<Bytes>& streams,
                const std::vector<size_t>& use)
{
    TiffWriter t(kLayouts[0]);
    constexpr size_t kEntries = 9;
    const size_t strips = use.size();
    const size_t offsetsAt = t.headerBytes() + t.directoryBytes(kEntries);
    const size_t countsAt = offsetsAt + 4 * strips;
    std::vector<size_t> at;
    size_t next = countsAt + 4 * strips;
    for (const Bytes& s : streams) {
        at.push_back(next);
        next += s.size();
    }
    t.header(t.headerBytes());
    t.directory({{256, kLong, 1, w}, {257, kLong, 1, h}, {258, kShort, 1, 8}, {259, kShort, 1, 8},
                 {262, kShort, 1, 1}, {273, kLong, strips, offsetsAt}, {277, kShort, 1, 1},
                 {278, kLong, 1, rowsPerStrip}, {279, kLong, strips, countsAt}});
    for (size_t k : use) t.put(at[k], 4);
    for (size_t k : use) t.put(streams[k].size(), 4);
    for (const Bytes& s : streams) t.b.insert(t.b.end(), s.begin(), s.end());
    return t.b;
}

// Strips may name one another's bytes, as a writer of a flat picture may
// write one strip and name it for each; the picture then opens as any
// other. What they read in all may not come to more than
// kMostSharedPartBytes times the file's length: a stream padded with
// blocks that make nothing, named by every strip, would have the reader
// read and inflate it once a strip. The same padding in strips of their
// own is read once, as the file's length allows.
TEST(TiffDirectory, StripsThatShareTheirBytesMayReadThemAgainOnlyAsTheFileHolds)
{
    ScopedContext context;
    PictureTempDir dir;
    constexpr uint32_t w = 64, h = 256;
    Bytes row(w);
    for (uint32_t x = 0; x < w; ++x) row[x] = uint8_t(x * 3);
    const std::vector<size_t> everyStripTheFirst(h, 0);
    std::vector<size_t> stripsOfTheirOwn(h);
    for (size_t k = 0; k < h; ++k) stripsOfTheirOwn[k] = k;
    const std::vector<Bytes> padded(h, storedStream(row, 200));
    // A blank page's: every row a strip, each naming the one blank row.
    const Bytes blank = stripTiff(w, h, 1, {deflated(Bytes(w, 255))}, everyStripTheFirst);
    const struct {
        const char* what;
        Bytes bytes;
        bool sound;
    } cases[] = {
        {"every strip naming one", blank, true},
        {"every strip naming one of empty blocks and the row", stripTiff(w, h, 1, {padded[0]}, everyStripTheFirst),
         false},
        {"each strip its own of empty blocks and the row", stripTiff(w, h, 1, padded, stripsOfTheirOwn), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tiffStructureSound(c.bytes), c.sound);
        const std::string path = dir.path("strips.tif");
        writeFile(path, c.bytes);
        const DecodedPicture o = decodedPicture(path, "tif");
        ASSERT_EQ(o.ok, c.sound) << o.errorText;
        if (!c.sound) {
            EXPECT_EQ(o.errorText, kLoadErrorText);
            continue;
        }
        ASSERT_EQ(o.picture.width, int(w));
        ASSERT_EQ(o.picture.height, int(h));
        const bool isBlank = c.bytes == blank;
        for (const int y : {0, 100, int(h) - 1})
            for (const int x : {0, 5, int(w) - 1})
                EXPECT_EQ(o.picture.row(y)[4 * x], isBlank ? 255 : row[size_t(x)]) << x << ", " << y;
    }
}

// A flat picture of many pixels whose strips all name one deflate strip:
// a file of a few kilobytes, each strip reading the stream again for its
// own rows, would buy the work and memory of the whole picture (a 28000 x
// 28000 one from a thousand strips naming one stream of some 770 bytes:
// 40 s and 3 GB). Its strips read far more than its file holds: it is
// refused before the library reads it, whatever the budget.
TEST(TiffDirectory, AFlatPictureWhoseStripsReadFarMoreThanItsFileIsRefused)
{
    ScopedContext context;
    setPictureMemoryBudget(uint64_t(4) << 30);   // whatever the machine's memory
    PictureTempDir dir;
    const struct {
        uint32_t side, rows;
    } cases[] = {{16384, 64}, {28000, 28}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        const uint32_t strips = c.side / c.rows;
        const Bytes strip = deflated(Bytes(size_t(c.side) * c.rows, 90));
        const Bytes b = stripTiff(c.side, c.side, c.rows, {strip}, std::vector<size_t>(strips, 0));
        EXPECT_EQ(tiffPartBytes(b), uint64_t(strips) * strip.size());
        EXPECT_FALSE(tiffStructureSound(b));
        const std::string path = dir.path("flat.tif");
        writeFile(path, b);
        const OpenedPixels o = decodedPixels(path, "tif");
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.errorText, kLoadErrorText);
    }
}

} // namespace
} // namespace tq
