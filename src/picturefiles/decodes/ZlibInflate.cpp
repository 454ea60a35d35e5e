// The inflate of ZlibInflate.h: a 64-bit bit buffer refilled eight bytes
// at a time from a window of the stream (refill, the only refill), the
// codes looked up in tables laid out as DeflateCodes.h says, and the
// output's room proven once a turn of the block loop (codes).
#include "picturefiles/decodes/ZlibInflate.h"

#include "picturefiles/decodes/DeflateCodes.h"
#include "picturefiles/decodes/ZlibLibraryCalls.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include <libdeflate.h>

namespace tq {

namespace {

using namespace deflatecodes;

// The bits a refill leaves in the buffer at the least: enough for the
// longest item, a length's code and extra bits and a distance's, or for
// three literal entries.
constexpr unsigned kRefilledBits = 56;
static_assert(kMaxCodeBits + kMostLengthExtra + kMaxCodeBits + kMostDistanceExtra <= kRefilledBits &&
              3 * kMaxCodeBits <= kRefilledBits);
// And at the most: a refill adds whole bytes only while fewer than
// kRefilledBits are there, so it leaves at most seven more, and the count
// only falls between refills. The fast refill shifts the next eight bytes
// up by the count, which must so stay below the buffer's 64 bits.
constexpr unsigned kMostBufferedBits = kRefilledBits + 7;
static_assert(kRefilledBits % 8 == 0 && kMostBufferedBits < 64);

// The longest match: of every length code, its base and all its extra
// bits (code 285's 258, and code 284's 227 and 31 extra).
constexpr size_t longestMatch()
{
    size_t most = 0;
    for (size_t i = 0; i < std::size(kLengthBase); ++i)
        most = std::max(most, size_t(kLengthBase[i]) + (size_t(1) << kLengthExtra[i]) - 1);
    return most;
}
static_assert(longestMatch() == 258);

// The most a turn of the block loop makes: a match's longest, or three
// literal entries of two literals each.
constexpr size_t kTurnMost = std::max<size_t>(longestMatch(), 3 * 2);

// A match whose distance is below eight is copied, past its first period,
// eight bytes at a time from the least whole number of its periods that
// makes eight bytes (copyMatch): at most 14 (a distance of 7), so the
// first periods, copied byte by byte, lie inside a match of 16 bytes or
// more, and the last eight bytes, laid to end at the match's end, are read
// no more than period - 8 bytes before the match (six), inside its source.
constexpr size_t shortPeriod(size_t distance) { return distance * ((8 + distance - 1) / distance); }
constexpr bool shortPeriodsHold()
{
    for (size_t d = 1; d < 8; ++d)
        if (shortPeriod(d) < 8 || shortPeriod(d) > 16 || shortPeriod(d) - 8 > d) return false;
    return true;
}
static_assert(shortPeriodsHold() && shortPeriod(7) - 8 == 6);

// The order a dynamic block gives the code lengths' own code lengths in.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The stream's bits not yet used, least significant first.
struct BitBuffer {
    uint64_t buf = 0;
    unsigned count = 0;   // bits of buf not yet used
    size_t at = 0;        // bytes of the stream taken into buf

    size_t used() const { return 8 * at - count; }   // bits of the stream used
    void drop(unsigned bits)
    {
        buf >>= bits;
        count -= bits;
    }
    unsigned take(unsigned bits)
    {
        const unsigned v = unsigned(buf & ((uint64_t(1) << bits) - 1));
        drop(bits);
        return v;
    }
    void toByte() { drop(count & 7); }
    // Starts again at byte `to` of the stream, every bit before it used.
    void restart(size_t to)
    {
        at = to;
        buf = 0;
        count = 0;
    }
};

// What of the stream the input window holds: bytes base to end - 1, from
// data on.
struct Held {
    const uint8_t* data;
    size_t base, end;
    const uint8_t* byte(size_t i) const { return data + (i - base); }
};

// The stream read from its input a piece at a time into a window of the
// inflate's own, which keeps from eight bytes before the bit buffer's
// place on: a stored block's head, which the buffer may have taken, is
// read again from there.
class InputWindow {
public:
    static constexpr size_t kBytes = size_t(64) << 10;

    InputWindow(ZlibInput& input, size_t n) : input_(input), n_(n) {}

    size_t size() const { return n_; }
    // The input gave out before the stream's end.
    bool cut() const { return cut_; }
    Held held() const { return {bytes_.get(), base_, base_ + have_}; }

    // Reads on until bytes at to at + k - 1 lie in the window, or the
    // stream or its input ends before them. Handed back by value, so that
    // a reader keeping its view in locals keeps them out of reach of the
    // writes of the output.
    [[gnu::noinline]] Held reach(size_t at, size_t k)
    {
        if (at + k > base_ + have_ && base_ + have_ < n_) slide(at >= 8 ? at - 8 : 0);
        return held();
    }

private:
    // Keeps the window's bytes from `from` on and reads more behind them.
    void slide(size_t from)
    {
        const size_t end = base_ + have_;
        from = std::min(std::max(from, base_), end);
        std::memmove(bytes_.get(), bytes_.get() + (from - base_), end - from);
        have_ = end - from;
        base_ = from;
        while (!cut_ && have_ < kBytes && base_ + have_ < n_) {
            const size_t got = input_.read(bytes_.get() + have_, std::min(kBytes - have_, n_ - base_ - have_));
            if (got == 0) cut_ = true;
            have_ += got;
        }
    }

    ZlibInput& input_;
    size_t n_;
    std::unique_ptr<uint8_t[]> bytes_ = std::unique_ptr<uint8_t[]>(new uint8_t[kBytes]);
    size_t base_ = 0, have_ = 0;
    bool cut_ = false;
};

// Copies a match of `length` bytes from `distance` back, as deflate
// defines it (a match that reaches into its own bytes repeats them), and
// writes nothing past its end: eight bytes at a time where each eight may
// be read before they are written over (from `distance` back, or for a
// short distance from the whole periods of it that make eight bytes or
// more, once those are written), the last eight laid to end at the
// match's end; a short match in two fours, or byte by byte.
inline void copyMatch(uint8_t* to, size_t distance, size_t length)
{
    const uint8_t* from = to - distance;
    if (distance >= 8 && length >= 8) {
        for (size_t i = 0; i + 8 < length; i += 8) std::memcpy(to + i, from + i, 8);
        std::memcpy(to + length - 8, from + length - 8, 8);
    } else if (distance >= 8 && length >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + length - 4, from + length - 4, 4);
    } else if (length >= 16) {
        // At most 14 bytes, and 8 past the distance: the last eight read
        // no further back than the match's source (shortPeriodsHold).
        const size_t period = shortPeriod(distance);
        size_t i = 0;
        for (; i < period; ++i) to[i] = from[i];
        for (; i + 8 < length; i += 8) std::memcpy(to + i, to + i - period, 8);
        std::memcpy(to + length - 8, to + length - 8 - period, 8);
    } else {
        for (size_t i = 0; i < length; ++i) to[i] = from[i];
    }
}

class Inflate {
public:
    Inflate(ZlibInput& input, size_t n, const ZlibFeeding& feeding, uint8_t* out,
            const std::function<void(size_t)>& rowsMade)
        : window_(input, n), calls_(feeding), total_(feeding.rowBytes * feeding.rows), out_(out), rowsMade_(rowsMade)
    {
    }

    bool takes();

private:
    // The one refill of the bit buffer: at least kRefilledBits bits in b,
    // read from the window (held, moved on when b reaches its end), with
    // zeros past the stream's end. False when the input gave out before
    // the stream's end, or bits past its end were used (it is cut short).
    [[gnu::always_inline]] bool refill(BitBuffer& b, Held& held)
    {
        if (b.at + 8 > held.end) [[unlikely]] {
            held = window_.reach(b.at, 8);
            if (b.at + 8 > held.end) {
                const size_t n = window_.size();
                if (window_.cut() || b.used() > 8 * n) return false;
                for (; b.count < kRefilledBits; b.count += 8, ++b.at)
                    b.buf |= uint64_t(b.at < n ? *held.byte(b.at) : 0) << b.count;
                return true;
            }
        }
        // Eight bytes at the bits' place, shifted up by the count (at most
        // kMostBufferedBits): the bytes beyond those counted are the next
        // bytes' own bits, so the next refill lays the same bits over them.
        uint64_t word;
        std::memcpy(&word, held.byte(b.at), 8);
        b.buf |= word << b.count;
        b.at += (63 - b.count) >> 3;
        b.count |= kRefilledBits;
        return true;
    }
    bool refill()
    {
        Held held = window_.held();
        return refill(bits_, held);
    }

    bool streamHead(unsigned s0, unsigned s1);
    bool stored();
    bool dynamicCodes();
    bool codes(const Entry* literals, const Entry* distances);
    void tell(size_t made);

    // The rows made are told after this many bytes at the least.
    static constexpr size_t kToldEvery = size_t(64) << 10;

    InputWindow window_;
    BitBuffer bits_;
    zlibcalls::LibraryCalls calls_;
    size_t total_;
    uint8_t* out_;
    const std::function<void(size_t)>& rowsMade_;
    size_t made_ = 0;         // bytes the stream has made
    size_t summed_ = 0;       // bytes summed for the check, from the first
    uint32_t adler_ = 1;
    std::unique_ptr<Tables> tables_;
};

bool Inflate::takes()
{
    const size_t n = window_.size();
    if (n < 6) return false;
    Held held = window_.reach(0, 2);
    if (held.end < 2 || !streamHead(*held.byte(0), *held.byte(1))) return false;
    bits_.restart(2);
    for (bool last = false; !last;) {
        if (!refill()) return false;
        last = bits_.take(1) != 0;
        const unsigned type = bits_.take(2);
        if (type == 0) {
            if (!stored()) return false;
        } else if (type == 1) {
            const Tables& fixed = fixedTables();
            if (!codes(fixed.literals.data(), fixed.distances.data())) return false;
        } else if (type == 2) {
            if (!dynamicCodes() || !codes(tables_->literals.data(), tables_->distances.data())) return false;
        } else {
            return false;
        }
    }
    bits_.toByte();
    // The check's four bytes end the stream, and hold the Adler-32 of what
    // it made.
    const size_t check = bits_.used() / 8;
    if (made_ != total_ || check > n || n - check != 4) return false;
    held = window_.reach(check, 4);
    if (held.end < n) return false;
    uint32_t stored = 0;
    for (size_t i = 0; i < 4; ++i) stored = stored << 8 | *held.byte(check + i);
    return stored == uint32_t(libdeflate_adler32(adler_, out_ + summed_, total_ - summed_));
}

// The stream's two head bytes: check bits, deflate, a window zlib has, no
// preset dictionary.
bool Inflate::streamHead(unsigned s0, unsigned s1)
{
    if ((s0 * 256u + s1) % 31 != 0 || (s0 & 15) != 8 || (s0 >> 4) > 7 || (s1 & 0x20) != 0) return false;
    calls_.setWindow(size_t(1) << ((s0 >> 4) + 8));
    return true;
}

// A stored block: its head after the byte's end, its bytes copied as the
// window holds them.
bool Inflate::stored()
{
    bits_.toByte();
    const size_t head = bits_.used() / 8, n = window_.size();
    if (head > n || n - head < 4) return false;
    bits_.restart(head);
    Held held = window_.reach(head, 4);
    if (held.end < head + 4) return false;
    const uint8_t* h = held.byte(head);
    const unsigned length = h[0] | unsigned(h[1]) << 8;
    if (length != (~(h[2] | unsigned(h[3]) << 8) & 0xFFFFu)) return false;
    const size_t data = head + 4;
    // The output's room, proven once for the block.
    if (length > n - data || length > total_ - made_) return false;
    calls_.crossStored(data, length, made_);
    bits_.restart(data);
    for (size_t left = length; left > 0;) {
        held = window_.reach(bits_.at, 1);
        if (bits_.at >= held.end) return false;
        const size_t take = std::min(left, held.end - bits_.at);
        std::memcpy(out_ + made_, held.byte(bits_.at), take);
        bits_.at += take;
        made_ += take;
        left -= take;
    }
    tell(made_);
    return true;
}

// A dynamic block's code lengths, read into tables_.
bool Inflate::dynamicCodes()
{
    if (!refill()) return false;
    const unsigned literals = bits_.take(5) + 257, distances = bits_.take(5) + 1, lengthCodes = bits_.take(4) + 4;
    if (literals > 286 || distances > 30) return false;
    uint8_t codeLengths[19] = {};
    for (unsigned i = 0; i < lengthCodes; ++i) {
        if (!refill()) return false;
        codeLengths[kCodeLengthOrder[i]] = uint8_t(bits_.take(3));
    }
    // A code length's own code is at most seven bits long (its length is
    // read in three), within the table's first level: no subtable.
    Entry lengthTable[tableRoom(kCodeLengthRoot, 19, kMostCodeLengthBits)];
    static_assert(std::size(lengthTable) == 1u << kCodeLengthRoot);
    if (!buildTable(Code::CodeLengths, codeLengths, 19, kCodeLengthRoot, lengthTable, std::size(lengthTable)))
        return false;
    uint8_t lengths[286 + 30];
    for (unsigned have = 0; have < literals + distances;) {
        if (!refill()) return false;
        const Entry e = lengthTable[bits_.buf & ((1u << kCodeLengthRoot) - 1)];
        bits_.drop(e.bits);
        if (e.value < 16) {
            lengths[have++] = uint8_t(e.value);
            continue;
        }
        uint8_t repeated = 0;
        unsigned times = 0;
        if (e.value == 16) {
            if (have == 0) return false;
            repeated = lengths[have - 1];
            times = 3 + bits_.take(2);
        } else if (e.value == 17) {
            times = 3 + bits_.take(3);
        } else {
            times = 11 + bits_.take(7);
        }
        if (have + times > literals + distances) return false;
        std::fill(lengths + have, lengths + have + times, repeated);
        have += times;
    }
    if (lengths[256] == 0) return false;
    if (!tables_) tables_ = std::make_unique<Tables>();
    return buildTable(Code::Literals, lengths, literals, kLiteralRoot, tables_->literals.data(),
                      tables_->literals.size()) &&
           buildTable(Code::Distances, lengths + literals, distances, kDistanceRoot, tables_->distances.data(),
                      tables_->distances.size());
}

// A block's codes to its end-of-block code, each literal and match
// written. The bit buffer, its window and the counts are kept in locals
// for the loop: the writes through out could alias members, which would
// then be read again after every byte.
bool Inflate::codes(const Entry* literals, const Entry* distances)
{
    BitBuffer b = bits_;
    Held held = window_.held();
    size_t made = made_;
    uint8_t* const out = out_;
    const size_t total = total_;
    size_t pieceEnd = calls_.pieceEnd();
    size_t nextTell = made + kToldEvery;
    const auto cross = [&](size_t bitsUsed, size_t before) {
        calls_.crossPieces(bitsUsed, before);
        pieceEnd = calls_.pieceEnd();
    };
    for (;;) {
        if (made >= nextTell) [[unlikely]] {
            nextTell = made + kToldEvery;
            tell(made);
        }
        if (!refill(b, held)) return false;
        // The output's room, proven once a turn: a turn makes at most
        // kTurnMost bytes, so while that much is left nothing below need
        // ask again; in the rows' last bytes each item is held to what is
        // left. zlib makes no more than its rows.
        const bool roomy = total - made >= kTurnMost;
        const auto fits = [&](size_t n) { return roomy || n <= total - made; };
        const Entry e = lookUp(literals, kLiteralRoot, b.buf);
        if (e.op < kBase) {
            // Up to three literal entries a turn, which a refill holds; an
            // item after them waits for the next turn's refill.
            Entry l = e;
            for (int more = 2;; --more) {
                b.drop(l.bits);
                const size_t n = 1 + size_t(l.op != 0);
                // Of two literals, a piece may end after the first (the
                // first of these crossings is the second's for one).
                if (b.at > pieceEnd) [[unlikely]] {
                    cross(b.used() - (l.bits - l.op), made);
                    cross(b.used(), made + n - 1);
                }
                if (!fits(n)) return false;
                out[made] = uint8_t(l.value);
                out[made + n - 1] = uint8_t(l.value >> 8);
                made += n;
                if (more == 0) break;
                l = lookUp(literals, kLiteralRoot, b.buf);
                if (l.op >= kBase) break;
            }
            continue;
        }
        b.drop(e.bits);
        if (e.op == kEndOfBlock) break;
        if (e.op & kInvalid) return false;
        const size_t length = e.value + b.take(e.op & 15);
        const Entry d = lookUp(distances, kDistanceRoot, b.buf);
        b.drop(d.bits);
        if (d.op & kInvalid) return false;
        const size_t distance = d.value + b.take(d.op & 15);
        if (b.at > pieceEnd) [[unlikely]]
            cross(b.used(), made);
        // What zlib finds lies in what was made (reaches says so where the
        // window alone does not).
        if ((distance > made || distance > calls_.window()) && !calls_.reaches(made, distance, length)) [[unlikely]]
            return false;
        if (!fits(length)) return false;
        copyMatch(out + made, distance, length);
        made += length;
    }
    bits_ = b;
    made_ = made;
    tell(made);
    return true;
}

// Tells the rows made whole that the stream reaches back to no more: once
// told, a row may be written over (its pixels placed in front of it), so
// the bytes a match may copy stay untold, and the rows told are summed for
// the check first.
void Inflate::tell(size_t made)
{
    const size_t rowBytes = calls_.rowBytes(), reach = calls_.window() + rowBytes;
    const size_t rows = made > reach ? (made - reach) / rowBytes : 0;
    const size_t bytes = rows * rowBytes;
    if (bytes <= summed_) return;
    adler_ = uint32_t(libdeflate_adler32(adler_, out_ + summed_, bytes - summed_));
    summed_ = bytes;
    rowsMade_(rows);
}

} // namespace

bool zlibInflate(ZlibInput& input, size_t n, const ZlibFeeding& feeding, uint8_t* out,
                 const std::function<void(size_t)>& rowsMade)
{
    return Inflate(input, n, feeding, out, rowsMade).takes();
}

} // namespace tq
