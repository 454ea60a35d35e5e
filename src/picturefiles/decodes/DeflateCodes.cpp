// The tables of a deflate stream's codes (DeflateCodes.h).
#include "picturefiles/decodes/DeflateCodes.h"

#include <algorithm>
#include <iterator>

namespace tq::deflatecodes {

namespace {

constexpr Entry kNoCode{0, 0, kInvalid};

// Code-length symbols stand for themselves. A literal byte is stored in both bytes of value, and
// length and distance symbols carry their base with kBase and their extra-bit count in op: literal
// symbol 257 gives kLengthBase[0].
Entry symbolEntry(Code code, unsigned symbol, uint8_t bits)
{
    switch (code) {
    case Code::CodeLengths:
        return {uint16_t(symbol), bits, kLiteral};
    case Code::Literals:
        if (symbol < 256) return {uint16_t(symbol | symbol << 8), bits, kLiteral};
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

// Deflate packs codes from the least significant bit, so tables are indexed by the reversed code:
// 0b110 in 3 bits gives 0b011.
unsigned reversed(unsigned code, int bits)
{
    unsigned r = 0;
    for (int i = 0; i < bits; ++i, code >>= 1) r = (r << 1) | (code & 1);
    return r;
}

// Makes an entry of the first level stand for two literals where the
// literal's code and the next one's fit in its bits together.
void pairLiteralEntries(Entry* table, int root)
{
    // The first level is copied first, so that each lookup of the second literal sees an unpaired
    // entry. i >> first.bits is the bits that follow the first code. In the paired entry the low
    // byte is the first literal and the high byte is the second, bits is their sum, and op holds
    // the first code's length.
    const unsigned rootSize = 1u << root;
    Entry single[1u << kLiteralRoot];
    std::copy(table, table + rootSize, single);
    for (unsigned i = 0; i < rootSize; ++i) {
        const Entry first = single[i];
        if (first.op != kLiteral) continue;
        const Entry second = single[i >> first.bits];
        if (second.op == kLiteral && first.bits + second.bits <= root)
            table[i] = {uint16_t((first.value & 0xFF) | (second.value & 0xFF) << 8), uint8_t(first.bits + second.bits),
                        first.bits};
    }
}

} // namespace

bool buildTable(Code code, const uint8_t* lengths, unsigned symbols, int root, Entry* table, size_t room)
{
    // The scratch below (under, and pairLiteralEntries' single) holds a
    // literal table's first level.
    if (root < 1 || root > kLiteralRoot || room < (size_t(1) << root)) return false;
    unsigned count[kMaxCodeBits + 1] = {};
    for (unsigned s = 0; s < symbols; ++s) ++count[lengths[s]];
    int left = 1, longest = 0;
    for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
        // left counts the codes still free at each length, and a negative value means too many
        // codes. Lengths {1,1,1} give left = 2 - 3 = -1 at length 1.
        left = 2 * left - int(count[bits]);
        if (left < 0) return false;
        if (count[bits] != 0) longest = bits;
    }
    // An empty code is accepted only for distances. An incomplete one is accepted only as a single
    // 1-bit code of literals or distances.
    if (longest == 0 ? code != Code::Distances : left > 0 && (code == Code::CodeLengths || longest != 1))
        return false;

    unsigned first[kMaxCodeBits + 2] = {};
    // first[bits] is the first canonical code of that length, counting the shorter codes before
    // it.
    for (int bits = 1; bits <= kMaxCodeBits; ++bits) first[bits + 1] = (first[bits] + count[bits]) << 1;
    const unsigned rootSize = 1u << root, rootMask = rootSize - 1;
    std::fill(table, table + rootSize, kNoCode);
    // The longest code under each first-level index sizes its subtable.
    uint8_t under[1u << kLiteralRoot] = {};
    unsigned next[kMaxCodeBits + 2];
    std::copy(std::begin(first), std::end(first), next);
    // The first pass finds, for each first-level index, the longest code beginning there, which
    // sizes that index's subtable.
    for (unsigned s = 0; s < symbols; ++s) {
        const int bits = lengths[s];
        const unsigned c = next[bits]++;
        if (bits > root) {
            uint8_t& most = under[reversed(c, bits) & rootMask];
            most = std::max(most, uint8_t(bits));
        }
    }
    size_t used = rootSize;
    // Subtables are laid out after the first level in index order, each entry keeping the
    // subtable's offset in value and its index bits in bits; the build fails when room runs out.
    for (unsigned i = 0; i < rootSize; ++i) {
        if (under[i] == 0) continue;
        const uint8_t subBits = uint8_t(under[i] - root);
        if (used + (size_t(1) << subBits) > room) return false;
        table[i] = {uint16_t(used), subBits, kSubtable};
        std::fill(table + used, table + used + (1u << subBits), kNoCode);
        used += 1u << subBits;
    }
    std::copy(std::begin(first), std::end(first), next);
    for (unsigned s = 0; s < symbols; ++s) {
        const int bits = lengths[s];
        if (bits == 0) continue;
        const unsigned r = reversed(next[bits]++, bits);
        const Entry e = symbolEntry(code, s, uint8_t(bits));
        if (bits <= root) {
            // A short code fills every first-level slot whose low bits match it: with root 9, a
            // 7-bit code fills 4 slots.
            for (unsigned i = r; i < rootSize; i += 1u << bits) table[i] = e;
        } else {
            const Entry sub = table[r & rootMask];
            // The code's low root bits pick the subtable and its remaining bits index it, repeated
            // every 1 << (bits - root) slots.
            for (unsigned i = r >> root; i < (1u << sub.bits); i += 1u << (bits - root)) table[sub.value + i] = e;
        }
    }
    if (code == Code::Literals) pairLiteralEntries(table, root);
    return true;
}

const Tables& fixedTables()
{
    // The fixed code's lengths (8, 9, 7 and 8 bits over the 288 literal symbols, 5 bits for the 32
    // distances) are built into tables once, on the first call.
    static const Tables fixed = [] {
        Tables t{};
        uint8_t lengths[288 + 32];
        std::fill(lengths, lengths + 144, 8);
        std::fill(lengths + 144, lengths + 256, 9);
        std::fill(lengths + 256, lengths + 280, 7);
        std::fill(lengths + 280, lengths + 288, 8);
        std::fill(lengths + 288, lengths + 320, 5);
        buildTable(Code::Literals, lengths, 288, kLiteralRoot, t.literals.data(), t.literals.size());
        buildTable(Code::Distances, lengths + 288, 32, kDistanceRoot, t.distances.data(), t.distances.size());
        return t;
    }();
    return fixed;
}

} // namespace tq::deflatecodes
