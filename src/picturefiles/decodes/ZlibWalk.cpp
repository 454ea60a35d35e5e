// The walk of a deflate stream that judges it as zlib's inflate would
// (ZlibWalk.h). Table driven on the raw bytes: a 64-bit bit buffer filled
// eight bytes at a time, a first-level table per code indexed by the next
// bits, a subtable under it for the longer codes. Nothing is written but
// counts: how much the stream has made, and where the present call began.
// The inflate (zlibInflate) is the same walk writing what it makes, its
// stream taken a window at a time from its input, its literal table
// holding the literals.
#include "picturefiles/decodes/ZlibWalk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include <libdeflate.h>

namespace tq {

namespace {

constexpr int kMaxCodeBits = 15;

// What the code indexing an entry stands for.
struct Entry {
    // A code length; the count of literals, and for two the first one's
    // bits times 256; a length's or distance's base; a subtable's offset.
    uint16_t value;
    uint8_t bits;     // the code's length; a subtable pointer's: the subtable's index bits
    uint8_t op;       // kind; a length's or distance's extra bits in its low four bits
};

constexpr uint8_t kLiteral = 0x00;
constexpr uint8_t kBase = 0x10;
constexpr uint8_t kEndOfBlock = 0x20;
constexpr uint8_t kInvalid = 0x40;
constexpr uint8_t kSubtable = 0x80;

constexpr Entry kNoCode{0, 0, kInvalid};

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,    65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order a dynamic block gives the code lengths' own code lengths in.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

enum class Code { CodeLengths, Literals, Distances };

constexpr int kLiteralRoot = 11, kDistanceRoot = 8, kCodeLengthRoot = 7;

// Room for a table: its first level, and a full subtable for every code
// longer than the first level's bits (a bound, not the need).
constexpr size_t tableRoom(int root, size_t symbols)
{
    return (size_t(1) << root) + symbols * (size_t(1) << (kMaxCodeBits - root));
}

struct Tables {
    std::array<Entry, tableRoom(kLiteralRoot, 288)> literals;
    std::array<Entry, tableRoom(kDistanceRoot, 32)> distances;
};

// A literal's entry holds the count of literals it stands for (1), or,
// for an inflate, which writes them, the literal itself.
Entry symbolEntry(Code code, unsigned symbol, uint8_t bits, bool values)
{
    switch (code) {
    case Code::CodeLengths:
        return {uint16_t(symbol), bits, kLiteral};
    case Code::Literals:
        if (symbol < 256) return {uint16_t(values ? symbol : 1), bits, kLiteral};
        if (symbol == 256) return {0, bits, kEndOfBlock};
        // 286 and 287 have places in the fixed code and no meaning.
        if (symbol < 286) return {kLengthBase[symbol - 257], bits, uint8_t(kBase | kLengthExtra[symbol - 257])};
        return {0, bits, kInvalid};
    case Code::Distances:
        // So have 30 and 31.
        if (symbol < 30) return {kDistanceBase[symbol], bits, uint8_t(kBase | kDistanceExtra[symbol])};
        return {0, bits, kInvalid};
    }
    return kNoCode;
}

unsigned reversed(unsigned code, int bits)
{
    unsigned r = 0;
    for (int i = 0; i < bits; ++i, code >>= 1) r = (r << 1) | (code & 1);
    return r;
}

// Where a literal's code and the next literal's fit in the first level's
// bits, one entry stands for both: the walk needs no literal's value,
// only their count, and a photograph's stream is mostly literals.
void pairLiterals(Entry* table, int root)
{
    const unsigned rootSize = 1u << root;
    Entry single[1u << kLiteralRoot];
    std::copy(table, table + rootSize, single);
    for (unsigned i = 0; i < rootSize; ++i) {
        const Entry first = single[i];
        if (first.op != kLiteral) continue;
        const Entry second = single[i >> first.bits];
        if (second.op == kLiteral && first.bits + second.bits <= root)
            table[i] = {uint16_t(2 | first.bits << 8), uint8_t(first.bits + second.bits), kLiteral};
    }
}

// Builds the table of the canonical code of these lengths into table, as
// zlib's inflate takes codes: false for an over-subscribed code and for an
// incomplete one, but for a literal/length or distance code of a single
// length-1 code and a distance code of none (whose missing codes are
// refused when they come). zlib takes a code-length code of none too, but
// then reads every length as 0, and a block without an end-of-block code
// is refused.
// The same for an inflate, which writes the literals: an entry for two
// holds both (the first in the low byte), and its op, below kBase as every
// literal's, is the first one's bits (a single literal's is 0).
void pairLiteralValues(Entry* table, int root)
{
    const unsigned rootSize = 1u << root;
    Entry single[1u << kLiteralRoot];
    std::copy(table, table + rootSize, single);
    for (unsigned i = 0; i < rootSize; ++i) {
        const Entry first = single[i];
        if (first.op != kLiteral) continue;
        const Entry second = single[i >> first.bits];
        if (second.op == kLiteral && first.bits + second.bits <= root)
            table[i] = {uint16_t(first.value | second.value << 8), uint8_t(first.bits + second.bits), first.bits};
    }
}

bool buildTable(Code code, const uint8_t* lengths, unsigned symbols, int root, Entry* table, bool values = false)
{
    unsigned count[kMaxCodeBits + 1] = {};
    for (unsigned s = 0; s < symbols; ++s) ++count[lengths[s]];
    int left = 1, longest = 0;
    for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
        left = 2 * left - int(count[bits]);
        if (left < 0) return false;
        if (count[bits] != 0) longest = bits;
    }
    if (longest == 0 ? code != Code::Distances : left > 0 && (code == Code::CodeLengths || longest != 1))
        return false;

    unsigned first[kMaxCodeBits + 2] = {};
    for (int bits = 1; bits <= kMaxCodeBits; ++bits) first[bits + 1] = (first[bits] + count[bits]) << 1;
    const unsigned rootSize = 1u << root, rootMask = rootSize - 1;
    std::fill(table, table + rootSize, kNoCode);
    // The longest code under each first-level index sizes its subtable.
    uint8_t under[1u << kLiteralRoot] = {};
    unsigned next[kMaxCodeBits + 2];
    std::copy(std::begin(first), std::end(first), next);
    for (unsigned s = 0; s < symbols; ++s) {
        const int bits = lengths[s];
        const unsigned c = next[bits]++;
        if (bits > root) {
            uint8_t& most = under[reversed(c, bits) & rootMask];
            most = std::max(most, uint8_t(bits));
        }
    }
    unsigned used = rootSize;
    for (unsigned i = 0; i < rootSize; ++i) {
        if (under[i] == 0) continue;
        const uint8_t subBits = uint8_t(under[i] - root);
        table[i] = {uint16_t(used), subBits, kSubtable};
        std::fill(table + used, table + used + (1u << subBits), kNoCode);
        used += 1u << subBits;
    }
    std::copy(std::begin(first), std::end(first), next);
    for (unsigned s = 0; s < symbols; ++s) {
        const int bits = lengths[s];
        if (bits == 0) continue;
        const unsigned r = reversed(next[bits]++, bits);
        const Entry e = symbolEntry(code, s, uint8_t(bits), values);
        if (bits <= root) {
            for (unsigned i = r; i < rootSize; i += 1u << bits) table[i] = e;
        } else {
            const Entry sub = table[r & rootMask];
            for (unsigned i = r >> root; i < (1u << sub.bits); i += 1u << (bits - root)) table[sub.value + i] = e;
        }
    }
    if (code == Code::Literals) values ? pairLiteralValues(table, root) : pairLiterals(table, root);
    return true;
}

Tables fixedCodes(bool values)
{
    Tables t{};
    uint8_t lengths[288 + 32];
    std::fill(lengths, lengths + 144, 8);
    std::fill(lengths + 144, lengths + 256, 9);
    std::fill(lengths + 256, lengths + 280, 7);
    std::fill(lengths + 280, lengths + 288, 8);
    std::fill(lengths + 288, lengths + 320, 5);
    buildTable(Code::Literals, lengths, 288, kLiteralRoot, t.literals.data(), values);
    buildTable(Code::Distances, lengths + 288, 32, kDistanceRoot, t.distances.data(), values);
    return t;
}

const Tables& fixedTables()
{
    static const Tables fixed = fixedCodes(false);
    return fixed;
}

const Tables& fixedValueTables()
{
    static const Tables fixed = fixedCodes(true);
    return fixed;
}

// A stream's bits, least significant first, as both readers below keep
// them: a buffer of the bits of the bytes taken so far.
struct BitBuffer {
    size_t at = 0;   // bytes taken into buf
    uint64_t buf = 0;
    unsigned count = 0;   // bits of buf not yet used

    size_t used() const { return 8 * at - count; }   // in bits
    unsigned take(unsigned bits)
    {
        const unsigned v = unsigned(buf & ((uint64_t(1) << bits) - 1));
        drop(bits);
        return v;
    }
    void drop(unsigned bits)
    {
        buf >>= bits;
        count -= bits;
    }
    void toByte() { drop(count & 7); }
    // Moves the read to byte offset to, all bits before it used.
    void restart(size_t to)
    {
        at = to;
        buf = 0;
        count = 0;
    }
};

// The stream's bits, past its end as zeros.
struct BitReader : BitBuffer {
    const uint8_t* s;
    size_t n;

    // At least 56 bits in buf; false once the walk has used bits past the
    // stream's end (it is cut short).
    bool fill()
    {
        if (at + 8 <= n) [[likely]] {
            // Eight bytes at the bits' place: the bytes beyond those counted
            // are the next bytes' own bits, so the next fill lays the same
            // bits over them.
            uint64_t word;
            std::memcpy(&word, s + at, 8);
            buf |= word << count;
            at += (63 - count) >> 3;
            count |= 56;
            return true;
        }
        if (used() > 8 * n) return false;
        for (; count <= 56; count += 8, ++at) buf |= uint64_t(at < n ? s[at] : 0) << count;
        return true;
    }
};

Entry lookUp(const Entry* table, int root, uint64_t buf)
{
    Entry e = table[buf & ((1u << root) - 1)];
    if (e.op & kSubtable) e = table[e.value + ((buf >> root) & ((1u << e.bits) - 1))];
    return e;
}

// Where the library's pieces of input end, in the stream's bytes, one at a
// time.
struct PieceEnds {
    std::span<const uint32_t> chunks;
    size_t piece;
    size_t chunk = 0, chunkStart = 0, fedOfChunk = 0;
    size_t end = 0;   // the present piece's; SIZE_MAX after the last

    void next()
    {
        while (chunk < chunks.size() && fedOfChunk == chunks[chunk]) {
            chunkStart += chunks[chunk++];
            fedOfChunk = 0;
        }
        if (chunk == chunks.size()) {
            end = std::numeric_limits<size_t>::max();
            return;
        }
        fedOfChunk += std::min<size_t>(piece, chunks[chunk] - fedOfChunk);
        end = chunkStart + fedOfChunk;
    }
};

// What the walk and the inflate judge alike: the stream's head, where the
// library's calls begin as its pieces of input end, the codes of a dynamic
// block, and whether a match reaches only what zlib would find. Bits is the
// one's reader of the stream's bits (BitReader, WindowedBits).
class LibraryCalls {
protected:
    explicit LibraryCalls(const ZlibFeeding& feeding)
        : pieces_{feeding.chunkLengths, std::max<size_t>(feeding.piece, 1)},
          rowBytes_(std::max<size_t>(feeding.rowBytes, 1)), total_(feeding.rowBytes * feeding.rows)
    {
        pieces_.next();
    }

    // The stream's two head bytes: check bits, deflate, a window zlib has,
    // no preset dictionary.
    bool streamHead(unsigned s0, unsigned s1)
    {
        if ((s0 * 256u + s1) % 31 != 0 || (s0 & 15) != 8 || (s0 >> 4) > 7 || (s1 & 0x20) != 0) return false;
        window_ = size_t(1) << ((s0 >> 4) + 8);
        return true;
    }

    // The reader has used `used` bits: each piece that ended before them
    // ended a call, which made what had been made before the item they
    // end in (made `before`).
    void crossPieces(size_t used, size_t before)
    {
        while (pieces_.end != std::numeric_limits<size_t>::max() && used > 8 * pieces_.end) {
            callStart_ = before;
            pieces_.next();
        }
    }

    // A stored block's `length` bytes from `data` on: a piece that runs out
    // inside them leaves a call that made as far as it reached.
    void crossStored(size_t data, size_t length)
    {
        while (pieces_.end < data + length) {
            callStart_ = made_ + (pieces_.end > data ? pieces_.end - data : 0);
            pieces_.next();
        }
    }

    // A dynamic block's code lengths, read into tables_ (with the literals'
    // values in their entries when `values`, as the inflate writes them).
    template <class Bits>
    bool dynamicCodes(Bits& bits, bool values)
    {
        if (!bits.fill()) return false;
        const unsigned literals = bits.take(5) + 257, distances = bits.take(5) + 1, lengthCodes = bits.take(4) + 4;
        if (literals > 286 || distances > 30) return false;
        uint8_t codeLengths[19] = {};
        for (unsigned i = 0; i < lengthCodes; ++i) {
            if (!bits.fill()) return false;
            codeLengths[kCodeLengthOrder[i]] = uint8_t(bits.take(3));
        }
        Entry lengthTable[1u << kCodeLengthRoot];
        if (!buildTable(Code::CodeLengths, codeLengths, 19, kCodeLengthRoot, lengthTable)) return false;
        uint8_t lengths[286 + 30];
        for (unsigned have = 0; have < literals + distances;) {
            if (!bits.fill()) return false;
            const Entry e = lengthTable[bits.buf & ((1u << kCodeLengthRoot) - 1)];
            bits.drop(e.bits);
            if (e.value < 16) {
                lengths[have++] = uint8_t(e.value);
                continue;
            }
            uint8_t repeated = 0;
            unsigned times = 0;
            if (e.value == 16) {
                if (have == 0) return false;
                repeated = lengths[have - 1];
                times = 3 + bits.take(2);
            } else if (e.value == 17) {
                times = 3 + bits.take(3);
            } else {
                times = 11 + bits.take(7);
            }
            if (have + times > literals + distances) return false;
            std::fill(lengths + have, lengths + have + times, repeated);
            have += times;
        }
        if (lengths[256] == 0) return false;
        if (!tables_) tables_ = std::make_unique<Tables>();
        return buildTable(Code::Literals, lengths, literals, kLiteralRoot, tables_->literals.data(), values) &&
               buildTable(Code::Distances, lengths + literals, distances, kDistanceRoot, tables_->distances.data(),
                          values);
    }

    // Whether zlib finds what a match `distance` back at byte `at`
    // copies: in its window as it stood when the call began, or in what
    // the call made; and when the match runs into the next row, there, in
    // a new call, in the window alone.
    bool reaches(size_t at, size_t distance, size_t length) const
    {
        const size_t rowStart = at - at % rowBytes_;
        const size_t start = std::max(rowStart, callStart_);
        if (distance > at - start + std::min(start, window_)) return false;
        const size_t nextRow = rowStart + rowBytes_;
        return nextRow >= at + length || distance <= std::min(nextRow, window_);
    }

    PieceEnds pieces_;
    size_t rowBytes_, total_;
    size_t window_ = 0;
    size_t made_ = 0;        // bytes the stream has made
    size_t callStart_ = 0;   // where the call after the last piece's end began
    std::unique_ptr<Tables> tables_;
};

class Walk : LibraryCalls {
public:
    Walk(const uint8_t* stream, size_t n, const ZlibFeeding& feeding) : LibraryCalls(feeding), bits_{{}, stream, n} {}

    bool takes()
    {
        const uint8_t* s = bits_.s;
        const size_t n = bits_.n;
        if (n < 2 || !streamHead(s[0], s[1])) return false;
        bits_.restart(2);
        for (bool last = false; !last;) {
            if (!bits_.fill()) return false;
            last = bits_.take(1) != 0;
            const unsigned type = bits_.take(2);
            if (type == 0) {
                if (!stored()) return false;
            } else if (type == 1) {
                const Tables& fixed = fixedTables();
                if (!codes(fixed.literals.data(), fixed.distances.data())) return false;
            } else if (type == 2) {
                if (!dynamicCodes(bits_, false) || !codes(tables_->literals.data(), tables_->distances.data())) return false;
            } else {
                return false;
            }
            if (made_ > total_) return false;
        }
        bits_.toByte();
        // The check's four bytes end the stream.
        return bits_.used() % 8 == 0 && bits_.used() / 8 <= n && n - bits_.used() / 8 == 4 && made_ == total_;
    }

private:
    bool stored()
    {
        bits_.toByte();
        const size_t head = bits_.used() / 8;
        const uint8_t* s = bits_.s;
        if (head > bits_.n || bits_.n - head < 4) return false;
        const unsigned length = s[head] | unsigned(s[head + 1]) << 8;
        if (length != (~(s[head + 2] | unsigned(s[head + 3]) << 8) & 0xFFFFu)) return false;
        const size_t data = head + 4;
        if (length > bits_.n - data) return false;
        crossStored(data, length);
        made_ += length;
        bits_.restart(data + length);
        return true;
    }

    // A block's codes to its end-of-block code. (The reader and the counts
    // are copied to locals for the loop, which keeps them in registers.)
    bool codes(const Entry* literals, const Entry* distances)
    {
        BitReader r = bits_;
        size_t made = made_;
        const auto cross = [&] {
            if (r.at > pieces_.end) [[unlikely]]
                crossPieces(r.used(), made);
        };
        // Of two literals, a piece may end after the first.
        const auto crossLiterals = [&](Entry e) {
            if (r.at <= pieces_.end) [[likely]]
                return;
            if ((e.value & 0xFF) == 2) crossPieces(r.used() - (e.bits - (e.value >> 8)), made);
            crossPieces(r.used(), made + (e.value & 0xFF) - 1);
        };
        for (;;) {
            // 56 bits hold the longest item, a length's code and extra bits
            // (15 + 5) and a distance's (15 + 13), or three literal entries.
            if (!r.fill()) return false;
            Entry e = lookUp(literals, kLiteralRoot, r.buf);
            if (e.op == kLiteral) {
                for (int more = 2;; --more) {
                    r.drop(e.bits);
                    crossLiterals(e);
                    made += e.value & 0xFF;
                    if (more == 0) break;
                    e = lookUp(literals, kLiteralRoot, r.buf);
                    if (e.op != kLiteral) break;
                }
                continue;
            }
            r.drop(e.bits);
            if (e.op == kEndOfBlock) break;
            if (e.op & kInvalid) return false;
            const size_t length = e.value + r.take(e.op & 15);
            const Entry d = lookUp(distances, kDistanceRoot, r.buf);
            r.drop(d.bits);
            if (d.op & kInvalid) return false;
            const size_t distance = d.value + r.take(d.op & 15);
            cross();
            if ((distance > made || distance > window_) && !reaches(made, distance, length)) [[unlikely]]
                return false;
            made += length;
        }
        bits_ = r;
        made_ = made;
        return true;
    }

    BitReader bits_;
};

// The stream's bits as BitReader has them, taken from an input a piece at
// a time into a window of the inflate's own: `at` counts bytes of the whole
// stream, and the window holds those from `base` on (from eight bytes
// before the bit buffer's, so that a stored block's head, which the buffer
// may have taken, is still there).
struct WindowedBits : BitBuffer {
    static constexpr size_t kWindow = size_t(64) << 10;

    ZlibInput& input;
    size_t n;   // the stream's bytes in all
    std::unique_ptr<uint8_t[]> window = std::unique_ptr<uint8_t[]>(new uint8_t[kWindow]);
    size_t base = 0, have = 0;
    bool cut = false;   // the input gave out before the stream's end

    size_t end() const { return base + have; }
    uint8_t byteAt(size_t i) const { return window[i - base]; }

    // Keeps the window's bytes from `from` on and reads more behind them.
    void slide(size_t from)
    {
        from = std::min(std::max(from, base), end());
        std::memmove(window.get(), window.get() + (from - base), end() - from);
        have = end() - from;
        base = from;
        while (!cut && have < kWindow && end() < n) {
            const size_t got = input.read(window.get() + have, std::min(kWindow - have, n - end()));
            if (got == 0) cut = true;
            have += got;
        }
    }
    // Makes bytes at .. at + k - 1 (as many as the stream has) lie in the
    // window.
    bool reach(size_t k)
    {
        if (at + k > end() && end() < n) slide(at >= 8 ? at - 8 : 0);
        return !cut || at + k <= end();
    }

    bool fill()
    {
        if (at + 8 <= end() || reach(8)) [[likely]] {
            if (at + 8 <= end()) {
                uint64_t word;
                std::memcpy(&word, window.get() + (at - base), 8);
                buf |= word << count;
                at += (63 - count) >> 3;
                count |= 56;
                return true;
            }
        }
        if (cut || used() > 8 * n) return false;
        for (; count <= 56; count += 8, ++at) buf |= uint64_t(at < n ? byteAt(at) : 0) << count;
        return true;
    }
};

// The walk's judgement with the bytes written: the same tables (but for the
// literals', which hold each literal), the same crossing of the library's
// calls, every write held inside the rows.
class Inflate : LibraryCalls {
public:
    Inflate(ZlibInput& input, size_t n, const ZlibFeeding& feeding, uint8_t* out,
            const std::function<void(size_t)>& rowsMade)
        : LibraryCalls(feeding), bits_{{}, input, n}, out_(out), rowsMade_(rowsMade)
    {
    }

    bool takes()
    {
        const size_t n = bits_.n;
        if (n < 6 || !bits_.reach(2)) return false;
        if (!streamHead(bits_.byteAt(0), bits_.byteAt(1))) return false;
        bits_.restart(2);
        for (bool last = false; !last;) {
            if (!bits_.fill()) return false;
            last = bits_.take(1) != 0;
            const unsigned type = bits_.take(2);
            if (type == 0) {
                if (!stored()) return false;
            } else if (type == 1) {
                const Tables& fixed = fixedValueTables();
                if (!codes(fixed.literals.data(), fixed.distances.data())) return false;
            } else if (type == 2) {
                if (!dynamicCodes(bits_, true) || !codes(tables_->literals.data(), tables_->distances.data())) return false;
            } else {
                return false;
            }
        }
        bits_.toByte();
        // The check's four bytes end the stream, and hold the Adler-32 of
        // what it made.
        const size_t check = bits_.used() / 8;
        if (made_ != total_ || check > n || n - check != 4) return false;
        bits_.restart(check);
        if (!bits_.reach(4)) return false;
        uint32_t stored = 0;
        for (size_t i = 0; i < 4; ++i) stored = stored << 8 | bits_.byteAt(check + i);
        return stored == uint32_t(libdeflate_adler32(adler_, out_ + summed_, total_ - summed_));
    }

private:
    // Tells the rows made whole that the stream reaches back to no more:
    // once told, a row may be written over (its pixels placed in front of
    // it), so the bytes a match may copy stay untold, and so do the rows
    // not yet summed for the check.
    void tell(size_t made)
    {
        const size_t reach = window_ + rowBytes_;
        const size_t rows = made > reach ? (made - reach) / rowBytes_ : 0;
        const size_t bytes = rows * rowBytes_;
        if (bytes <= summed_) return;
        adler_ = uint32_t(libdeflate_adler32(adler_, out_ + summed_, bytes - summed_));
        summed_ = bytes;
        rowsMade_(rows);
    }

    bool stored()
    {
        bits_.toByte();
        const size_t head = bits_.used() / 8, n = bits_.n;
        if (head > n || n - head < 4) return false;
        bits_.restart(head);
        if (!bits_.reach(4)) return false;
        const unsigned length = bits_.byteAt(head) | unsigned(bits_.byteAt(head + 1)) << 8;
        if (length != (~(bits_.byteAt(head + 2) | unsigned(bits_.byteAt(head + 3)) << 8) & 0xFFFFu)) return false;
        const size_t data = head + 4;
        if (length > n - data || length > total_ - made_) return false;
        crossStored(data, length);
        bits_.restart(data);
        for (size_t left = length; left > 0;) {
            if (!bits_.reach(1) || bits_.at >= bits_.end()) return false;
            const size_t take = std::min(left, bits_.end() - bits_.at);
            std::memcpy(out_ + made_, bits_.window.get() + (bits_.at - bits_.base), take);
            bits_.at += take;
            made_ += take;
            left -= take;
        }
        tell(made_);
        return true;
    }

    // A block's codes to its end-of-block code, each literal and match
    // written. The bit buffer is kept in locals for the loop (the writes
    // through out could alias members, which would then be read again after
    // every byte), and handed back to the reader where it refills the
    // window.
    bool codes(const Entry* literals, const Entry* distances)
    {
        size_t made = made_;
        uint8_t* const out = out_;
        const size_t total = total_;
        uint64_t buf = bits_.buf;
        unsigned count = bits_.count;
        size_t at = bits_.at, base = bits_.base, end = bits_.end();
        const uint8_t* window = bits_.window.get();
        const auto used = [&] { return 8 * at - count; };
        const auto fill = [&] {
            if (at + 8 <= end) [[likely]] {
                uint64_t word;
                std::memcpy(&word, window + (at - base), 8);
                buf |= word << count;
                at += (63 - count) >> 3;
                count |= 56;
                return true;
            }
            bits_.buf = buf;
            bits_.count = count;
            bits_.at = at;
            const bool filled = bits_.fill();
            buf = bits_.buf;
            count = bits_.count;
            at = bits_.at;
            base = bits_.base;
            end = bits_.end();
            return filled;
        };
        const auto drop = [&](unsigned n) {
            buf >>= n;
            count -= n;
        };
        const auto take = [&](unsigned n) {
            const unsigned v = unsigned(buf & ((uint64_t(1) << n) - 1));
            drop(n);
            return v;
        };
        size_t pieceEnd = pieces_.end;
        const auto cross = [&](size_t bitsUsed, size_t before) {
            crossPieces(bitsUsed, before);
            pieceEnd = pieces_.end;
        };
        for (;;) {
            if (made >= told_ + kToldEvery) [[unlikely]] {
                told_ = made;
                tell(made);
            }
            // 56 bits hold the longest item, or three literal entries.
            if (!fill()) return false;
            Entry e = lookUp(literals, kLiteralRoot, buf);
            if (e.op < kBase) {
                for (int more = 2;; --more) {
                    drop(e.bits);
                    // Of two literals, a piece may end after the first.
                    if (at > pieceEnd) [[unlikely]] {
                        if (e.op != 0) cross(used() - (e.bits - e.op), made);
                        cross(used(), made + (e.op != 0));
                    }
                    if (total - made < 2) {
                        if (made == total || e.op != 0) return false;
                        out[made++] = uint8_t(e.value);
                    } else {
                        // Two bytes written; the second is the next
                        // literal's room when e holds one.
                        out[made] = uint8_t(e.value);
                        out[made + 1] = uint8_t(e.value >> 8);
                        made += 1 + (e.op != 0);
                    }
                    if (more == 0) break;
                    e = lookUp(literals, kLiteralRoot, buf);
                    if (e.op >= kBase) break;
                }
                continue;
            }
            drop(e.bits);
            if (e.op == kEndOfBlock) break;
            if (e.op & kInvalid) return false;
            const size_t length = e.value + take(e.op & 15);
            const Entry d = lookUp(distances, kDistanceRoot, buf);
            drop(d.bits);
            if (d.op & kInvalid) return false;
            const size_t distance = d.value + take(d.op & 15);
            if (at > pieceEnd) [[unlikely]]
                cross(used(), made);
            if ((distance > made || distance > window_) && !reaches(made, distance, length)) [[unlikely]]
                return false;
            // zlib makes no more than its rows; reaches() holds distance to
            // what was made.
            if (length > total - made || distance > made) return false;
            uint8_t* to = out + made;
            const uint8_t* from = to - distance;
            if (distance >= 8 && total - made >= length + 8) {
                // Eight bytes at a time, each read before it is written
                // over; the last may write past the match, into room the
                // stream's later bytes fill.
                for (size_t i = 0; i < length; i += 8) std::memcpy(to + i, from + i, 8);
            } else {
                for (size_t i = 0; i < length; ++i) to[i] = from[i];
            }
            made += length;
        }
        bits_.buf = buf;
        bits_.count = count;
        bits_.at = at;
        made_ = made;
        return true;
    }

    // The rows made are told after this many bytes at the least.
    static constexpr size_t kToldEvery = size_t(64) << 10;

    WindowedBits bits_;
    uint8_t* out_;
    const std::function<void(size_t)>& rowsMade_;
    size_t told_ = 0;     // made when the rows were last told
    size_t summed_ = 0;   // bytes summed for the check, from the first
    uint32_t adler_ = 1;
};

} // namespace

bool zlibWouldTake(const uint8_t* stream, size_t n, const ZlibFeeding& feeding)
{
    return Walk(stream, n, feeding).takes();
}

bool zlibInflate(ZlibInput& input, size_t n, const ZlibFeeding& feeding, uint8_t* out,
                 const std::function<void(size_t)>& rowsMade)
{
    return Inflate(input, n, feeding, out, rowsMade).takes();
}

} // namespace tq
