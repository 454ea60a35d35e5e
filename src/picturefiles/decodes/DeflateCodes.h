// The codes of a deflate stream as the inflate (ZlibInflate.cpp) looks
// them up: a first-level table per code indexed by the stream's next bits,
// and a subtable under an entry for the codes longer than the first
// level's bits. Built as zlib takes codes (buildTable).
//
// An entry of a literal/length or distance table, four bytes:
//
//   op              value                       bits
//   0               lit | lit << 8              the code's length         one literal
//   1 to 15         first | second << 8         both codes' lengths       two literals, op the first's length
//   kBase | extra   a length's or distance's    the code's length         a match's length or distance,
//                   base                                                  `extra` bits after the code
//   kEndOfBlock     0                           the code's length         the block's end
//   kInvalid        0                           the code's length, or 0   no symbol: the stream is refused
//   kSubtable       the subtable's offset       the subtable's index bits look again, in the subtable
//
// A code-length code's entries hold their symbol (0 to 18) with op 0.
// Two literals share an entry where both codes fit in the first level's
// bits together: a photograph's stream is mostly literals, and the inflate
// writes both at once. The static_asserts below hold every assumption this
// encoding makes.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace tq::deflatecodes {

inline constexpr int kMaxCodeBits = 15;

struct Entry {
    uint16_t value;
    uint8_t bits;
    uint8_t op;
};

inline constexpr uint8_t kLiteral = 0x00;
inline constexpr uint8_t kBase = 0x10;
inline constexpr uint8_t kEndOfBlock = 0x20;
inline constexpr uint8_t kInvalid = 0x40;
inline constexpr uint8_t kSubtable = 0x80;

inline constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
inline constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                             2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
inline constexpr uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,
                                               33,   49,   65,   97,   129,  193,   257,   385,   513,   769,
                                               1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385, 24577};
inline constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                               6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
inline constexpr unsigned kMostLengthExtra = *std::max_element(std::begin(kLengthExtra), std::end(kLengthExtra));
inline constexpr unsigned kMostDistanceExtra =
    *std::max_element(std::begin(kDistanceExtra), std::end(kDistanceExtra));

enum class Code { CodeLengths, Literals, Distances };

inline constexpr int kLiteralRoot = 11, kDistanceRoot = 8, kCodeLengthRoot = 7;
// A code length's own code length is read in three bits.
inline constexpr int kMostCodeLengthBits = 7;

// Room for a table of codes at most `longest` bits long: its first level,
// and a full subtable for every code longer than the first level's bits
// (a bound, not the need).
constexpr size_t tableRoom(int root, size_t symbols, int longest = kMaxCodeBits)
{
    return (size_t(1) << root) + (longest > root ? symbols * (size_t(1) << (longest - root)) : 0);
}

// A literal is told from the rest by op < kBase: a pair's op, its first
// code's length, stays below kBase.
static_assert(kLiteral == 0 && kMaxCodeBits < kBase);
// A base's extra bits lie in op's low four bits, below the next kind.
static_assert(kMostLengthExtra < kBase && kMostDistanceExtra < kBase);
static_assert((kBase | (kBase - 1)) < kEndOfBlock && kEndOfBlock < kInvalid && kInvalid < kSubtable);
// Each kind above the bases is a bit of its own, so that one test tells it.
static_assert((kEndOfBlock & kInvalid) == 0 && ((kEndOfBlock | kInvalid) & kSubtable) == 0);
// A subtable's offset fits in value, as the bases do (their tables are of
// its type), and a subtable's index bits, at most a code's length, in bits.
static_assert(tableRoom(kLiteralRoot, 288) <= 65536 && tableRoom(kDistanceRoot, 32) <= 65536);
static_assert(kMaxCodeBits <= UINT8_MAX);
static_assert(sizeof(Entry) == 4);
// buildTable keeps a first level's worth of scratch of the literals' size:
// no table's first level is larger.
static_assert(kDistanceRoot <= kLiteralRoot && kCodeLengthRoot <= kLiteralRoot && kLiteralRoot <= kMaxCodeBits);

struct Tables {
    std::array<Entry, tableRoom(kLiteralRoot, 288)> literals;
    std::array<Entry, tableRoom(kDistanceRoot, 32)> distances;
};

// Builds the table of the canonical code of these lengths into table (of
// room entries: tableRoom(root, symbols, longest) for codes at most
// `longest` bits long), as zlib's inflate takes codes: false for an
// over-subscribed code and for an incomplete one, but for a literal/length
// or distance code of a single length-1 code and a distance code of none
// (whose missing codes are refused when they come). zlib takes a
// code-length code of none too, but then reads every length as 0, and a
// block without an end-of-block code is refused. False too for a root past
// kLiteralRoot, and for subtables past the room (the table then holds
// nothing of use).
bool buildTable(Code code, const uint8_t* lengths, unsigned symbols, int root, Entry* table, size_t room);

// The fixed codes' tables, built once.
const Tables& fixedTables();

// The entry the buffer's next bits index, looked up again in its subtable
// when it points to one.
inline Entry lookUp(const Entry* table, int root, uint64_t buf)
{
    Entry e = table[buf & ((1u << root) - 1)];
    if (e.op & kSubtable) e = table[e.value + ((buf >> root) & ((1u << e.bits) - 1))];
    return e;
}

} // namespace tq::deflatecodes
