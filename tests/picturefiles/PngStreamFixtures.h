// PNG streams written bit by bit for the tests of the fast PNG path: a
// small deflate writer, and the streams zlib refuses that libdeflate takes
// (so that a decode trusting libdeflate would show a picture), each with
// the picture whose rows it gives as libdeflate reads it.
#pragma once

#include "picturefiles/FormatFixtures.h"

#include <zlib.h>

#include <string>
#include <utility>
#include <vector>

namespace tq::testing {

// A deflate stream written bit by bit, for streams no zlib writes.
class DeflateBits {
public:
    explicit DeflateBits(Bytes header = {0x78, 0x01}) : out_(std::move(header)) {}

    // Header fields and extra bits, least significant bit first.
    void bits(uint32_t v, int n)
    {
        acc_ |= uint64_t(v) << bits_;
        for (bits_ += n; bits_ >= 8; bits_ -= 8, acc_ >>= 8) out_.push_back(uint8_t(acc_));
    }
    // A Huffman code, most significant bit first.
    void code(uint32_t c, int n)
    {
        uint32_t reversed = 0;
        for (int i = 0; i < n; ++i) reversed |= ((c >> i) & 1u) << (n - 1 - i);
        bits(reversed, n);
    }
    // A block's head: last or not, and its type (0 stored, 1 fixed codes).
    void block(bool last, uint32_t type)
    {
        bits(last ? 1 : 0, 1);
        bits(type, 2);
    }
    // A literal/length symbol of the fixed codes, and a distance code.
    void fixed(uint32_t symbol)
    {
        if (symbol < 144) code(0x30 + symbol, 8);
        else if (symbol < 256) code(0x190 + symbol - 144, 9);
        else if (symbol < 280) code(symbol - 256, 7);
        else code(0xC0 + symbol - 280, 8);
    }
    void distance(uint32_t code5) { code(code5, 5); }
    // A stored block of data, its head first.
    void stored(const Bytes& data, bool last)
    {
        block(last, 0);
        if (bits_ > 0) bits(0, 8 - bits_);
        const uint16_t n = uint16_t(data.size());
        out_.insert(out_.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
        out_.insert(out_.end(), data.begin(), data.end());
    }
    // The stream, ended with the Adler-32 given.
    Bytes ended(uint32_t adler)
    {
        if (bits_ > 0) bits(0, 8 - bits_);
        Bytes b = out_;
        addBE32(b, adler);
        return b;
    }

private:
    Bytes out_;
    uint64_t acc_ = 0;
    int bits_ = 0;
};

inline uint32_t adlerOf(const Bytes& raw) { return uint32_t(adler32(1, raw.data(), uInt(raw.size()))); }

inline Bytes be32(uint32_t v)
{
    Bytes b;
    addBE32(b, v);
    return b;
}

// A PNG of the stream: its header, the chunks `before` (framed already),
// the stream in IDAT chunks of `chunk` bytes, then IEND.
inline Bytes pngOf(int w, int h, int colourType, const Bytes& stream, size_t chunk = 8192, const Bytes& before = {},
            int interlace = 0)
{
    Bytes b = {137, 80, 78, 71, 13, 10, 26, 10};
    Bytes ihdr = be32(uint32_t(w));
    addBE32(ihdr, uint32_t(h));
    ihdr.insert(ihdr.end(), {8, uint8_t(colourType), 0, 0, uint8_t(interlace)});
    addChunk(b, "IHDR", ihdr);
    b.insert(b.end(), before.begin(), before.end());
    for (size_t at = 0; at < stream.size(); at += chunk)
        addChunk(b, "IDAT", Bytes(stream.begin() + at, stream.begin() + std::min(stream.size(), at + chunk)));
    addChunk(b, "IEND", {});
    return b;
}

// Zeros in a block of fixed codes: one literal, then matches of 258 one
// back, then literals.
inline void zerosIn(DeflateBits& d, size_t count)
{
    size_t i = 0;
    if (count > 0) {
        d.fixed(0);
        ++i;
    }
    for (; i + 258 <= count; i += 258) {
        d.fixed(285);
        d.distance(0);
    }
    for (; i < count; ++i) d.fixed(0);
}

// A stream of zeros in one block of fixed codes, written with a window of
// 256 bytes: `at` zeros, a match of 3 bytes `back` bytes back (257 to 384),
// then zeros to `total`.
inline Bytes pastTheWindow(size_t at, uint32_t back, size_t total)
{
    DeflateBits d({0x08, 0x1D});
    d.block(true, 1);
    zerosIn(d, at);
    d.fixed(257);
    d.distance(16);
    d.bits(back - 257, 7);
    zerosIn(d, total - at - 3);
    d.fixed(256);
    return d.ended(adlerOf(Bytes(total, 0)));
}

// A stream of zeros in one block of fixed codes: `before` zeros, then a
// match of the length symbol and distance code given (with `extra` extra
// bits of 0), as libdeflate reads them `total` zeros in all.
inline Bytes fixedMatch(size_t before, uint32_t lengthSymbol, uint32_t distanceCode, int extra, size_t total)
{
    DeflateBits d;
    d.block(true, 1);
    zerosIn(d, before);
    d.fixed(lengthSymbol);
    d.distance(distanceCode);
    d.bits(0, extra);
    d.fixed(256);
    return d.ended(adlerOf(Bytes(total, 0)));
}

// A stream whose output, inflated in place just behind it, overtakes it:
// 40 matches of zeros, then a match repeating a pattern of four bytes, run
// the output ahead of the stream by the head of the stored block that
// follows (an 81 x 46 RGB picture's stream copied to the end of the block
// its rows are inflated into, as the fast PNG path once did). Such an
// inflate reads its own pattern as that head: a length 5 bytes longer than
// the stored block's, which swallows the first of the empty stored blocks
// after it as data. The Adler-32 is that of what libdeflate made of it
// there, so that inflate showed a picture; zlib reads the head the stream
// holds, and its check fails.
inline Bytes overtakenStream()
{
    const size_t padding = 36, stored = 600, empties = 157;
    const uint16_t claimed = uint16_t(stored + 5);
    DeflateBits d;
    d.block(false, 1);
    zerosIn(d, 1 + 40 * 258 + padding);
    const uint8_t low = uint8_t(claimed), high = uint8_t(claimed >> 8);
    // After a match of 258 (two past a multiple of four) the pattern's last
    // four bytes are low, high and their complements: a stored block's head.
    for (const uint8_t v : {uint8_t(~low), uint8_t(~high), low, high}) d.fixed(v);
    d.fixed(285);
    d.distance(3);   // four back
    d.fixed(256);
    d.stored(Bytes(stored, 0), false);
    for (size_t i = 0; i < empties; ++i) d.stored({}, i + 1 == empties);
    return d.ended(0x0A158779);
}

// A stream of an RGB picture of w x h.
struct RefusedStream {
    std::string name;
    int w, h;
    Bytes stream;
};

// Streams zlib refuses that libdeflate takes, each giving (as libdeflate
// reads it) exactly its picture's rows, so that a decode trusting
// libdeflate would show a picture.
inline std::vector<RefusedStream> refusedStreams()
{
    return {
        {"the fixed-code length symbol 286", 86, 1, fixedMatch(1, 286, 0, 0, 259)},
        {"the fixed-code length symbol 287", 86, 1, fixedMatch(1, 287, 0, 0, 259)},
        {"the fixed-code distance code 30", 2150, 4, fixedMatch(1 + 100 * 258, 257, 30, 13, 25804)},
        {"the fixed-code distance code 31", 2150, 4, fixedMatch(1 + 100 * 258, 257, 31, 13, 25804)},
        {"a distance past the window and its row", 10, 20, pastTheWindow(600, 300, 620)},
        // Rows enough that the walk judges them on a thread of its own.
        {"a distance past the window and its row, in many rows", 200, 500, pastTheWindow(333 * 601 + 7, 300, 500 * 601)},
        {"output written over a stored block's head ahead of the read", 81, 46, overtakenStream()},
    };
}

} // namespace tq::testing
