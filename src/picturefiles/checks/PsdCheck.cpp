#include "picturefiles/checks/PsdCheck.h"

#include "core/ByteOrder.h"
#include "picturefiles/checks/MetadataStrip.h"
#include "picturefiles/checks/StructureCheck.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tq {

namespace {

// Big-endian reader that fails instead of reading past the end.
class Reader {
public:
    Reader(ByteView b, size_t begin, size_t end) : b_(b), pos_(begin), end_(end) {}
    bool u8(uint32_t& v)
    {
        if (end_ - pos_ < 1) return false;
        v = b_[pos_++];
        return true;
    }
    bool u16(uint32_t& v)
    {
        if (end_ - pos_ < 2) return false;
        v = getBE16(&b_[pos_]);
        pos_ += 2;
        return true;
    }
    bool u32(uint32_t& v)
    {
        if (end_ - pos_ < 4) return false;
        v = getBE32(&b_[pos_]);
        pos_ += 4;
        return true;
    }
    bool skip(size_t n)
    {
        if (end_ - pos_ < n) return false;
        pos_ += n;
        return true;
    }
    size_t pos() const { return pos_; }
    size_t left() const { return end_ - pos_; }

private:
    ByteView b_;
    size_t pos_;
    size_t end_;
};

bool resourcesSound(ByteView b, size_t begin, size_t end)
{
    Reader r(b, begin, end);
    while (r.left() > 0) {
        uint32_t sig = 0, id = 0, nameLen = 0, size = 0;
        if (!r.u32(sig) || !r.u16(id) || !r.u8(nameLen)) return false;
        if (sig != 0x3842494Du /* 8BIM */) return false;
        // The name is a Pascal string padded to an even length, count byte included.
        if (!r.skip(nameLen + ((nameLen + 1) % 2))) return false;
        if (!r.u32(size) || !r.skip(size + (size % 2))) return false;
    }
    return true;
}

// The headers the format defines (the table at the head of PsdCheck.h).
struct DefinedMode {
    uint32_t mode;
    std::array<uint32_t, 3> depths;   // 0: none further (no depth is 0)
    uint32_t leastChannels;
};
constexpr DefinedMode kDefinedModes[] = {
    {0, {1, 0, 0}, 1},      // bitmap
    {1, {8, 16, 32}, 1},    // grey
    {2, {8, 0, 0}, 1},      // indexed
    {3, {8, 16, 32}, 3},    // RGB
    {4, {8, 16, 0}, 4},     // CMYK
    {7, {8, 16, 0}, 1},     // multichannel
    {8, {8, 16, 0}, 1},     // duotone
    {9, {8, 16, 0}, 3},     // Lab
};
constexpr uint32_t kMostChannels = 56;

bool headerDefined(uint32_t mode, uint32_t depth, uint32_t channels)
{
    for (const DefinedMode& m : kDefinedModes)
        if (m.mode == mode)
            return channels >= m.leastChannels && channels <= kMostChannels && depth != 0 &&
                   std::find(m.depths.begin(), m.depths.end(), depth) != m.depths.end();
    return false;
}

// What the check and the raw rows read of a file: its header and where
// its merged picture begins.
struct Layout {
    uint32_t channels = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t depth = 0;
    size_t pictureAt = 0;   // the merged picture's compression field

    size_t rowBytes() const { return depth == 1 ? (size_t(width) + 7) / 8 : size_t(width) * (depth / 8); }
    // At most 56 x 30000 rows of 120000 bytes: no product overflows.
    size_t rows() const { return size_t(channels) * height; }
};

// The file's header, when it is one the format defines, and its sections
// up to the merged picture, when each lies inside the file.
std::optional<Layout> layoutOf(ByteView b)
{
    Reader r(b, 0, b.size());
    uint32_t sig = 0, version = 0, mode = 0;
    Layout l;
    if (!r.u32(sig) || sig != 0x38425053u /* 8BPS */) return std::nullopt;
    if (!r.u16(version) || version != 1) return std::nullopt;
    if (!r.skip(6) || !r.u16(l.channels) || !r.u32(l.height) || !r.u32(l.width) || !r.u16(l.depth) || !r.u16(mode))
        return std::nullopt;
    if (l.height < 1 || l.height > 30000 || l.width < 1 || l.width > 30000) return std::nullopt;
    if (!headerDefined(mode, l.depth, l.channels)) return std::nullopt;

    uint32_t len = 0;
    // Colour mode data: an indexed picture carries its 256-entry palette.
    if (!r.u32(len) || !r.skip(len)) return std::nullopt;
    if (mode == 2 && len != 768) return std::nullopt;
    // Image resources.
    if (!r.u32(len)) return std::nullopt;
    const size_t resBegin = r.pos();
    if (!r.skip(len) || !resourcesSound(b, resBegin, resBegin + len)) return std::nullopt;
    // Layer and mask information.
    if (!r.u32(len) || !r.skip(len)) return std::nullopt;
    l.pictureAt = r.pos();
    return l;
}

// One PackBits row of exactly count bytes at pos (inside b), which must
// give exactly rowBytes: a run that would cross the row's end or read
// past count is refused; no-op bytes (0x80) may follow the row's last run.
// The row is written to out when out is given.
bool unpackedRow(ByteView b, size_t pos, size_t count, size_t rowBytes, uint8_t* out)
{
    const size_t end = pos + count;
    size_t made = 0;
    while (made < rowBytes) {
        if (pos >= end) return false;
        const int n = int8_t(b[pos++]);
        if (n >= 0) {
            const size_t len = size_t(n) + 1;
            if (end - pos < len || rowBytes - made < len) return false;
            if (out) std::memcpy(out + made, &b[pos], len);
            pos += len;
            made += len;
        } else if (n != -128) {
            const size_t len = size_t(1 - n);
            if (end - pos < 1 || rowBytes - made < len) return false;
            if (out) std::memset(out + made, b[pos], len);
            pos += 1;
            made += len;
        }
    }
    while (pos < end && b[pos] == 0x80) ++pos;
    return pos == end;
}

// Whether the table of row lengths of a run-length picture, at tableAt,
// and the rows it counts lie inside the file, no row shorter than its
// runs could be (two bytes for every 128 of the row): the rows then unpack
// into at most 64 times their length.
bool rowTableSound(ByteView b, const Layout& l, size_t tableAt)
{
    const size_t rows = l.rows();
    if (tableAt > b.size() || (b.size() - tableAt) / 2 < rows) return false;
    const size_t dataBytes = b.size() - tableAt - 2 * rows;
    const size_t leastCount = 2 * ((l.rowBytes() + 127) / 128);
    size_t total = 0;
    for (size_t i = 0; i < rows; ++i) {
        const size_t count = getBE16(&b[tableAt + 2 * i]);
        if (count < leastCount) return false;
        total += count;
        if (total > dataBytes) return false;
    }
    return true;
}

// The rows a sound table at tableAt counts, each unpacked into out
// (rows() x rowBytes() bytes) when out is given; false at the first that
// does not add up.
bool rowsUnpacked(ByteView b, const Layout& l, size_t tableAt, uint8_t* out)
{
    const size_t rows = l.rows(), rowBytes = l.rowBytes();
    size_t pos = tableAt + 2 * rows;
    for (size_t i = 0; i < rows; ++i) {
        const size_t count = getBE16(&b[tableAt + 2 * i]);
        if (!unpackedRow(b, pos, count, rowBytes, out ? out + i * rowBytes : nullptr)) return false;
        pos += count;
    }
    return true;
}

} // namespace

std::optional<PictureSize> psdSides(ByteView b)
{
    if (b.size() < 22 || getBE32(&b[0]) != 0x38425053u /* 8BPS */) return std::nullopt;
    return PictureSize{getBE32(&b[18]), getBE32(&b[14])};
}

bool psdStructureSound(ByteView b)
{
    const std::optional<Layout> l = layoutOf(b);
    if (!l) return false;
    Reader r(b, l->pictureAt, b.size());
    uint32_t compression = 0;
    if (!r.u16(compression)) return false;
    if (compression == 0) return r.left() / l->rowBytes() >= l->rows();
    return compression == 1 && rowTableSound(b, *l, r.pos()) && rowsUnpacked(b, *l, r.pos(), nullptr);
}

HandedBytes psdWithRawRows(ByteView b)
{
    const std::optional<Layout> l = layoutOf(b);
    if (!l || b.size() - l->pictureAt < 2) return {};
    if (l->depth != 32 || getBE16(&b[l->pictureAt]) != 1) return psdWithoutMetadata(b);
    const size_t tableAt = l->pictureAt + 2;
    if (!rowTableSound(b, *l, tableAt)) return {};
    HandedBytes handed = psdWithoutMetadata(b.first(l->pictureAt));
    if (handed.empty()) return {};
    // The compression field (0, raw) and the rows after it.
    std::vector<uint8_t> raw(2 + l->rows() * l->rowBytes());
    if (!rowsUnpacked(b, *l, tableAt, raw.data() + 2)) return {};
    handed.add(std::move(raw));
    return handed;
}

ByteView psdPalette(ByteView b)
{
    if (b.size() < 30 + 768 || getBE32(&b[0]) != 0x38425053u /* 8BPS */ || getBE16(&b[24]) != 2 ||
        getBE32(&b[26]) != 768)
        return {};
    return b.subspan(30, 768);
}

} // namespace tq
