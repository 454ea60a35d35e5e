// Inputs made as an encoder makes files, for the targets whose parsers
// random changes of bytes seldom get deep into: a deflate stream has to be
// whole to reach its last block, a GIF's codes have to be right for four
// thousand of them before its table is full, a TIFF's directory has to
// hold together before a reader looks at one of its entries. In a fuzz
// run (FuzzMain.cpp) a quarter of the changes libFuzzer asks of an input
// are a maker's new input instead, drawn from the seed libFuzzer gives the
// change; the rest are libFuzzer's own. What a maker makes is an ordinary input of its target (a file, or
// the inflate's head bytes and stream), so a run keeps it, and the tests
// replay it, as any other.
//
// Each maker draws what an encoder may choose, and now and then one thing
// an encoder would not (a distance one byte too far, a wrong sum, a count
// past the file): the targets hold the parsers to what the libraries
// answer either way.
//
//   deflate (madeInflateCase, and the image data of madePng): block kinds
//     (stored, fixed and dynamic codes, empty blocks among them), code
//     lengths from the symbols' counts or drawn as any complete code up
//     to 15 bits (deep trees, so that runs of literals of 14- and 15-bit
//     codes come one after another), the code lengths' own code and its
//     repeats, matches at the window's edge and at the edge of what the
//     library's present call may reach back to, of 3 and 258 bytes,
//     overlapping their own bytes, ending the rows; the stream cut into
//     the chunks and pieces the program feeds;
//   PNG: every colour type and depth, interlaced or not, a palette and
//     transparency, every filter type, the data deflated so or by zlib at
//     any level, window and strategy, its IDAT chunks of any length;
//   GIF: one picture or several, global and local tables, interlaced, code
//     sizes 2 to 11, the table cleared as encoders clear it, early, never,
//     or late (a full table used on for a while, the deferred clear), sub-
//     blocks of any length, the end code there or not;
//   TIFF: classic or BigTIFF in either byte order, every photometric kind
//     the program reads, strips or tiles, stored, PackBits, LZW or deflate,
//     and entries of every field type and count (none, one, across the
//     size a value field holds, past the file), tags twice over, a chain of
//     directories, one that loops.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tq::fuzzing {

// A maker's draws, from a seed (splitmix64).
class Choices {
public:
    explicit Choices(uint64_t seed) : state_(seed) {}
    uint64_t next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 to n - 1 (0 for n 0).
    uint32_t below(uint64_t n) { return n == 0 ? 0 : uint32_t(next() % n); }
    uint32_t between(uint32_t lo, uint32_t hi) { return lo + below(uint64_t(hi) - lo + 1); }
    bool oneIn(uint32_t n) { return below(n) == 0; }
    uint8_t byte() { return uint8_t(next()); }
    // Up to most, small ones as common as large: a power of two drawn
    // first, then a number below it.
    uint32_t sized(uint32_t most)
    {
        int bits = 0;
        while (bits < 32 && (uint64_t(1) << bits) <= most) ++bits;
        const uint64_t top = uint64_t(1) << below(uint64_t(bits) + 1);
        return uint32_t(std::min<uint64_t>(most, below(top) + (top >> 1)));
    }
    template <class T>
    const T& pick(std::span<const T> among)
    {
        return among[below(among.size())];
    }

private:
    uint64_t state_;
};

// What a maker makes: up to `most` bytes; nothing when it could not make
// one that fits.
using Maker = std::vector<uint8_t> (*)(Choices& choices, size_t most);

// The zlib-inflate target's input (inflateCase in PathTargets.cpp): its
// head bytes (the rows, the chunks' lengths, whether the input runs dry)
// and a zlib stream made by the deflate maker.
std::vector<uint8_t> madeInflateCase(Choices& choices, size_t most);
// A PNG file of any kind; of the kinds the straight decodes take (8-bit
// RGB and RGBA, now and then grey); of 16-bit samples (now and then 8).
std::vector<uint8_t> madePng(Choices& choices, size_t most);
std::vector<uint8_t> madeRgbPng(Choices& choices, size_t most);
std::vector<uint8_t> madePng16(Choices& choices, size_t most);
// A GIF file.
std::vector<uint8_t> madeGif(Choices& choices, size_t most);
// A TIFF file.
std::vector<uint8_t> madeTiff(Choices& choices, size_t most);
// One of those files behind its extension and a line feed, as the targets
// that decode by extension take it.
std::vector<uint8_t> madeNamed(Choices& choices, size_t most);

// The deflate maker alone: `raw` deflated into a zlib stream whose header
// names a window of 256 << windowCode bytes (0 to 7), its matches found
// in raw no further back than that window; the stream's blocks, codes and
// matches drawn as above, its Adler-32 right.
std::vector<uint8_t> deflated(Choices& choices, std::span<const uint8_t> raw, int windowCode);

} // namespace tq::fuzzing
