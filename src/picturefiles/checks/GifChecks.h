// The GIF check, which counts the pixels the first picture's codes give,
// and the depth a bitmap, GIF or icon file keeps its picture in, read from
// its headers (a GIF's is its colour table's, found by walking it).
#pragma once

#include "picturefiles/checks/StructureCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tq {

// The sides a GIF's headers claim: its logical screen's, which the readers
// decode its first picture onto, or its first picture's where that is
// wider or taller.
std::optional<PictureSize> gifSides(ByteView bytes);

// The pixels a GIF picture's codes may give past its last one when it is
// small: the string of a full table, the most one code gives (a larger
// picture's may give as many again as it has). The platform's reader
// decodes them all and draws none.
inline constexpr uint64_t kMostGifPixelsPast = 4096;

// The pixels a GIF picture's LZW codes give, counted as its readers decode
// them, and, for a decode that wants them, the colours themselves, in one
// pass: a code is a colour, an entry of the table (a string of colours) or
// the entry about to be made (the previous string and its first colour
// again); each code after the first adds an entry, the code width grows a
// bit when the table reaches the next power of two, up to 12 bits, and a
// full table takes no more entries until a clear code empties it. The
// platform's reader fills the pixels the codes do not reach with a colour
// of its own, so the count must reach the picture's own width x height.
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
// again (kMostGifPixelsPast at the least). A damaged code past the picture
// ends the count, as the reader that takes the common GIF never reads it.
class GifCodes {
public:
    GifCodes(int codeSize, uint64_t need)
        : codeSize_(uint32_t(codeSize)), clear_(1u << codeSize), need_(need),
          most_(need + std::max(need, kMostGifPixelsPast))
    {
        restart();
        // A colour's string is the colour alone.
        for (uint32_t c = 0; c < 256; ++c) first_[c] = uint8_t(c);
    }

    // The codes in the next data block; false when they are damaged (a code
    // the table does not hold yet, before the picture's last pixel), which
    // the readers each take their own way. With out, the colours of the
    // picture's pixels are handed to out(colours, n) in order as the codes
    // give them, none past its last; a decode reads them so in the same
    // pass as the count.
    bool feed(const uint8_t* p, size_t n) { return feed<NoColours>(p, n, nullptr); }
    template <class Out>
    bool feed(const uint8_t* p, size_t n, Out* out)
    {
        for (const uint8_t* const end = p + n; p < end && !finished(); ++p) {
            bits_ |= uint32_t(*p) << held_;
            held_ += 8;
            while (held_ >= width_ && !finished()) {
                const uint32_t code = bits_ & ((1u << width_) - 1);
                bits_ >>= width_;
                held_ -= width_;
                if (take(code, out)) continue;
                if (!whole()) return false;
                ended_ = true;
            }
        }
        return true;
    }
    // A colour code of the picture past the first `count` colours (a
    // colour table's), noted once watched for: a code at a time, not a
    // pixel at a time (every pixel's colour is a colour code read before).
    void watchColours(uint32_t count) { colours_ = count; }
    bool pastColours() const { return pastColours_; }
    // The end code read, damage past the picture, or more pixels past it
    // than it may give.
    bool finished() const { return ended_ || overlong(); }
    bool whole() const { return count_ >= need_; }
    bool overlong() const { return count_ > most_; }

private:
    static constexpr uint32_t kCodes = 4096;
    struct NoColours {
        void operator()(const uint8_t*, size_t) const {}
    };

    void restart()
    {
        width_ = codeSize_ + 1;
        next_ = clear_ + 2;
        previous_ = 0;
    }
    template <class Out>
    bool take(uint32_t code, Out* out)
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
        if (code < clear_ && code >= colours_ && count_ < need_) pastColours_ = true;
        // The entry the previous code makes: its string and one colour.
        const bool adds = previous_ > 0 && next_ < kCodes;
        if (code > next_ || (code == next_ && !adds)) return false;
        if (adds) {
            length_[next_] = uint16_t(previous_ + 1);
            if (out) {
                // The previous string and the first colour of this code's
                // (the previous string's own, for the entry about to be
                // made).
                prefix_[next_] = uint16_t(previousCode_);
                last_[next_] = first_[code == next_ ? previousCode_ : code];
                first_[next_] = first_[previousCode_];
            }
            if (++next_ == (1u << width_) && width_ < 12) ++width_;
        }
        previous_ = code < clear_ ? 1 : length_[code];
        if (out && count_ < need_) give(code, *out);
        previousCode_ = code;
        count_ += previous_;
        return true;
    }
    // Hands out the colours of code's string, up to the picture's last
    // pixel: an entry's are laid out from its last colour back.
    template <class Out>
    void give(uint32_t code, Out& out)
    {
        const uint32_t n = previous_;
        uint8_t* at = string_ + n;
        uint32_t c = code;
        for (; c >= clear_; c = prefix_[c]) *--at = last_[c];
        *--at = uint8_t(c);
        out(string_, size_t(std::min<uint64_t>(n, need_ - count_)));
    }

    const uint32_t codeSize_, clear_;
    const uint64_t need_, most_;
    uint32_t width_ = 0, next_ = 0;
    uint32_t previous_ = 0;   // the length of the previous code's string; 0 after a clear code
    uint32_t previousCode_ = 0;
    uint32_t bits_ = 0, held_ = 0;
    uint64_t count_ = 0;
    bool ended_ = false;
    uint32_t colours_ = 4096;
    bool pastColours_ = false;
    uint16_t length_[kCodes];
    // For a decode only: each entry's previous code, its last colour and
    // its first (a colour's own for a colour code).
    uint16_t prefix_[kCodes];
    uint8_t last_[kCodes];
    uint8_t first_[kCodes];
    uint8_t string_[kCodes];
};

// GIF: blocks walked to the end of the first picture's data (the only
// picture the reader takes), whose codes must give every pixel of that
// picture's own width x height (the platform's reader fills the rest with a
// colour of its own) and no more than as many again past it (that reader
// decodes them all, for nothing); extensions before it must be whole too.
bool gifStructureSound(ByteView bytes);
// The bits per pixel a Windows bitmap, a GIF or an icon or cursor file
// keeps its (first) picture in, read from its headers: the bitmap's bit
// count, the size in bits of the GIF picture's colour table, the first
// icon's own bitmap or PNG depth. 0 for other files, or when the headers
// say nothing.
int storedBitsPerPixel(ByteView bytes);

} // namespace tq
