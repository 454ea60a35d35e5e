// The GIF check, which counts the pixels the first picture's codes give,
// and the depth a bitmap, GIF or icon file keeps its picture in, read from
// its headers (a GIF's is its colour table's, found by walking it).
#pragma once

#include "picturefiles/checks/StructureCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

namespace tq {

// The sides a GIF's headers claim: its logical screen's, which the readers
// decode its first picture onto, or its first picture's where that is
// wider or taller.
std::optional<PictureSize> gifSides(ByteView bytes);

// Where a GIF's first picture lies on its screen, as its descriptor gives
// it: the column and row of its top-left pixel and its sides. Nothing when
// no descriptor is reached.
struct GifPlace {
    int left = 0, top = 0, width = 0, height = 0;
};
std::optional<GifPlace> gifFirstPlace(ByteView bytes);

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
          most_(need + std::max(need, kMostGifPixelsPast)),
          // Codes of 1 bit of colour: see feed's first test.
          lastNext_(codeSize == 1 ? clear_ + 2 : kCodes)
    {
        restart();
        // A colour's string is the colour alone.
        for (uint32_t c = 0; c < 256; ++c) {
            length_[c] = 1;
            head_[c] = c;
        }
    }

    // The codes in the next data block; false when they are damaged (a code
    // the table does not hold yet, before the picture's last pixel), which
    // the readers each take their own way. With out, the colours of the
    // picture's pixels are handed to out in order as the codes give them
    // (see GifColoursOut), none past its last but for those of the code
    // that gives it; a decode reads them so in the same pass as the count.
    bool feed(const uint8_t* p, size_t n) { return feed<NoColours>(p, n, nullptr); }
    template <class Out>
    bool feed(const uint8_t* p, size_t n, Out* out);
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

    // The most colours one code gives.
    static constexpr uint32_t kCodes = 4096;
    // Bytes a decode's colours are written past the end of a code's string
    // (GifColoursOut).
    static constexpr size_t kWrittenPast = 8;

private:
    struct NoColours {};

    void restart()
    {
        width_ = codeSize_ + 1;
        next_ = clear_ + 2;
        previous_ = 0;
    }

    const uint32_t codeSize_, clear_;
    const uint64_t need_, most_;
    const uint32_t lastNext_;
    uint32_t width_ = 0, next_ = 0;
    uint32_t previous_ = 0;   // the length of the previous code's string; 0 after a clear code
    uint32_t previousCode_ = 0;
    uint64_t bits_ = 0;
    uint32_t held_ = 0;
    uint64_t count_ = 0;
    bool ended_ = false;
    uint32_t colours_ = 4096;
    bool pastColours_ = false;
    uint16_t length_[kCodes];
    // For a decode only: the first eight colours of each entry's string
    // (its first colour in the lowest byte, zeros past its end), and, for
    // a longer one, its previous code and its last colour.
    uint64_t head_[kCodes];
    uint16_t prefix_[kCodes];
    uint8_t last_[kCodes];
};

// What a decode hands GifCodes::feed for the colours (the indices into the
// colour table) of the picture's pixels: a line of at least
// `row + kCodes + kWrittenPast` bytes, row being the colours of a row of the
// picture, into which the codes' strings are written one after another,
// with up to kWrittenPast bytes of anything past each string's end, from
// at() on (the line's start at first). Once they reach past a row,
// rowsDone(at), `at` the end of the last string, takes each whole row from
// the line's start and returns where the next string goes, the colours past
// the rows moved to the line's start; at the end of a block, leave(at)
// tells where the next block's strings go.
//
//   struct GifColoursOut {
//       uint8_t* at();
//       uint8_t* rowEnd();                 // the line's start + row
//       uint8_t* rowsDone(uint8_t* at);    // called once at >= rowEnd()
//       void leave(uint8_t* at);
//   };

// The codes of a block one at a time, their state in locals through the
// block: the strings written through out could alias members, which would
// then be read again after every colour. A string is written whole with its
// entry's head, a longer one's colours past its first eight one by one.
template <class Out>
bool GifCodes::feed(const uint8_t* p, size_t n, Out* out)
{
    constexpr bool kDecode = !std::is_same_v<Out, NoColours>;
    const uint8_t* const end = p + n;
    const uint64_t need = need_, most = most_;
    uint64_t bits = bits_;
    uint32_t held = held_, width = width_, next = next_, previous = previous_, previousCode = previousCode_;
    uint64_t count = count_;
    uint8_t* at = nullptr;
    uint8_t* rowEnd = nullptr;
    if constexpr (kDecode) {
        at = out->at();
        rowEnd = out->rowEnd();
    }
    // The codes that step aside, one range: the colours past the table
    // (noted) or past 255 (damage), the clear code and the end code.
    const uint32_t aside = std::min({colours_, 256u, clear_}), asideCodes = clear_ + 2 - aside;
    bool damaged = false;
    while (!ended_ && count <= most) {
        if (end - p >= 8) [[likely]] {
            // Eight bytes at the bits' place, every code: the bytes beyond
            // those counted are the next bytes' own bits, so the next
            // refill lays the same bits over them.
            uint64_t word;
            std::memcpy(&word, p, sizeof word);
            const uint32_t whole = (63 - held) >> 3;
            bits |= word << held;
            p += whole;
            held += 8 * whole;
        } else if (held < width) {
            for (; held <= 56 && p < end; ++p, held += 8) bits |= uint64_t(*p) << held;
            if (held < width) break;
        }
        const uint32_t code = uint32_t(bits) & ((1u << width) - 1);
        bits >>= width;
        held -= width;
        // Colours and entries take the same way (which of the two a code
        // is, a photograph's codes do not foretell).
        if (code - aside < asideCodes || next > lastNext_) [[unlikely]] {
            // Codes of 1 bit of colour start 2 bits wide with the table
            // already at 4 entries, a power of two. The platform's reader,
            // like most, reads the two codes after a clear in 2 bits
            // (giflib widens after the first); once the second has made an
            // entry, each widens at a code of its own. A code read after
            // that first entry is taken as damage.
            if (next > lastNext_ || (code < clear_ && code > 255)) {
                damaged = true;
            } else if (code == clear_) {
                width = codeSize_ + 1;
                next = clear_ + 2;
                previous = 0;
                continue;
            } else if (code == clear_ + 1) {
                ended_ = true;
                break;
            } else if (count < need) {
                pastColours_ = true;
            }
        }
        // The entry the previous code makes: its string and one colour. A
        // code past the table, or the entry about to be made when none is,
        // is damage.
        const uint32_t adds = previous > 0 && next < kCodes;
        if (code >= next + adds || damaged) [[unlikely]] {
            // Damage before the picture's last pixel is the readers'
            // matter; after it, the reader that takes the common GIF never
            // reads it.
            damaged = count < need;
            ended_ = !damaged;
            break;
        }
        if (adds) [[likely]] {
            length_[next] = uint16_t(previous + 1);
            if constexpr (kDecode) {
                // The previous string and the first colour of this code's
                // (the previous string's own, for the entry about to be
                // made).
                const uint64_t head = head_[previousCode];
                const uint32_t colour = uint8_t(head_[code == next ? previousCode : code]);
                head_[next] = head | (previous < 8 ? uint64_t(colour) << (8 * previous) : 0);
                prefix_[next] = uint16_t(previousCode);
                last_[next] = uint8_t(colour);
            }
            if (++next == (1u << width) && width < 12) ++width;
        }
        previous = length_[code];
        if constexpr (kDecode) {
            if (count < need) [[likely]] {
                // An entry's colours past its first eight are laid out from
                // its last colour back to its entry of eight, whose head
                // holds the rest.
                uint32_t c = code;
                if (previous > 8) {
                    uint8_t* e = at + previous;
                    for (; length_[c] > 8; c = prefix_[c]) *--e = last_[c];
                }
                std::memcpy(at, &head_[c], sizeof(uint64_t));
                at += previous;
                if (at >= rowEnd) [[unlikely]]
                    at = out->rowsDone(at);
            }
        }
        previousCode = code;
        count += previous;
    }
    bits_ = bits, held_ = held, width_ = width, next_ = next, previous_ = previous;
    previousCode_ = previousCode, count_ = count;
    if constexpr (kDecode) out->leave(at);
    return !damaged;
}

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
