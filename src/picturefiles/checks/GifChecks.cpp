#include "picturefiles/checks/GifChecks.h"

#include "core/BitsBuffer.h"
#include "core/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tq {

namespace {

// Walks a GIF to the end of its first picture's data (the only picture the
// reader takes); with countPixels the data's codes must give every pixel
// of that picture. tableBits receives the size in bits of the colour table
// that picture is drawn with (its own, else the global one; 0 for none) as
// soon as its descriptor is read, even when its data then proves cut, and
// first (when given) where that picture lies on the screen.
bool walkGif(ByteView b, int& tableBits, bool countPixels, std::optional<GifPlace>* first = nullptr)
{
    tableBits = 0;
    if (b.size() < 13 || std::memcmp(b.data(), "GIF8", 4) != 0 || (b[4] != '7' && b[4] != '9') || b[5] != 'a')
        return false;
    size_t pos = 13;
    auto skipTable = [&](uint8_t flags) {   // a colour table, when the flags hold one
        const size_t n = (flags & 0x80) ? size_t(3) << ((flags & 7) + 1) : 0;
        if (b.size() - pos < n) return false;
        pos += n;
        return true;
    };
    auto skipSubBlocks = [&] {   // length-prefixed blocks up to an empty one
        for (;;) {
            if (pos >= b.size()) return false;
            const size_t n = b[pos++];
            if (n == 0) return true;
            if (b.size() - pos < n) return false;
            pos += n;
        }
    };
    const uint8_t screenFlags = b[10];
    if (!skipTable(screenFlags)) return false;
    for (;;) {
        if (pos >= b.size()) return false;
        const uint8_t kind = b[pos++];
        if (kind == 0x21) {   // extension: a label, then its blocks
            if (pos >= b.size()) return false;
            ++pos;
            if (!skipSubBlocks()) return false;
        } else if (kind == 0x2C) {   // image: descriptor, colour table, code size, data
            if (b.size() - pos < 9) return false;
            const uint8_t flags = b[pos + 8];
            const uint8_t used = (flags & 0x80) ? flags : screenFlags;
            tableBits = (used & 0x80) ? (used & 7) + 1 : 0;
            const uint64_t pixels = uint64_t(getLE16(&b[pos + 4])) * getLE16(&b[pos + 6]);
            if (first)
                *first = GifPlace{getLE16(&b[pos]), getLE16(&b[pos + 2]), getLE16(&b[pos + 4]), getLE16(&b[pos + 6])};
            pos += 9;
            if (!skipTable(flags) || pos >= b.size()) return false;
            const int codeSize = b[pos++];
            if (!countPixels) return skipSubBlocks();
            // Codes of 1 to 11 bits of colour, whose first codes are 2 to 12
            // bits wide: no reader takes codes wider than 12 bits (those of
            // 1 bit are sound only while they need no widening, see
            // GifPixelCount). Wider codes than a table of 256 colours needs
            // are rare but sound: the platform's reader decodes them
            // (giflib, which reads back only the program's own GIFs,
            // refuses them).
            if (codeSize < 1 || codeSize > 11) return false;
            GifCodes count(codeSize, pixels);
            for (;;) {
                if (pos >= b.size()) return false;
                const size_t n = b[pos++];
                if (n == 0) return count.whole() && !count.overlong();
                if (b.size() - pos < n) return false;
                if (!count.finished() && !count.feed(&b[pos], n)) return false;
                if (count.overlong()) return false;
                pos += n;
            }
        } else {
            return false;   // the trailer, or anything else, before any picture
        }
    }
}

// Bits per pixel of a PNG's header chunk: its sample depth times the
// samples of its colour type; 0 when it is no PNG.
int pngBitsPerPixel(const uint8_t* p, size_t n)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n < 26 || std::memcmp(p, kSignature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0) return 0;
    const int depth = p[24];
    switch (p[25]) {
    case 0: case 3: return depth;   // grey, palette
    case 2: return 3 * depth;       // red, green, blue
    case 4: return 2 * depth;       // grey and alpha
    case 6: return 4 * depth;       // red, green, blue and alpha
    default: return 0;
    }
}

} // namespace

std::optional<PictureSize> gifSides(ByteView b)
{
    if (b.size() < 10 || std::memcmp(b.data(), "GIF8", 4) != 0) return std::nullopt;
    // The readers draw the first picture onto the screen, or tell the
    // picture's own size (the screen far larger): either may be the larger,
    // and a screen smaller than the picture placed on it grows to the
    // picture's far edge (the platform's reader's, a screen of no rows).
    const GifPlace first = gifFirstPlace(b).value_or(GifPlace{});
    return PictureSize{std::max<int64_t>(getLE16(&b[6]), int64_t(first.left) + first.width),
                       std::max<int64_t>(getLE16(&b[8]), int64_t(first.top) + first.height)};
}

std::optional<GifPlace> gifFirstPlace(ByteView b)
{
    std::optional<GifPlace> first;
    int tableBits = 0;
    (void)walkGif(b, tableBits, false, &first);
    return first;
}

bool gifStructureSound(ByteView b)
{
    int tableBits = 0;
    return walkGif(b, tableBits, true);
}

int storedBitsPerPixel(ByteView b)
{
    if (b.size() >= 30 && b[0] == 'B' && b[1] == 'M') {
        // The core header of OS/2 keeps its count at 24, every longer one at 28.
        return getLE32(&b[14]) == 12 ? getLE16(&b[24]) : getLE16(&b[28]);
    }
    if (b.size() >= 6 && std::memcmp(b.data(), "GIF8", 4) == 0) {
        int tableBits = 0;
        walkGif(b, tableBits, false);
        return tableBits;
    }
    // An icon or cursor directory: the first entry is the picture read. Its
    // image is a PNG or a bitmap header without the file header; the entry's
    // own count is a fallback, often left 0 by the tools that write them.
    if (b.size() >= 22 && getLE16(&b[0]) == 0 && (getLE16(&b[2]) == 1 || getLE16(&b[2]) == 2) && getLE16(&b[4]) >= 1) {
        const uint64_t at = getLE32(&b[18]);
        if (at < b.size()) {
            const uint8_t* image = &b[size_t(at)];
            const size_t left = b.size() - size_t(at);
            if (const int png = pngBitsPerPixel(image, left)) return png;
            if (left >= 16 && getLE32(image) >= 40) return getLE16(image + 14);
        }
        return getLE16(&b[12]);
    }
    return 0;
}

} // namespace tq
