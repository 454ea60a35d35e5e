#include "picturefiles/checks/TiffChecks.h"

#include "picturefiles/checks/JpegChecks.h"
#include "core/BitsBuffer.h"
#include "core/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace tq {

bool tiffStructureSound(ByteView b)
{
    if (b.size() < 8) return false;
    const bool little = b[0] == 'I' && b[1] == 'I';
    if (!little && !(b[0] == 'M' && b[1] == 'M')) return false;
    const auto u16 = [&](size_t at) { return little ? uint32_t(getLE16(&b[at])) : uint32_t(getBE16(&b[at])); };
    const auto u32 = [&](size_t at) {
        return little ? uint32_t(getLE16(&b[at])) | uint32_t(getLE16(&b[at + 2])) << 16
                      : uint32_t(getBE16(&b[at])) << 16 | uint32_t(getBE16(&b[at + 2]));
    };
    // Only the classic layout is walked; the reader checks the rest itself.
    if (u16(2) != 42) return true;
    const size_t ifd = u32(4);
    if (ifd < 8 || ifd > b.size() - 2) return false;
    const size_t count = u16(ifd);
    if (count > (b.size() - ifd - 2) / 12) return false;

    // A SHORT or LONG entry: its type, count, and where its values start
    // (in the entry when they fit its four bytes).
    struct Entry {
        uint32_t type = 0, n = 0, value = 0;
        size_t at = 0;
    };
    // Value k of an entry, checked inside the file; false for another type.
    const auto valueAt = [&](const Entry& en, size_t k, uint64_t& v) {
        const size_t size = en.type == 3 ? 2 : en.type == 4 ? 4 : 0;
        if (size == 0 || k >= en.n) return false;
        size_t at = en.at;
        if (uint64_t(en.n) * size > 4) {
            at = en.value;
            if (at > b.size() || uint64_t(en.n) * size > b.size() - at) return false;
        }
        at += k * size;
        v = size == 2 ? u16(at) : u32(at);
        return true;
    };
    // Every value kept outside its entry (a colour map, the bits of each
    // sample, a resolution) lies inside the file: the reader drops a tag it
    // cannot read and goes on, so a cut colour map opens as a grey ramp.
    // Types it does not know it skips without reading.
    const auto valuesInsideFile = [&](uint32_t type, uint64_t n, uint64_t at) {
        static constexpr uint8_t kTypeSize[19] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
        const uint64_t size = type < std::size(kTypeSize) ? kTypeSize[type] * n : 0;
        return size <= 4 || (at <= b.size() && size <= b.size() - at);
    };
    Entry offsets, counts, bitsPerSample;
    uint64_t width = 0, height = 0, samples = 1, rowsPerStrip = UINT32_MAX, planar = 1, tileWidth = 0, tileLength = 0;
    uint32_t compression = 1;
    for (size_t i = 0; i < count; ++i) {
        const size_t e = ifd + 2 + 12 * i;
        const uint32_t tag = u16(e), type = u16(e + 2), n = u32(e + 4);
        const Entry entry{type, n, u32(e + 8), e + 8};
        if (!valuesInsideFile(type, n, entry.value)) return false;
        uint64_t first = 0;
        const bool scalar = valueAt(entry, 0, first);
        switch (tag) {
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

    // What an uncompressed strip or tile must hold: its rows of whole
    // bytes. The reader takes a shorter count for a mistake and reads on
    // past it, into whatever follows (or the end of the file).
    uint64_t bits = 0;
    if (uint64_t one = 0; valueAt(bitsPerSample, 0, one)) bits = one;
    else if (bitsPerSample.n == 0) bits = 1;
    const bool separate = planar == 2;
    const uint64_t pixelBits = separate ? bits : bits * samples;
    const bool tiled = tileWidth > 0 || tileLength > 0;
    const bool measurable = compression == 1 && width >= 1 && height >= 1 && width <= uint64_t(kMaxPictureSide) &&
                            height <= uint64_t(kMaxPictureSide) && bits >= 1 && bits <= 64 && samples >= 1 &&
                            samples <= 16 && (!tiled || (tileWidth >= 1 && tileLength >= 1));
    const uint64_t planes = separate ? samples : 1;
    const uint64_t stripRows = std::max<uint64_t>(1, std::min(rowsPerStrip, height));
    const uint64_t stripsPerPlane = tiled ? 0 : (height + stripRows - 1) / stripRows;
    if (measurable) {
        // Every part of the picture needs its strip or tile.
        const uint64_t parts = tiled ? (width + tileWidth - 1) / tileWidth * ((height + tileLength - 1) / tileLength)
                                     : stripsPerPlane;
        if (uint64_t(offsets.n) < parts * planes) return false;
    }
    const auto neededBytes = [&](size_t k) -> uint64_t {
        if (!measurable) return 0;
        if (tiled) return (tileWidth * pixelBits + 7) / 8 * tileLength;
        const uint64_t first = (k % stripsPerPlane) * stripRows;
        if (first >= height) return 0;
        return (width * pixelBits + 7) / 8 * std::min(stripRows, height - first);
    };

    for (size_t k = 0; k < offsets.n; ++k) {
        uint64_t off = 0, len = 0;
        if (!valueAt(offsets, k, off) || !valueAt(counts, k, len)) return false;
        // Every strip (or tile) lies inside the file.
        if (off > b.size() || len > b.size() - off) return false;
        if (len < neededBytes(k)) return false;
        // A JPEG-compressed strip is a whole stream of its own: one cut short
        // or read from the wrong place decodes as garbage, not as the picture.
        if (compression == 7) {
            if (!jpegStructureSound(b.subspan(size_t(off), size_t(len)))) return false;
        }
    }
    return true;
}

} // namespace tq
