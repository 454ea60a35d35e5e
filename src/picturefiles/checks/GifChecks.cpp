#include "picturefiles/checks/GifChecks.h"

#include "core/BitsBuffer.h"
#include "core/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tq {

namespace {

// Counts the pixels a GIF picture's LZW codes give, as its readers decode
// them: a code is a colour, an entry of the table (a string of colours) or
// the entry about to be made (the previous string and its first colour
// again); each code after the first adds an entry, the code width grows a
// bit when the table reaches the next power of two, up to 12 bits, and a
// full table takes no more entries until a clear code empties it. Only the
// lengths of the strings are kept. The platform's reader fills the pixels
// the codes do not reach with a colour of its own, so the count must reach
// the picture's own width x height.
// A colour past 255 (possible with codes of more than 9 bits) is damage
// too: the readers keep a pixel in a byte, and one shows such a colour as
// another (300 as 44), the other refuses the picture.
//
// Codes after the picture's last pixel are counted on: the platform's
// reader decodes every code of the picture's data, drawing nothing past
// its end, and a code after a full table gives up to 4096 pixels, so two
// megabytes of such codes held that reader past the whole processor time
// a picture of two pixels may take. Encoders end the data with the
// picture; pixels past it may come to no more than the picture's own
// again (kMostGifPixelsPast at the least, GifChecks.h). A damaged code past
// the picture ends the count, as the reader that takes the common GIF
// never reads it.
class GifPixelCount {
public:
    GifPixelCount(int codeSize, uint64_t need)
        : codeSize_(codeSize), clear_(1u << codeSize), need_(need), most_(need + std::max(need, kMostGifPixelsPast))
    {
        restart();
    }

    // The codes in the next data block; false when they are damaged (a code
    // the table does not hold yet, before the picture's last pixel), which
    // the readers each take their own way.
    bool feed(const uint8_t* p, size_t n)
    {
        for (const uint8_t* const end = p + n; p < end && !finished(); ++p) {
            bits_ |= uint32_t(*p) << held_;
            held_ += 8;
            while (held_ >= width_ && !finished()) {
                const uint32_t code = bits_ & ((1u << width_) - 1);
                bits_ >>= width_;
                held_ -= width_;
                if (take(code)) continue;
                if (!whole()) return false;
                ended_ = true;
            }
        }
        return true;
    }
    // The end code read, damage past the picture, or more pixels past it
    // than it may give.
    bool finished() const { return ended_ || overlong(); }
    bool whole() const { return count_ >= need_; }
    bool overlong() const { return count_ > most_; }

private:
    void restart()
    {
        width_ = codeSize_ + 1;
        next_ = clear_ + 2;
        previous_ = 0;
    }
    bool take(uint32_t code)
    {
        // Codes of 1 bit of colour start 2 bits wide with the table already
        // at 4 entries, a power of two. The platform's reader, like most,
        // reads the two codes after a clear in 2 bits (giflib widens after
        // the first); once the second has made an entry, each widens at a
        // code of its own. A code read after that first entry is taken as
        // damage.
        if (codeSize_ == 1 && next_ > clear_ + 2) return false;
        if (code == clear_) {
            restart();
            return true;
        }
        if (code == clear_ + 1) {
            ended_ = true;
            return true;
        }
        if (code < clear_ && code > 255) return false;
        // The entry the previous code makes: its string and one colour.
        const bool adds = previous_ > 0 && next_ < kCodes;
        if (code > next_ || (code == next_ && !adds)) return false;
        if (adds) {
            length_[next_] = uint16_t(previous_ + 1);
            if (++next_ == (1u << width_) && width_ < 12) ++width_;
        }
        previous_ = code < clear_ ? 1 : length_[code];
        count_ += previous_;
        return true;
    }

    static constexpr uint32_t kCodes = 4096;
    const uint32_t codeSize_, clear_;
    const uint64_t need_, most_;
    uint32_t width_ = 0, next_ = 0;
    uint32_t previous_ = 0;   // the length of the previous code's string; 0 after a clear code
    uint32_t bits_ = 0, held_ = 0;
    uint64_t count_ = 0;
    bool ended_ = false;
    uint16_t length_[kCodes];
};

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
            GifPixelCount count(codeSize, pixels);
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
