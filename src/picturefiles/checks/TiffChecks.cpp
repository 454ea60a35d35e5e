#include "picturefiles/checks/TiffChecks.h"

#include "picturefiles/checks/JpegChecks.h"
#include "core/BitsBuffer.h"
#include "core/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace tq {

namespace {

// Sums and products of the directory's counts, held at a ceiling far past
// any file instead of wrapping: a count is whatever the file says.
constexpr uint64_t kCeiling = uint64_t(1) << 62;
uint64_t addHeld(uint64_t a, uint64_t b) { return std::min(kCeiling, a + std::min(b, kCeiling)); }
uint64_t mulHeld(uint64_t a, uint64_t b)
{
    if (a == 0 || b == 0) return 0;
    return a > kCeiling / b ? kCeiling : a * b;
}

// A TIFF's first directory, the one the reader takes, in the layout the
// header names: classic (version 42: 32-bit offsets, a 16-bit entry count,
// 12-byte entries with 4 bytes of value) or BigTIFF (version 43, offsets of
// 8 bytes: 64-bit offsets and entry count, 20-byte entries with 8 bytes of
// value). Only that directory is read, never the chain after it, and every
// offset is checked against the bytes before it is followed.
class FirstDirectory {
public:
    // An entry: its tag, type and count, and where its values start (in
    // the entry when they fit its value field, else where it points).
    struct Entry {
        uint32_t tag = 0, type = 0;
        uint64_t n = 0;
        uint64_t at = 0;
    };

    explicit FirstDirectory(ByteView b) : b_(b)
    {
        if (b.size() < 8) return;
        little_ = b[0] == 'I' && b[1] == 'I';
        if (!little_ && !(b[0] == 'M' && b[1] == 'M')) return;
        uint64_t first = 0;
        if (u16(2) == 42) {
            known_ = true;
            first = u32(4);
        } else if (u16(2) == 43 && b.size() >= 16 && u16(4) == 8 && u16(6) == 0) {
            known_ = big_ = true;
            first = u64(8);
        } else {
            return;
        }
        const uint64_t countBytes = big_ ? 8 : 2;
        if (first < (big_ ? 16u : 8u) || first > b.size() || b.size() - first < countBytes) return;
        const uint64_t count = big_ ? u64(size_t(first)) : u16(size_t(first));
        if (count > (b.size() - first - countBytes) / entryBytes()) return;
        entries_ = size_t(count);
        start_ = size_t(first + countBytes);
        found_ = true;
    }

    // A classic or BigTIFF header: another version is none the program
    // walks (the reader refuses what it cannot read).
    bool known() const { return known_; }
    // The header and the whole directory inside the bytes.
    bool found() const { return found_; }
    size_t entries() const { return entries_; }

    Entry entry(size_t i) const
    {
        const size_t e = start_ + entryBytes() * i;
        Entry en;
        en.tag = u16(e);
        en.type = u16(e + 2);
        en.n = big_ ? u64(e + 4) : u32(e + 4);
        const size_t field = e + (big_ ? 12 : 8);
        const uint64_t size = typeSize(en.type);
        en.at = size != 0 && en.n <= fieldBytes() / size ? field : big_ ? u64(field) : u32(field);
        return en;
    }

    // Every value of the entry inside the bytes (a type the reader does
    // not know it skips without reading).
    bool valuesInside(const Entry& en) const
    {
        const uint64_t size = typeSize(en.type);
        if (size == 0 || en.n <= fieldBytes() / size) return true;
        return en.at <= b_.size() && en.n <= (b_.size() - en.at) / size;
    }
    // Value k of a SHORT, LONG or LONG8 entry, read inside the bytes; false
    // for another type or a value outside.
    bool valueAt(const Entry& en, uint64_t k, uint64_t& v) const
    {
        const uint64_t size = en.type == 3 ? 2 : en.type == 4 ? 4 : en.type == 16 ? 8 : 0;
        if (size == 0 || k >= en.n || !valuesInside(en)) return false;
        const size_t at = size_t(en.at + k * size);
        v = size == 2 ? u16(at) : size == 4 ? u32(at) : u64(at);
        return true;
    }

private:
    // Bytes a value of each type takes: BYTE, ASCII, SHORT, LONG, RATIONAL,
    // SBYTE, UNDEFINED, SSHORT, SLONG, SRATIONAL, FLOAT, DOUBLE, IFD, two
    // unused, LONG8, SLONG8, IFD8; 0 for a type the reader does not know.
    static uint64_t typeSize(uint32_t type)
    {
        static constexpr uint8_t kTypeSize[19] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
        return type < std::size(kTypeSize) ? kTypeSize[type] : 0;
    }
    uint64_t entryBytes() const { return big_ ? 20 : 12; }
    uint64_t fieldBytes() const { return big_ ? 8 : 4; }
    uint32_t u16(size_t at) const { return little_ ? getLE16(&b_[at]) : getBE16(&b_[at]); }
    uint32_t u32(size_t at) const { return little_ ? getLE32(&b_[at]) : getBE32(&b_[at]); }
    uint64_t u64(size_t at) const
    {
        return little_ ? uint64_t(u32(at)) | uint64_t(u32(at + 4)) << 32 : uint64_t(u32(at)) << 32 | u32(at + 4);
    }

    ByteView b_;
    bool little_ = false, big_ = false, known_ = false, found_ = false;
    size_t start_ = 0, entries_ = 0;
};

} // namespace

bool tiffStructureSound(ByteView b)
{
    if (b.size() < 8) return false;
    if (!(b[0] == 'I' && b[1] == 'I') && !(b[0] == 'M' && b[1] == 'M')) return false;
    const FirstDirectory dir(b);
    // Only the layouts the program knows are walked; the reader checks the
    // rest itself.
    if (!dir.known()) return true;
    if (!dir.found()) return false;

    using Entry = FirstDirectory::Entry;
    Entry offsets, counts, bitsPerSample;
    uint64_t width = 0, height = 0, samples = 1, rowsPerStrip = UINT32_MAX, planar = 1, tileWidth = 0, tileLength = 0;
    uint32_t compression = 1;
    for (size_t i = 0; i < dir.entries(); ++i) {
        const Entry entry = dir.entry(i);
        // Every value kept outside its entry (a colour map, the bits of each
        // sample, a resolution) lies inside the file: the reader drops a tag
        // it cannot read and goes on, so a cut colour map opens as a grey
        // ramp.
        if (!dir.valuesInside(entry)) return false;
        uint64_t first = 0;
        const bool scalar = dir.valueAt(entry, 0, first);
        switch (entry.tag) {
        case 256: width = scalar ? first : 0; break;
        case 257: height = scalar ? first : 0; break;
        case 258: bitsPerSample = entry; break;
        case 259: compression = scalar ? uint32_t(first) : 0; break;
        case 277: samples = scalar ? first : 0; break;
        case 278: rowsPerStrip = scalar ? first : 0; break;
        case 284: planar = scalar ? first : 0; break;
        case 322: tileWidth = scalar ? first : 0; break;
        case 323: tileLength = scalar ? first : 0; break;
        case 273: case 324: offsets = entry; break;
        case 279: case 325: counts = entry; break;
        default: break;
        }
    }
    if (offsets.n == 0) return true;   // no pixel data to check: the reader decides
    if (offsets.n != counts.n) return false;

    // What each strip or tile decodes to: its rows of whole bytes, when the
    // directory's sizes are ones the reader takes.
    uint64_t bits = 0;
    if (uint64_t one = 0; dir.valueAt(bitsPerSample, 0, one)) bits = one;
    else if (bitsPerSample.n == 0) bits = 1;
    const bool separate = planar == 2;
    const uint64_t pixelBits = separate ? bits : bits * samples;
    const bool tiled = tileWidth > 0 || tileLength > 0;
    const bool sized = width >= 1 && height >= 1 && width <= uint64_t(kMaxPictureSide) &&
                       height <= uint64_t(kMaxPictureSide) && bits >= 1 && bits <= 64 && samples >= 1 &&
                       samples <= 16 && (!tiled || (tileWidth >= 1 && tileLength >= 1));
    const uint64_t planes = separate ? samples : 1;
    const uint64_t stripRows = std::max<uint64_t>(1, std::min(rowsPerStrip, height));
    const uint64_t stripsPerPlane = tiled ? 0 : (height + stripRows - 1) / stripRows;
    if (sized) {
        // Every part of the picture needs its strip or tile.
        const uint64_t across = tiled ? (width + tileWidth - 1) / tileWidth : 1;
        const uint64_t down = tiled ? (height + tileLength - 1) / tileLength : stripsPerPlane;
        if (offsets.n < mulHeld(mulHeld(across, down), planes)) return false;
    }
    const auto partBytes = [&](uint64_t k) -> uint64_t {
        if (!sized) return 0;
        if (tiled) return mulHeld((mulHeld(tileWidth, pixelBits) + 7) / 8, tileLength);
        const uint64_t first = (k % stripsPerPlane) * stripRows;
        if (first >= height) return 0;
        return (width * pixelBits + 7) / 8 * std::min(stripRows, height - first);
    };
    // An uncompressed strip or tile must hold those bytes: the reader takes
    // a shorter count for a mistake and reads on past it, into whatever
    // follows (or the end of the file).
    const bool uncompressed = sized && compression == 1;

    // The bytes the reader reads, every part's count, against what it may
    // read: kMostSharedPartBytes times the file's length, however many
    // parts share their bytes.
    const uint64_t mayRead = mulHeld(kMostSharedPartBytes, b.size());
    uint64_t read = 0;
    for (uint64_t k = 0; k < offsets.n; ++k) {
        uint64_t off = 0, len = 0;
        if (!dir.valueAt(offsets, k, off) || !dir.valueAt(counts, k, len)) return false;
        // Every strip (or tile) lies inside the file.
        if (off > b.size() || len > b.size() - off) return false;
        if (uncompressed && len < partBytes(k)) return false;
        read = addHeld(read, len);
        if (read > mayRead) return false;
        // A JPEG-compressed strip is a whole stream of its own: one cut short
        // or read from the wrong place decodes as garbage, not as the picture.
        if (compression == 7) {
            if (!jpegStructureSound(b.subspan(size_t(off), size_t(len)))) return false;
        }
    }
    return true;
}

std::optional<PictureSize> tiffSides(ByteView b)
{
    const FirstDirectory dir(b);
    if (!dir.found()) return std::nullopt;
    std::optional<uint64_t> width, height;
    for (size_t i = 0; i < dir.entries(); ++i) {
        const FirstDirectory::Entry entry = dir.entry(i);
        if (entry.tag != 256 && entry.tag != 257) continue;
        // One whole number, as the reader takes a side; another kind of
        // value, or a tag given twice over with another, leaves the sides
        // to the reader.
        uint64_t v = 0;
        if (entry.n != 1 || !dir.valueAt(entry, 0, v) || v > std::numeric_limits<uint32_t>::max())
            return std::nullopt;
        std::optional<uint64_t>& side = entry.tag == 256 ? width : height;
        if (side && *side != v) return std::nullopt;
        side = v;
    }
    if (!width || !height) return std::nullopt;
    return PictureSize{int64_t(*width), int64_t(*height)};
}

uint64_t tiffPartBytes(ByteView b)
{
    const FirstDirectory dir(b);
    if (!dir.found()) return 0;
    // The last count entry, as the check pairs them.
    FirstDirectory::Entry counts;
    for (size_t i = 0; i < dir.entries(); ++i)
        if (const FirstDirectory::Entry entry = dir.entry(i); entry.tag == 279 || entry.tag == 325) counts = entry;
    uint64_t sum = 0;
    for (uint64_t k = 0; k < counts.n; ++k) {
        uint64_t len = 0;
        if (!dir.valueAt(counts, k, len)) return 0;
        sum = addHeld(sum, len);
    }
    return sum;
}

} // namespace tq
