#include "picturefiles/decodes/BmpPixels.h"

#include "core/BitsBuffer.h"
#include "core/ByteOrder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tq {

namespace {

constexpr uint32_t kCoreHeader = 12;   // OS/2 1.x

// The information headers the platform reader takes besides the core one:
// the plain header, OS/2 2.x, versions 4 and 5.
bool platformHeader(uint32_t size) { return size == 40 || size == 64 || size == 108 || size == 124; }

// The plain header with its colour masks inside it (red, green, blue; the
// longer one adds alpha), as some tools write bit-field pictures: the
// platform reader refuses these headers, so only the pictures decoded here
// open from them.
bool maskHeader(uint32_t size) { return size == 52 || size == 56; }

// A colour mask a channel can be scaled from: one run of set bits, all of
// them inside the pixel.
bool maskScalable(uint32_t mask, int bitsPerPixel)
{
    if (mask == 0) return false;
    if (bitsPerPixel < 32 && (mask >> bitsPerPixel) != 0) return false;
    const uint64_t run = uint64_t(mask) >> std::countr_zero(mask);
    return (run & (run + 1)) == 0;
}

bool masksScalable(const std::array<uint32_t, 3>& m, int bitsPerPixel)
{
    for (uint32_t mask : m)
        if (!maskScalable(mask, bitsPerPixel)) return false;
    return (m[0] & m[1]) == 0 && (m[0] & m[2]) == 0 && (m[1] & m[2]) == 0;
}

// v, a value of `bits` bits (1..8), over 0..255: its bits repeated from the
// top down, so 0 stays 0 and the largest value becomes 255 (5 bits: 31 ->
// 255, 16 -> 132).
uint8_t widen(uint32_t v, int bits)
{
    uint32_t out = 0;
    int filled = 0;
    while (filled < 8) {
        out = out << bits | v;
        filled += bits;
    }
    return uint8_t(out >> (filled - 8));
}

} // namespace

BmpPlan planBmp(const uint8_t* b, size_t n)
{
    BmpPlan plan;
    if (n < 18 || b[0] != 'B' || b[1] != 'M') return plan;
    const uint64_t offBits = getLE32(b + 10);
    const uint32_t infoSize = getLE32(b + 14);
    int64_t w = 0, h = 0;
    uint32_t planes = 0, bpp = 0, compression = 0;
    if (infoSize == kCoreHeader) {
        if (n < 26) return plan;
        w = getLE16(b + 18);
        h = getLE16(b + 20);
        planes = getLE16(b + 22);
        bpp = getLE16(b + 24);
    } else if (platformHeader(infoSize) || maskHeader(infoSize)) {
        if (n < 14 + size_t(infoSize)) return plan;
        w = int32_t(getLE32(b + 18));
        h = int32_t(getLE32(b + 22));
        planes = getLE16(b + 26);
        bpp = getLE16(b + 28);
        compression = getLE32(b + 30);
    } else {
        return plan;
    }
    if (planes != 1) return plan;
    const bool palette = infoSize == kCoreHeader && (bpp == 1 || bpp == 4 || bpp == 8);
    const bool plain16 = compression == 0 && bpp == 16;
    const bool fields = infoSize != kCoreHeader && compression == 3 && (bpp == 16 || bpp == 32);
    if (!palette && !plain16 && !fields) return plan;

    plan.reader = BmpPlan::Reader::Refused;
    plan.bitsPerPixel = int(bpp);
    plan.topDown = h < 0;
    if (h < 0) h = -h;
    if (w < 1 || w > kMaxPictureSide || h < 1 || h > kMaxPictureSide) return plan;
    plan.width = int(w);
    plan.height = int(h);
    plan.stride = (uint64_t(w) * bpp + 31) / 32 * 4;
    uint64_t headerEnd = 14 + uint64_t(infoSize);
    if (palette) {
        // The palette is what the pixel offset leaves room for, when it
        // points past the header; a full one when it points inside it.
        const uint32_t full = 1u << bpp;
        plan.paletteOffset = headerEnd;
        plan.paletteEntries = offBits >= headerEnd + 3 ? uint32_t(std::min<uint64_t>(full, (offBits - headerEnd) / 3)) : full;
        headerEnd += 3 * uint64_t(plan.paletteEntries);
    } else if (plain16) {
        plan.masks = {0x7C00, 0x03E0, 0x001F};
    } else {
        // The plain and OS/2 2.x headers are followed by the masks; the
        // longer headers (52 and 56 bytes, versions 4 and 5) hold them
        // right after the plain header's fields.
        size_t at = 14 + 40;
        if (infoSize == 40 || infoSize == 64) {
            at = size_t(headerEnd);
            headerEnd += 12;
        }
        if (n < at + 12) return plan;
        plan.masks = {getLE32(b + at), getLE32(b + at + 4), getLE32(b + at + 8)};
        // No masks at all (as some writers leave them) stands for the plain
        // layout of the depth.
        if (plan.masks == std::array<uint32_t, 3>{})
            plan.masks = bpp == 16 ? std::array<uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                                   : std::array<uint32_t, 3>{0x00FF0000, 0x0000FF00, 0x000000FF};
        if (!masksScalable(plan.masks, int(bpp))) return plan;
    }
    // The pixels start at the offset, or right after the header and what
    // follows it when the offset points inside them.
    plan.pixelOffset = std::max(offBits, headerEnd);
    plan.reader = BmpPlan::Reader::Own;
    return plan;
}

bool BmpRowDecoder::start(const BmpPlan& plan, const uint8_t* file, size_t size)
{
    pixels_ = nullptr;
    if (plan.reader != BmpPlan::Reader::Own) return false;
    const int bpp = plan.bitsPerPixel;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 32) return false;
    if (plan.width < 1 || plan.width > kMaxPictureSide || plan.height < 1 || plan.height > kMaxPictureSide) return false;
    if (plan.stride != (uint64_t(plan.width) * unsigned(bpp) + 31) / 32 * 4) return false;
    if (plan.pixelOffset > size || plan.stride * uint64_t(plan.height) > size - plan.pixelOffset) return false;
    palette_.fill(0);
    if (bpp <= 8) {
        // Indices past the palette show black.
        if (plan.paletteEntries > (1u << bpp)) return false;
        if (plan.paletteOffset > size || 3 * uint64_t(plan.paletteEntries) > size - plan.paletteOffset) return false;
        const uint8_t* p = file + plan.paletteOffset;
        for (uint32_t i = 0; i < plan.paletteEntries; ++i, p += 3)
            palette_[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    } else {
        if (!masksScalable(plan.masks, bpp)) return false;
        for (int c = 0; c < 3; ++c) {
            const uint32_t mask = plan.masks[size_t(2 - c)];
            Channel& ch = channels_[size_t(c)];
            ch.shift = uint32_t(std::countr_zero(mask));
            int bits = std::popcount(mask);
            if (bits > 8) {   // its top 8 bits
                ch.shift += uint32_t(bits - 8);
                bits = 8;
            }
            ch.mask = (1u << bits) - 1;
            for (uint32_t v = 0; v <= ch.mask; ++v) ch.widened[v] = widen(v, bits);
        }
    }
    plan_ = plan;
    pixels_ = file + plan.pixelOffset;
    return true;
}

void BmpRowDecoder::row(int y, uint8_t* out) const
{
    const int w = plan_.width;
    const uint8_t* s = pixels_ + plan_.stride * uint64_t(plan_.topDown ? y : plan_.height - 1 - y);
    auto direct = [&](uint32_t v, uint8_t* d) {
        for (int c = 0; c < 3; ++c) {
            const Channel& ch = channels_[size_t(c)];
            d[c] = ch.widened[(v >> ch.shift) & ch.mask];
        }
        d[3] = 0;
    };
    switch (plan_.bitsPerPixel) {
    case 16:
        for (int x = 0; x < w; ++x, s += 2, out += 4) direct(getLE16(s), out);
        break;
    case 32:
        for (int x = 0; x < w; ++x, s += 4, out += 4) direct(getLE32(s), out);
        break;
    case 8:
        for (int x = 0; x < w; ++x, out += 4) putLE32(out, palette_[s[x]]);
        break;
    case 4:
        for (int x = 0; x < w; ++x, out += 4) putLE32(out, palette_[(s[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]);
        break;
    case 1:
        for (int x = 0; x < w; ++x, out += 4) putLE32(out, palette_[(s[x >> 3] >> (7 - (x & 7))) & 1]);
        break;
    default:
        break;
    }
}

} // namespace tq
