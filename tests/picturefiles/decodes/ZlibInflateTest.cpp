// The inflate of a PNG's image data answers as zlib does when fed as the
// PNG library feeds it (a row's room of output a call, the input a chunk's
// data at a time in pieces of at most 8192 bytes), and makes zlib's bytes:
// each rule zlib refuses a stream by, once, and the streams it takes,
// distances at the window's edge as the calls fall among them; and the
// rows it tells as done with are the caller's to write over.
#include "picturefiles/PngStreamFixtures.h"
#include "picturefiles/decodes/ZlibInflate.h"

#include "ZlibAsFed.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>

namespace tq {
namespace {

using namespace testing;

// The canonical codes of these code lengths.
std::vector<uint32_t> canonical(const std::vector<uint8_t>& lengths)
{
    uint32_t count[16] = {}, next[16] = {};
    for (const uint8_t l : lengths) count[l] += l != 0;
    for (int bits = 1, code = 0; bits < 16; ++bits) next[bits] = code = (code + count[bits - 1]) << 1;
    std::vector<uint32_t> codes(lengths.size());
    for (size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s] != 0) codes[s] = next[lengths[s]]++;
    return codes;
}

// A code-length code symbol and its extra bits (16, 17, 18: a repeat).
struct LengthItem {
    uint32_t symbol, extra;
};

// The code-length code's own lengths, symbols 0 to 18: complete, 13 x 4
// bits and 6 x 5 bits.
std::vector<uint8_t> completeLengthCode()
{
    std::vector<uint8_t> l(19, 4);
    std::fill(l.begin() + 13, l.end(), 5);
    return l;
}

std::vector<LengthItem> plainly(const std::vector<uint8_t>& lengths)
{
    std::vector<LengthItem> items;
    for (const uint8_t l : lengths) items.push_back({l, 0});
    return items;
}

// A dynamic block's head: the counts, the code-length code (all 19 of its
// lengths), then the items.
void dynamicHead(DeflateBits& d, bool last, unsigned literals, unsigned distances, const std::vector<uint8_t>& lengthCode,
                 const std::vector<LengthItem>& items)
{
    static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    d.block(last, 2);
    d.bits(literals - 257, 5);
    d.bits(distances - 1, 5);
    d.bits(15, 4);
    for (const int s : order) d.bits(lengthCode[size_t(s)], 3);
    const std::vector<uint32_t> codes = canonical(lengthCode);
    for (const LengthItem& item : items) {
        d.code(codes[item.symbol], lengthCode[item.symbol]);
        if (item.symbol == 16) d.bits(item.extra, 2);
        if (item.symbol == 17) d.bits(item.extra, 3);
        if (item.symbol == 18) d.bits(item.extra, 7);
    }
}

// Literal/length code: symbol 0, 256, 257 (length 3) and 258 (length 4) in
// two bits each; distance code: symbol 0 (distance 1) in one bit.
std::vector<uint8_t> smallLiterals()
{
    std::vector<uint8_t> l(259, 0);
    l[0] = l[256] = l[257] = l[258] = 2;
    return l;
}

// A dynamic block of the code lengths given (literal/length then
// distance), its symbols written as the list says: a literal/length symbol,
// or -1 - d for distance code d (with no extra bits).
Bytes dynamicStream(const std::vector<uint8_t>& literals, const std::vector<uint8_t>& distances,
                    const std::vector<int>& symbols, const std::vector<uint8_t>& lengthCode = completeLengthCode())
{
    DeflateBits d;
    std::vector<uint8_t> all = literals;
    all.insert(all.end(), distances.begin(), distances.end());
    dynamicHead(d, true, unsigned(literals.size()), unsigned(distances.size()), lengthCode, plainly(all));
    const std::vector<uint32_t> lit = canonical(literals), dist = canonical(distances);
    for (const int s : symbols) {
        if (s >= 0) d.code(lit[size_t(s)], literals[size_t(s)]);
        else d.code(dist[size_t(-1 - s)], distances[size_t(-1 - s)]);
    }
    return d.ended(0);
}

// A dynamic block of smallLiterals() and its distance code, head written
// from the items given, then the zero bytes: literal 0, a match of 3 one
// back.
Bytes dynamicItems(const std::vector<LengthItem>& items, const std::vector<uint8_t>& lengthCode = completeLengthCode())
{
    DeflateBits d;
    dynamicHead(d, true, 259, 1, lengthCode, items);
    const std::vector<uint32_t> lit = canonical(smallLiterals());
    d.code(lit[0], 2);
    d.code(lit[257], 2);
    d.code(0, 1);
    d.code(lit[256], 2);
    return d.ended(0);
}

// zlib's header: its method and window byte, then the level and the
// preset dictionary's bit, and the check bits that make them a multiple
// of 31.
Bytes header(uint8_t cmf, bool dictionary = false)
{
    const uint8_t flg = dictionary ? 0x20 : 0;
    return {cmf, uint8_t(flg + (31 - (cmf * 256 + flg) % 31) % 31)};
}

// How the first zeros of matchAfterZeros are written.
enum class Zeros {
    Stored,     // a stored block, its data from byte 7
    Literals,   // literals of the fixed codes, the k-th ending at bit 27 + 8k
    Matches,    // by zerosIn
};

// In a window of 256 bytes: `before` zero bytes, then in a block of fixed
// codes a match of 3 zero bytes `back` back (up to 1536), then zeros to
// `total`.
Bytes matchAfterZeros(size_t before, uint32_t back, size_t total, Zeros zeros)
{
    const bool stored = zeros == Zeros::Stored;
    struct Distance {
        uint32_t code, extra, base;
    };
    static const Distance codes[] = {{15, 6, 193}, {16, 7, 257}, {17, 7, 385}, {18, 8, 513}, {19, 8, 769}, {20, 9, 1025}};
    DeflateBits d(header(0x08));
    if (stored) d.stored(Bytes(before, 0), false);
    d.block(true, 1);
    if (zeros == Zeros::Matches) zerosIn(d, before);
    for (size_t i = 0; zeros == Zeros::Literals && i < before; ++i) d.fixed(0);
    const Distance* far = codes;
    for (const Distance& c : codes)
        if (back >= c.base) far = &c;
    d.fixed(257);
    d.distance(far->code);
    d.bits(back - far->base, int(far->extra));
    zerosIn(d, total - before - 3);
    d.fixed(256);
    return d.ended(0);
}

Bytes zlibOf(const Bytes& raw, int level, int windowBits = 15)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out(deflateBound(&z, uLong(raw.size())));
    z.next_in = const_cast<Bytef*>(raw.data());   // zlib only reads it
    z.avail_in = uInt(raw.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

struct Case {
    std::string name;
    Bytes stream;
    size_t rowBytes, rows;
    bool taken;
    std::vector<uint32_t> chunks = {};   // the stream in one chunk when empty
};

std::vector<Case> cases()
{
    Bytes picture(37 * 184);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t((i * i / 7) % 13 + (i % 184 == 0 ? 0 : 40));
    const Bytes deflated = zlibOf(picture, 9);
    Bytes stored = zlibOf(picture, 0);
    std::vector<Case> all = {
        {"zlib's dynamic blocks", deflated, 184, 37, true},
        {"zlib's dynamic blocks in chunks of 100", deflated, 184, 37, true,
         std::vector<uint32_t>(deflated.size() / 100, 100)},
        {"stored blocks", stored, 184, 37, true},
        {"fixed codes", fixedMatch(1, 285, 0, 0, 259), 259, 1, true},
        {"one row short", deflated, 184, 38, false},
        {"one row long", deflated, 184, 36, false},
        {"a byte after the check", [&] { Bytes b = deflated; b.push_back(0); return b; }(), 184, 37, false},
        {"cut inside the check", Bytes(deflated.begin(), deflated.end() - 1), 184, 37, false},
        {"cut inside a block", Bytes(deflated.begin(), deflated.begin() + 100), 184, 37, false},
        // The header.
        {"header check bits wrong", [] { DeflateBits d({0x78, 0x02}); d.stored({}, true); return d.ended(0); }(), 1, 0,
         false},
        {"a method other than deflate", [] { DeflateBits d(header(0x79)); d.stored({}, true); return d.ended(0); }(),
         1, 0, false},
        {"a window of 64 KiB", [] { DeflateBits d(header(0x88)); d.stored({}, true); return d.ended(0); }(), 1, 0,
         false},
        {"a preset dictionary", [] { DeflateBits d(header(0x78, true)); d.stored({}, true); return d.ended(0); }(), 1, 0,
         false},
        // Blocks.
        {"block type 3", [] { DeflateBits d; d.block(true, 3); return d.ended(0); }(), 1, 0, false},
        {"a stored length without its complement", [] {
             DeflateBits d;
             d.stored({1, 2, 3}, true);
             Bytes b = d.ended(0);
             b[5] ^= 1;
             return b;
         }(), 3, 1, false},
        // Fixed codes.
        {"fixed length symbol 286", fixedMatch(1, 286, 0, 0, 259), 259, 1, false},
        {"fixed length symbol 287", fixedMatch(1, 287, 0, 0, 259), 259, 1, false},
        {"fixed distance code 30", fixedMatch(1 + 100 * 258, 257, 30, 13, 25804), 25804, 1, false},
        {"fixed distance code 31", fixedMatch(1 + 100 * 258, 257, 31, 13, 25804), 25804, 1, false},
        {"a distance before the stream's start", fixedMatch(1, 257, 1, 0, 4), 4, 1, false},
        // Dynamic codes.
        {"a dynamic block", dynamicStream(smallLiterals(), {1}, {0, 257, -1, 256}), 4, 1, true},
        {"an end-of-block code alone and no distance code",
         dynamicStream([] { std::vector<uint8_t> l(257, 0); l[256] = 1; return l; }(), {0}, {256}), 1, 0, true},
        {"the missing code of a one-code literal code",
         [] {
             std::vector<uint8_t> l(257, 0);
             l[256] = 1;
             // In place of the end-of-block code (0), the code no symbol has.
             DeflateBits d;
             std::vector<uint8_t> lengths = l;
             lengths.push_back(0);
             dynamicHead(d, true, 257, 1, completeLengthCode(), plainly(lengths));
             d.bits(1, 1);
             return d.ended(0);
         }(),
         1, 0, false},
        {"the missing code of a one-code distance code", [] {
             DeflateBits d;
             std::vector<uint8_t> lengths = smallLiterals();
             lengths.push_back(1);
             dynamicHead(d, true, 259, 1, completeLengthCode(), plainly(lengths));
             const std::vector<uint32_t> lit = canonical(smallLiterals());
             d.code(lit[0], 2);
             d.code(lit[257], 2);
             d.bits(1, 1);
             d.code(lit[256], 2);
             return d.ended(0);
         }(), 4, 1, false},
        {"a length with no distance code", dynamicStream(smallLiterals(), {0}, {0, 257, 256}), 4, 1, false},
        {"no end-of-block code",
         dynamicStream([] { std::vector<uint8_t> l(259, 0); l[0] = l[257] = l[258] = 2; l[1] = 2; return l; }(), {1},
                       {0}),
         1, 1, false},
        {"literal code over-subscribed",
         dynamicStream([] { std::vector<uint8_t> l = smallLiterals(); l[1] = 2; return l; }(), {1}, {256}), 1, 0,
         false},
        {"literal code incomplete",
         dynamicStream([] { std::vector<uint8_t> l = smallLiterals(); l[258] = 0; return l; }(), {1}, {256}), 1, 0,
         false},
        {"distance code over-subscribed", dynamicStream(smallLiterals(), {1, 1, 1}, {256}), 1, 0, false},
        {"distance code incomplete", dynamicStream(smallLiterals(), {2}, {256}), 1, 0, false},
        {"code-length code over-subscribed",
         dynamicStream(smallLiterals(), {1}, {256}, [] { std::vector<uint8_t> l(19, 4); return l; }()), 1, 0,
         false},
        {"code-length code incomplete",
         dynamicStream(smallLiterals(), {1}, {256}, [] { std::vector<uint8_t> l = completeLengthCode(); l[18] = 0; return l; }()),
         1, 0, false},
        {"code-length code of none", dynamicItems({}, std::vector<uint8_t>(19, 0)), 4, 1, false},
        {"a repeat of the previous length first", dynamicItems({{16, 0}}), 4, 1, false},
        {"a repeat past the lengths' count",
         dynamicItems({{2, 0}, {18, 127}, {18, 116}}), 4, 1, false},
        {"a run of zeros from the literal lengths into the distances'", [] {
             // 260 literal/length lengths, those of smallLiterals() and a 0,
             // then 3 distance lengths: 0, 0, 1; the run of three zeros
             // covers the last literal/length and two distances.
             DeflateBits d;
             dynamicHead(d, true, 260, 3, completeLengthCode(),
                         {{2, 0}, {18, 127}, {18, 106}, {2, 0}, {2, 0}, {2, 0}, {17, 0}, {1, 0}});
             const std::vector<uint32_t> lit = canonical(smallLiterals());
             for (int i = 0; i < 3; ++i) d.code(lit[0], 2);
             d.code(lit[257], 2);
             d.code(0, 1);   // distance code 2: three back
             d.code(lit[256], 2);
             return d.ended(0);
         }(), 6, 1, true},
        {"too many literal/length codes", [] {
             DeflateBits d;
             d.block(true, 2);
             d.bits(30, 5);
             d.bits(0, 5);
             d.bits(15, 4);
             return d.ended(0);
         }(), 1, 0, false},
        {"too many distance codes", [] {
             DeflateBits d;
             d.block(true, 2);
             d.bits(0, 5);
             d.bits(30, 5);
             d.bits(15, 4);
             return d.ended(0);
         }(), 1, 0, false},
        // A window of 256 bytes: zlib looks back over it as it stood when
        // the call began, and over what the call made. A call begins at a
        // row's start: a match at byte 600, the second row's 100th, reaches
        // 100 + 256 back.
        {"a distance at the window's edge as the rows fall", matchAfterZeros(600, 356, 1000, Zeros::Matches), 500, 2, true},
        {"a distance past the window's edge as the rows fall", matchAfterZeros(600, 357, 1000, Zeros::Matches), 500, 2, false},
        // And where a piece of input runs out: a piece of 8192 bytes ends
        // at stored byte 8185; a match at 9000 reaches 815 + 256 back.
        {"a distance at the window's edge as the pieces fall", matchAfterZeros(9000, 1071, 9100, Zeros::Stored), 9100, 1,
         true},
        {"a distance past the window's edge as the pieces fall", matchAfterZeros(9000, 1072, 9100, Zeros::Stored), 9100, 1,
         false},
        // A chunk of 500 bytes ends at stored byte 493: 107 + 256.
        {"a distance at the window's edge as the chunks fall", matchAfterZeros(600, 363, 700, Zeros::Stored), 700, 1, true,
         {500}},
        {"a distance past the window's edge as the chunks fall", matchAfterZeros(600, 364, 700, Zeros::Stored), 700, 1, false,
         {500}},
        // A chunk of 500 bytes ends inside literal 497 (bits 3995 to 4003):
        // 103 + 256.
        {"a distance at the window's edge as the chunks fall among codes", matchAfterZeros(600, 359, 700, Zeros::Literals),
         700, 1, true, {500}},
        {"a distance past the window's edge as the chunks fall among codes",
         matchAfterZeros(600, 360, 700, Zeros::Literals), 700, 1, false, {500}},
        // A match that runs into the next row is finished by a new call,
        // which finds only the window: from byte 498 of a 500-byte row.
        {"a match into the next row at the window's edge", matchAfterZeros(498, 256, 1000, Zeros::Matches), 500, 2, true},
        {"a match into the next row past the window's edge", matchAfterZeros(498, 257, 1000, Zeros::Matches), 500, 2, false},
    };
    for (Case& c : all) {
        if (!c.chunks.empty()) {
            const uint32_t sum = std::accumulate(c.chunks.begin(), c.chunks.end(), 0u);
            c.chunks.push_back(uint32_t(c.stream.size()) - sum);
        } else {
            c.chunks = {uint32_t(c.stream.size())};
        }
    }
    return all;
}

// A stream handed over in pieces of a few hundred bytes, as a PNG's chunks
// hand theirs.
class Pieces : public ZlibInput {
public:
    explicit Pieces(const Bytes& stream) : stream_(stream) {}
    size_t read(uint8_t* into, size_t most) override
    {
        const size_t take = std::min({most, size_t(333), stream_.size() - at_});
        std::copy_n(stream_.begin() + long(at_), take, into);
        at_ += take;
        return take;
    }

private:
    const Bytes& stream_;
    size_t at_ = 0;
};

// zlib's bytes for a stream it takes (the Adler-32 unread).
Bytes zlibMade(const Bytes& stream, size_t n)
{
    Bytes out(std::max<size_t>(n, 1));
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, 0), Z_OK);
    inflateValidate(&z, 0);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = uInt(stream.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    inflate(&z, Z_FINISH);
    inflateEnd(&z);
    out.resize(n);
    return out;
}

// The inflate takes what zlib takes, the Adler-32 judged too, and makes
// zlib's bytes: each case above with its check as written (most are 0) and
// made right, and streams longer than the inflate's window of input,
// deflated and stored; the rows it tells as done with only grow, and lie
// the window's size and a row behind what it made.
TEST(ZlibInflate, InflatesAsZlibFedAsThePngLibraryFeedsIt)
{
    std::vector<Case> all = cases();
    Bytes large(300 * 1001);
    for (size_t i = 0; i < large.size(); ++i) large[i] = uint8_t(i % 1001 == 0 ? i % 5 : (i * 7919 / 13) % 97);
    for (const int level : {9, 0}) {
        Bytes stream = zlibOf(large, level);
        all.push_back({level ? "a long stream" : "a long stream, stored", stream, 1001, 300, true,
                       {uint32_t(stream.size())}});
    }
    for (const Case& c : all) {
        const size_t n = c.rowBytes * c.rows;
        const ZlibFeeding feeding{c.chunks, c.rowBytes, c.rows, 8192};
        Bytes mended = c.stream;
        if (c.taken && mended.size() >= 4) {
            const Bytes made = zlibMade(c.stream, n);
            const Bytes check = be32(adlerOf(made));
            std::copy(check.begin(), check.end(), mended.end() - 4);
        }
        for (const Bytes* stream : {static_cast<const Bytes*>(&c.stream), static_cast<const Bytes*>(&mended)}) {
            SCOPED_TRACE(c.name + (stream == &mended ? ", its check made right" : ""));
            const bool zlibTakes = zlibTakesAsFed(stream->data(), feeding, true);
            if (stream == &mended) {
                EXPECT_EQ(zlibTakes, c.taken) << "zlib";
            }
            Pieces input(*stream);
            Bytes out(n + 1, 0xA5);
            size_t told = 0;
            bool toldGrows = true;
            const std::function<void(size_t)> rowsMade = [&](size_t rows) {
                toldGrows = toldGrows && rows > told;
                told = rows;
            };
            EXPECT_EQ(zlibInflate(input, stream->size(), feeding, out.data(), rowsMade), zlibTakes);
            EXPECT_TRUE(toldGrows);
            EXPECT_LE(told * c.rowBytes + 32768, std::max<size_t>(n, 32768));
            if (zlibTakes) {
                EXPECT_EQ(Bytes(out.begin(), out.begin() + long(n)), zlibMade(*stream, n));
                EXPECT_EQ(out[n], 0xA5) << "written past the rows";
            }
        }
    }
}

// A match, as deflate defines it: each of its bytes copied from `distance`
// back, so a match longer than its distance repeats what it made. One
// block of fixed codes a case: 300 literals of no pattern, the match, ten
// literals; distances short and long against lengths short and long, each
// way the inflate's copy may take (eight bytes at a time, from whole
// periods of a short distance, in fours, byte by byte), and the longest.
TEST(ZlibInflate, EveryMatchCopiesAsDeflateDefinesIt)
{
    static const uint16_t lengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const uint8_t lengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const uint16_t distanceBase[] = {1,   2,   3,   4,   5,   7,   9,   13,  17,  25,
                                            33,  49,  65,  97,  129, 193, 257, 385, 513, 769};
    for (const size_t distance : {1, 2, 3, 4, 5, 7, 8, 9, 16, 299}) {
        for (const size_t length : {3, 4, 7, 8, 9, 15, 16, 17, 24, 258}) {
            SCOPED_TRACE("distance " + std::to_string(distance) + ", length " + std::to_string(length));
            Bytes expected;
            DeflateBits d;
            d.block(true, 1);
            for (size_t i = 0; i < 300; ++i) {
                expected.push_back(uint8_t((i * 37 + i / 7) % 251));
                d.fixed(expected.back());
            }
            size_t l = 28, c = 19;
            while (lengthBase[l] > length) --l;
            while (distanceBase[c] > distance) --c;
            d.fixed(uint32_t(257 + l));
            d.bits(uint32_t(length - lengthBase[l]), lengthExtra[l]);
            d.distance(uint32_t(c));
            d.bits(uint32_t(distance - distanceBase[c]), int(c < 4 ? 0 : c / 2 - 1));
            for (size_t i = 0; i < length; ++i) expected.push_back(expected[expected.size() - distance]);
            for (uint8_t i = 0; i < 10; ++i) {
                expected.push_back(i);
                d.fixed(i);
            }
            d.fixed(256);
            const Bytes stream = d.ended(adlerOf(expected));
            const std::vector<uint32_t> chunks = {uint32_t(stream.size())};
            const ZlibFeeding feeding{chunks, expected.size(), 1, 8192};
            ASSERT_TRUE(zlibTakesAsFed(stream.data(), feeding, true));
            Pieces input(stream);
            Bytes out(expected.size() + 1, 0xA5);
            const std::function<void(size_t)> rowsMade = [](size_t) {};
            EXPECT_TRUE(zlibInflate(input, stream.size(), feeding, out.data(), rowsMade));
            EXPECT_EQ(Bytes(out.begin(), out.end() - 1), expected);
            EXPECT_EQ(out.back(), 0xA5) << "written past the rows";
        }
    }
}

// The longest items back to back, so that no refill of the bit buffer
// holds them all: two literals of 15-bit codes, then a match of a 14-bit
// length code, 5 extra bits, a distance code and 13 extra bits (24577 and
// more back), after 30000 literals of short codes to reach back into. The
// literal/length code: symbols 0 to 11 of 1 to 12 bits, the end of the
// block 13, length symbol 284 14, 'A' and 'B' 15; the distance code: codes
// 0 and 29 of one bit each.
TEST(ZlibInflate, TheLongestItemsBackToBackAreReadWhole)
{
    std::vector<uint8_t> literals(286, 0);
    for (uint8_t s = 0; s < 12; ++s) literals[s] = uint8_t(s + 1);
    literals[256] = 13;
    literals[284] = 14;
    literals['A'] = literals['B'] = 15;
    std::vector<uint8_t> distances(30, 0);
    distances[0] = distances[29] = 1;
    DeflateBits d;
    std::vector<uint8_t> all = literals;
    all.insert(all.end(), distances.begin(), distances.end());
    dynamicHead(d, true, 286, 30, completeLengthCode(), plainly(all));
    const std::vector<uint32_t> lit = canonical(literals), dist = canonical(distances);
    Bytes expected;
    for (size_t i = 0; i < 30000; ++i) {
        const uint8_t s = uint8_t(i * 7 % 12);
        d.code(lit[s], literals[s]);
        expected.push_back(s);
    }
    for (int round = 0; round < 3; ++round) {
        for (const uint8_t s : {uint8_t('A'), uint8_t('B')}) {
            d.code(lit[s], 15);
            expected.push_back(s);
        }
        // A match of 227 + 30 bytes from 24577 + 5000 back.
        d.code(lit[284], 14);
        d.bits(30, 5);
        d.code(dist[29], 1);
        d.bits(5000, 13);
        for (size_t i = 0; i < 257; ++i) expected.push_back(expected[expected.size() - 29577]);
    }
    d.code(lit[256], 13);
    const Bytes stream = d.ended(adlerOf(expected));
    const std::vector<uint32_t> chunks = {uint32_t(stream.size())};
    const ZlibFeeding feeding{chunks, expected.size(), 1, 8192};
    ASSERT_TRUE(zlibTakesAsFed(stream.data(), feeding, true));
    Pieces input(stream);
    Bytes out(expected.size(), 0xA5);
    const std::function<void(size_t)> rowsMade = [](size_t) {};
    EXPECT_TRUE(zlibInflate(input, stream.size(), feeding, out.data(), rowsMade));
    EXPECT_TRUE(out == expected);
}

// Told rows are the caller's: the whole-stream PNG decode places pixels
// over them while the inflate goes on. Written over with 0xEE as soon as
// they are told (kept aside first), the rows still to come are zlib's, and
// the stream is still taken: the inflate reached back into no told row and
// summed each before telling it. Streams of matches from 30011 bytes back
// (fifty rows), and of a window of 512 bytes, which lets rows go 512 bytes
// behind; in pieces of 333 bytes, so that a tell falls anywhere in a
// window of input.
TEST(ZlibInflate, RowsWrittenOverOnceToldLeaveTheRestRight)
{
    // Bytes of no pattern, repeated every `period` with a byte changed in
    // each repeat, so that zlib copies them from a period back.
    const auto repeating = [](size_t period) {
        Bytes b(400 * 601);
        uint32_t noise = 2463534242u;
        for (size_t i = 0; i < b.size(); ++i) {
            noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
            b[i] = i < period ? uint8_t(noise) : uint8_t(b[i - period] + (i % 1009 == 0));
        }
        return b;
    };
    struct Told {
        const char* name;
        Bytes picture, stream;
    };
    const Bytes far = repeating(30011), near = repeating(487);
    const Told streams[] = {{"matches 30011 back", far, zlibOf(far, 9)},
                            {"a window of 512 bytes", near, zlibOf(near, 9, 9)},
                            {"stored", far, zlibOf(far, 0)}};
    const size_t rowBytes = 601, rows = 400, n = rowBytes * rows;
    for (const Told& t : streams) {
        SCOPED_TRACE(t.name);
        const std::vector<uint32_t> chunks = {uint32_t(t.stream.size())};
        const ZlibFeeding feeding{chunks, rowBytes, rows, 8192};
        ASSERT_TRUE(zlibTakesAsFed(t.stream.data(), feeding, true));
        Pieces input(t.stream);
        Bytes out(n, 0xA5), kept(n, 0);
        size_t told = 0;
        const std::function<void(size_t)> rowsMade = [&](size_t whole) {
            std::copy(out.begin() + long(told * rowBytes), out.begin() + long(whole * rowBytes),
                      kept.begin() + long(told * rowBytes));
            std::fill(out.begin() + long(told * rowBytes), out.begin() + long(whole * rowBytes), uint8_t(0xEE));
            told = whole;
        };
        EXPECT_TRUE(zlibInflate(input, t.stream.size(), feeding, out.data(), rowsMade));
        EXPECT_GT(told, rows / 2) << "too few rows told to show anything";
        std::copy(out.begin() + long(told * rowBytes), out.end(), kept.begin() + long(told * rowBytes));
        EXPECT_TRUE(kept == t.picture) << "rows made otherwise once those told were written over";
    }
}

} // namespace
} // namespace tq
