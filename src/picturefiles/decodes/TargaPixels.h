// The Targa pictures whose pixels the program decodes itself, because the
// picture library gets them wrong or does not read them:
//
// - Colour-mapped pictures (image types 1 and 9: a colour map, then 8-bit
//   indices into it, stored plain or in run-length packets). The library
//   sizes a map of 15-bit entries at 15 bits an entry, so the pixels start
//   early, and never applies such a map; and it lays the map from index 0
//   whatever entry the file says it starts at, so the indices past the
//   map's length show grey. Here the palette is the file's own map: its
//   entry i stands for index first + i. Entries of 15 and 16 bits hold 5
//   bits a channel (red, green, blue from the top), widened so that 31 is
//   255; the 16th bit (an attribute) is not read. Entries of 24 and 32 bits
//   hold blue, green, red and, in 32, an alpha that is not read. A pixel
//   whose index lies outside the map refuses the picture, since the file
//   does not say what colour it is. Refused as well: indices of any size
//   but 8 bits (the library refuses those too) and entries of any other
//   size.
// - Grey pictures of 16 bits a pixel (image types 3 and 11), which the
//   library refuses: each pixel a grey byte, then an alpha byte, which is
//   not read (the alpha of no picture is). The palette is a grey ramp, the
//   grey byte the index; a colour map the file may carry is skipped.
//
// Either kind may store its lines from the bottom or the top, each from
// the left or the right. Refused: interleaved lines, and a file that does
// not hold every byte the header announces.
//
// Plain C++: the caller reads the file and hands its bytes over.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tq {

// The bytes planTarga reads from the start of a file.
inline constexpr std::size_t kTargaHeaderBytes = 18;

struct TargaPlan {
    enum class Reader {
        Library,    // neither colour-mapped nor 16-bit grey: the library's
        Own,        // decoded here (decodeTarga)
        Refused,    // colour-mapped or 16-bit grey, but not in a way decoded here
    };
    Reader reader = Reader::Library;
    int width = 0;
    int height = 0;
    bool topDown = false;        // the first stored line is the top one
    bool rightToLeft = false;    // a stored line runs from the right
    bool runLength = false;      // image type 9 or 11
    bool grey = false;           // 16-bit grey and alpha (types 3 and 11), else colour-mapped
    uint32_t mapFirst = 0;       // the index the map's first entry stands for
    uint32_t mapLength = 0;      // entries in the map (a grey picture's is skipped)
    uint32_t entryBits = 0;      // 15, 16, 24 or 32 (any for a grey picture's map)
    uint64_t mapOffset = 0;      // where the map starts, after the header and the picture's name
    uint64_t pixelOffset = 0;    // where the pixels start, after the map
};

// How the file that starts with head (n bytes: kTargaHeaderBytes, or the
// whole file when shorter) is read. Nothing in the plan is checked against
// the file's length; decodeTarga does that.
TargaPlan planTarga(const uint8_t* head, std::size_t n);

// Decodes an Own plan over the file's bytes (size of them, from its start).
// palette receives a colour for every 8-bit index (blue, green, red, 0 in
// memory order; 0 for an index the map does not cover; grey i for a grey
// picture), and row y of the picture (top-down) its indices at top + y *
// pitch, width bytes. False when the plan is not Own, its sides lie outside
// 1..kMaxPictureSide, the file does not hold every byte it reads, a
// run-length packet runs past the picture, or an index lies outside the
// map; the rows are then partly written.
bool decodeTarga(const TargaPlan& plan, const uint8_t* file, std::size_t size, std::array<uint32_t, 256>& palette,
                 uint8_t* top, std::ptrdiff_t pitch);

} // namespace tq
