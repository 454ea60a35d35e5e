// The deflate maker of FuzzMakers.h, the zlib-inflate target's inputs and
// the PNG files made with it. An encoder written apart from the inflate it
// feeds: its tables are the format's, not the program's.
#include "FuzzMakers.h"

#include "FuzzRules.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <queue>

#include <zlib.h>

namespace tq::fuzzing {

namespace {

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                        33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
constexpr size_t kFarthest = 32768;

// A literal (length 0) or a match.
struct Item {
    uint16_t length = 0, distance = 0;
    uint8_t literal = 0;
};

// The one thing now and then made as no encoder would; the parsers are
// held to zlib's answer either way.
enum class Defect {
    None,
    WrongSum,
    ByteAfter,
    CutShort,
    StoredLength,
    UnusedSymbol,      // a fixed block's 286 or 287, or distance 30 or 31
    OverSubscribed,    // a dynamic block's literal code
    Incomplete,        // a dynamic block's literal code, one of its codes longer than it may be
    ReservedBlock,
    Dictionary,
    WideWindow,        // a window past 32 KiB in the header
    DryInStored,       // the input runs dry inside a stored block's head
    TooFar,            // a distance past what was made
};

Defect drawnDefect(Choices& c)
{
    if (!c.oneIn(6)) return Defect::None;
    static constexpr Defect kDefects[] = {Defect::WrongSum,      Defect::ByteAfter,      Defect::CutShort,
                                          Defect::StoredLength,  Defect::UnusedSymbol,   Defect::OverSubscribed,
                                          Defect::Incomplete,    Defect::ReservedBlock,  Defect::Dictionary,
                                          Defect::WideWindow,    Defect::DryInStored,    Defect::TooFar};
    return c.pick(std::span<const Defect>(kDefects));
}

class BitWriter {
public:
    void put(uint32_t value, int bits)
    {
        for (int i = 0; i < bits; ++i) {
            if (used_ == 0) bytes_.push_back(0);
            bytes_.back() = uint8_t(bytes_.back() | ((value >> i) & 1) << used_);
            used_ = (used_ + 1) & 7;
        }
    }
    // A code of the canonical codes, its first bit the code's highest.
    void putCode(uint32_t code, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) put((code >> i) & 1, 1);
    }
    void toByte() { used_ = 0; }
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    int used_ = 0;
};

// The canonical codes of these lengths.
std::vector<uint32_t> canonical(const std::vector<uint8_t>& lengths)
{
    uint32_t count[16] = {}, next[16] = {};
    for (const uint8_t l : lengths) ++count[l];
    count[0] = 0;
    for (int bits = 1, code = 0; bits < 16; ++bits) {
        code = (code + int(count[bits - 1])) << 1;
        next[bits] = uint32_t(code);
    }
    std::vector<uint32_t> codes(lengths.size());
    for (size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s] != 0) codes[s] = next[lengths[s]]++;
    return codes;
}

// Huffman's lengths for these counts, no longer than limit: the counts
// halved until the tree fits (they end equal, and a balanced tree of 288
// symbols is 9 deep).
std::vector<uint8_t> countedLengths(const std::vector<uint32_t>& counts, int limit)
{
    std::vector<uint8_t> lengths(counts.size(), 0);
    std::vector<size_t> used;
    for (size_t s = 0; s < counts.size(); ++s)
        if (counts[s] != 0) used.push_back(s);
    if (used.empty()) return lengths;
    if (used.size() == 1) {
        lengths[used[0]] = 1;
        return lengths;
    }
    std::vector<uint64_t> weight(counts.begin(), counts.end());
    for (;;) {
        using Node = std::pair<uint64_t, size_t>;
        std::priority_queue<Node, std::vector<Node>, std::greater<Node>> queue;
        std::vector<size_t> parent(2 * used.size(), 0);
        for (size_t i = 0; i < used.size(); ++i) queue.push({weight[used[i]], i});
        size_t nodes = used.size();
        while (queue.size() > 1) {
            const Node a = queue.top();
            queue.pop();
            const Node b = queue.top();
            queue.pop();
            parent[a.second] = parent[b.second] = nodes;
            queue.push({a.first + b.first, nodes++});
        }
        const size_t root = nodes - 1;
        int deepest = 0;
        for (size_t i = 0; i < used.size(); ++i) {
            int depth = 0;
            for (size_t n = i; n != root; n = parent[n]) ++depth;
            lengths[used[i]] = uint8_t(depth);
            deepest = std::max(deepest, depth);
        }
        if (deepest <= limit) return lengths;
        for (const size_t s : used) weight[s] = (weight[s] + 1) / 2;
    }
}

// The lengths of a complete code of `count` symbols no longer than limit,
// its tree grown a leaf at a time: shape 0 splits any leaf, 1 one of the
// deepest (so that most codes end up limit or limit - 1 long), 2 one of
// the shallowest. One symbol alone gets one bit (a code zlib takes
// incomplete).
std::vector<uint8_t> drawnLengths(Choices& c, size_t count, int limit, int shape)
{
    if (count <= 1) return std::vector<uint8_t>(count, 1);
    std::vector<uint8_t> leaves = {1, 1};
    while (leaves.size() < count) {
        std::vector<size_t> can;
        int best = shape == 1 ? -1 : 99;
        for (size_t i = 0; i < leaves.size(); ++i) {
            if (leaves[i] >= limit) continue;
            if (shape == 0) {
                can.push_back(i);
            } else if (shape == 1 ? leaves[i] > best : leaves[i] < best) {
                best = leaves[i];
                can.assign(1, i);
            } else if (leaves[i] == best) {
                can.push_back(i);
            }
        }
        if (can.empty()) break;   // no room left under the limit
        const size_t i = can[c.below(can.size())];
        ++leaves[i];
        leaves.push_back(leaves[i]);
    }
    for (size_t i = leaves.size(); i > 1; --i) std::swap(leaves[i - 1], leaves[c.below(i)]);
    return leaves;
}

// The lengths of one of the block's codes: from the symbols' counts, or
// drawn for the symbols used and a few more.
std::vector<uint8_t> codeLengths(Choices& c, const std::vector<uint32_t>& counts, int most)
{
    size_t used = 0;
    for (const uint32_t n : counts) used += n != 0;
    int least = 1;
    while ((size_t(1) << least) < used) ++least;
    const int limit = std::max(least, int(c.oneIn(3) ? c.between(1, uint32_t(most)) : uint32_t(most)));
    if (c.oneIn(2)) return countedLengths(counts, limit);
    std::vector<size_t> symbols;
    for (size_t s = 0; s < counts.size(); ++s)
        if (counts[s] != 0 || c.oneIn(12)) symbols.push_back(s);
    std::vector<uint8_t> lengths(counts.size(), 0);
    if (symbols.size() > (size_t(1) << limit)) return countedLengths(counts, limit);
    const std::vector<uint8_t> drawn = drawnLengths(c, symbols.size(), limit, int(c.below(3)));
    if (drawn.size() < symbols.size()) return countedLengths(counts, limit);
    for (size_t i = 0; i < symbols.size(); ++i) lengths[symbols[i]] = drawn[i];
    return lengths;
}

int lengthSymbol(int length)
{
    int i = 28;
    while (kLengthBase[i] > length) --i;
    return i;
}

int distanceSymbol(int distance)
{
    int i = 29;
    while (kDistanceBase[i] > distance) --i;
    return i;
}

struct Codes {
    std::vector<uint8_t> literalLengths, distanceLengths;
    std::vector<uint32_t> literals, distances;
};

// The items, then the end of the block, in these codes.
void putItems(BitWriter& w, Choices& c, std::span<const Item> items, const Codes& codes)
{
    for (const Item& item : items) {
        if (item.length == 0) {
            w.putCode(codes.literals[item.literal], codes.literalLengths[item.literal]);
            continue;
        }
        // 258 may also be written as 284 and 31 extra: zlib takes it so.
        int ls = lengthSymbol(item.length), extra = item.length - kLengthBase[ls];
        if (item.length == 258 && codes.literalLengths[257 + 27] != 0 && c.oneIn(3)) {
            ls = 27;
            extra = 31;
        }
        w.putCode(codes.literals[size_t(257 + ls)], codes.literalLengths[size_t(257 + ls)]);
        w.put(uint32_t(extra), kLengthExtra[ls]);
        const int ds = distanceSymbol(item.distance);
        w.putCode(codes.distances[size_t(ds)], codes.distanceLengths[size_t(ds)]);
        w.put(uint32_t(item.distance - kDistanceBase[ds]), kDistanceExtra[ds]);
    }
    w.putCode(codes.literals[256], codes.literalLengths[256]);
}

void fixedBlock(BitWriter& w, Choices& c, std::span<const Item> items, bool last, Defect defect)
{
    w.put(last ? 1 : 0, 1);
    w.put(1, 2);
    Codes codes;
    codes.literalLengths.assign(288, 8);
    std::fill(codes.literalLengths.begin() + 144, codes.literalLengths.begin() + 256, 9);
    std::fill(codes.literalLengths.begin() + 256, codes.literalLengths.begin() + 280, 7);
    codes.distanceLengths.assign(32, 5);
    codes.literals = canonical(codes.literalLengths);
    codes.distances = canonical(codes.distanceLengths);
    if (defect == Defect::UnusedSymbol) {
        const int s = int(c.between(286, 287));
        w.putCode(codes.literals[size_t(s)], 8);
    }
    putItems(w, c, items, codes);
}

// A dynamic block: its counts, its code lengths in the code lengths' own
// code (their repeats drawn), then the items.
void dynamicBlock(BitWriter& w, Choices& c, std::span<const Item> items, bool last, Defect defect)
{
    std::vector<uint32_t> literalCounts(286, 0), distanceCounts(30, 0);
    for (const Item& item : items) {
        if (item.length == 0) {
            ++literalCounts[item.literal];
        } else {
            ++literalCounts[size_t(257 + lengthSymbol(item.length))];
            ++distanceCounts[size_t(distanceSymbol(item.distance))];
        }
    }
    ++literalCounts[256];
    Codes codes;
    codes.literalLengths = codeLengths(c, literalCounts, 15);
    if (defect == Defect::OverSubscribed) codes.literalLengths[c.below(286)] = 1;
    if (defect == Defect::Incomplete) {
        // One code a bit longer: the codes still tell every symbol apart,
        // but leave a code unused, which zlib refuses.
        for (uint8_t& l : codes.literalLengths)
            if (l != 0 && l < 15) {
                ++l;
                break;
            }
    }
    const bool matches = std::any_of(distanceCounts.begin(), distanceCounts.end(), [](uint32_t n) { return n != 0; });
    if (!matches && c.oneIn(2)) {
        // No distance code at all, or a single one of one bit.
        codes.distanceLengths.assign(30, 0);
        if (c.oneIn(2)) codes.distanceLengths[c.below(30)] = 1;
    } else {
        codes.distanceLengths = codeLengths(c, distanceCounts, 15);
    }
    codes.literals = canonical(codes.literalLengths);
    codes.distances = canonical(codes.distanceLengths);

    size_t literals = 257, distances = 1;
    for (size_t s = 0; s < 286; ++s)
        if (codes.literalLengths[s] != 0) literals = std::max(literals, s + 1);
    for (size_t s = 0; s < 30; ++s)
        if (codes.distanceLengths[s] != 0) distances = std::max(distances, s + 1);
    if (c.oneIn(4)) literals = c.between(uint32_t(literals), 286);
    if (c.oneIn(4)) distances = c.between(uint32_t(distances), 30);
    std::vector<uint8_t> all(codes.literalLengths.begin(), codes.literalLengths.begin() + std::ptrdiff_t(literals));
    all.insert(all.end(), codes.distanceLengths.begin(), codes.distanceLengths.begin() + std::ptrdiff_t(distances));

    // The lengths as the code lengths' symbols: 16 repeats the last 3 to 6
    // times (across the two codes too), 17 and 18 give 3 to 10 and 11 to
    // 138 zeros.
    struct Token {
        uint8_t symbol, extra;
    };
    std::vector<Token> tokens;
    const bool repeats = !c.oneIn(5);
    for (size_t i = 0; i < all.size();) {
        size_t run = 1;
        while (i + run < all.size() && all[i + run] == all[i]) ++run;
        if (repeats && c.oneIn(4)) run = c.between(1, uint32_t(run));
        const uint8_t v = all[i];
        size_t left = run;
        if (repeats && v != 0 && run >= 4) {
            tokens.push_back({v, 0});
            for (left = run - 1; left >= 3;) {
                const size_t n = std::min<size_t>(left, 6);
                tokens.push_back({16, uint8_t(n - 3)});
                left -= n;
            }
        } else if (repeats && v == 0) {
            while (left >= 3) {
                const size_t n = std::min<size_t>(left, left >= 11 ? 138 : 10);
                tokens.push_back(n >= 11 ? Token{18, uint8_t(n - 11)} : Token{17, uint8_t(n - 3)});
                left -= n;
            }
        }
        for (; left > 0; --left) tokens.push_back({v, 0});
        i += run;
    }
    std::vector<uint32_t> tokenCounts(19, 0);
    for (const Token& t : tokens) ++tokenCounts[t.symbol];
    std::vector<uint8_t> tokenLengths = codeLengths(c, tokenCounts, 7);
    // The code lengths' code must be complete: one symbol gets a second.
    if (std::count_if(tokenLengths.begin(), tokenLengths.end(), [](uint8_t l) { return l != 0; }) == 1)
        for (uint8_t& l : tokenLengths)
            if (l == 0) {
                l = 1;
                break;
            }
    const std::vector<uint32_t> tokenCodes = canonical(tokenLengths);
    size_t lengthCodes = 4;
    for (size_t i = 0; i < 19; ++i)
        if (tokenLengths[kCodeLengthOrder[i]] != 0) lengthCodes = std::max(lengthCodes, i + 1);
    if (c.oneIn(4)) lengthCodes = c.between(uint32_t(lengthCodes), 19);

    w.put(last ? 1 : 0, 1);
    w.put(2, 2);
    w.put(uint32_t(literals - 257), 5);
    w.put(uint32_t(distances - 1), 5);
    w.put(uint32_t(lengthCodes - 4), 4);
    for (size_t i = 0; i < lengthCodes; ++i) w.put(tokenLengths[kCodeLengthOrder[i]], 3);
    for (const Token& t : tokens) {
        w.putCode(tokenCodes[t.symbol], tokenLengths[t.symbol]);
        if (t.symbol == 16) w.put(t.extra, 2);
        if (t.symbol == 17) w.put(t.extra, 3);
        if (t.symbol == 18) w.put(t.extra, 7);
    }
    putItems(w, c, items, codes);
}

// Stored blocks of the bytes made from `from` to `to` (each at most 65535),
// the last of them the stream's last block when last.
void storedBlocks(BitWriter& w, std::span<const uint8_t> made, size_t from, size_t to, bool last, Defect defect,
                  std::vector<size_t>* heads = nullptr)
{
    do {
        const size_t n = std::min<size_t>(to - from, 65535);
        w.put(last && from + n == to ? 1 : 0, 1);
        w.put(0, 2);
        w.toByte();
        std::vector<uint8_t>& bytes = w.bytes();
        if (heads) heads->push_back(bytes.size());
        const uint16_t complement = uint16_t(~n ^ (defect == Defect::StoredLength ? 1 : 0));
        bytes.insert(bytes.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(complement), uint8_t(complement >> 8)});
        bytes.insert(bytes.end(), made.begin() + std::ptrdiff_t(from), made.begin() + std::ptrdiff_t(from + n));
        from += n;
    } while (from < to);
}

// The zlib stream of these items, which make `made`: its header naming a
// window of 256 << windowCode bytes, its blocks drawn, its Adler-32.
std::vector<uint8_t> streamOf(Choices& c, std::span<const Item> items, std::span<const uint8_t> made, int windowCode,
                              Defect defect, std::vector<size_t>* storedHeads = nullptr)
{
    BitWriter w;
    const unsigned cmf = unsigned(defect == Defect::WideWindow ? int(c.between(8, 15)) : windowCode) << 4 | 8;
    unsigned flg = c.below(4) << 6 | (defect == Defect::Dictionary ? 0x20 : 0);
    flg += (31 - (cmf * 256 + flg) % 31) % 31;
    w.put(cmf, 8);
    w.put(flg, 8);
    if (defect == Defect::Dictionary)
        for (int i = 0; i < 4; ++i) w.put(c.byte(), 8);

    // The items cut into blocks, an empty block now and then.
    std::vector<size_t> cuts = {0, items.size()};
    if (c.oneIn(3))
        for (uint32_t k = c.between(1, 8); k > 0; --k) cuts.push_back(c.below(items.size() + 1));
    std::sort(cuts.begin(), cuts.end());
    const uint32_t storedShare = c.pick(std::span<const uint32_t>({0u, 10u, 30u, 100u}));
    const uint32_t fixedShare = c.pick(std::span<const uint32_t>({0u, 20u, 50u, 100u}));
    size_t at = 0;   // bytes made before the block
    for (size_t b = 0; b + 1 < cuts.size(); ++b) {
        const std::span<const Item> block = items.subspan(cuts[b], cuts[b + 1] - cuts[b]);
        size_t bytes = 0;
        for (const Item& item : block) bytes += item.length == 0 ? 1 : item.length;
        const bool last = b + 2 == cuts.size();
        if (c.oneIn(12)) {
            // An empty block first: stored, or fixed codes of the end alone.
            if (c.oneIn(2)) {
                storedBlocks(w, made, at, at, false, Defect::None);
            } else {
                fixedBlock(w, c, {}, false, Defect::None);
            }
        }
        if (defect == Defect::ReservedBlock && c.oneIn(2)) {
            w.put(0, 1);
            w.put(3, 2);
        }
        // A match too far is kept as a match, not stored as the bytes made.
        const uint32_t kind = c.below(100);
        if ((kind < storedShare || defect == Defect::DryInStored) && defect != Defect::TooFar)
            storedBlocks(w, made, at, at + bytes, last, defect, storedHeads);
        else if (kind < storedShare + fixedShare)
            fixedBlock(w, c, block, last, defect);
        else
            dynamicBlock(w, c, block, last, defect);
        at += bytes;
    }
    w.toByte();
    std::vector<uint8_t> stream = std::move(w.bytes());
    uint32_t adler = uint32_t(adler32(1, made.data(), uInt(made.size())));
    if (defect == Defect::WrongSum) adler ^= 1u << c.below(32);
    stream.insert(stream.end(), {uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8), uint8_t(adler)});
    if (defect == Defect::ByteAfter) stream.push_back(c.byte());
    if (defect == Defect::CutShort) stream.resize(stream.size() - std::min<size_t>(stream.size(), c.between(1, 6)));
    return stream;
}

// Items that make `total` bytes on their own: literals of an alphabet
// drawn, matches of lengths and distances at the edges that matter: the
// shortest and longest, ones that overlap their own bytes (the copy's
// short paths), the whole window, what the library's call at the row's
// start may reach back to (the window past the rows before, and the row
// so far), and one past each.
std::vector<Item> drawnItems(Choices& c, size_t total, size_t rowBytes, size_t window, std::vector<uint8_t>& made,
                             Defect defect)
{
    std::vector<uint8_t> alphabet(c.pick(std::span<const uint32_t>({1u, 2u, 4u, 8u, 40u, 256u})));
    for (uint8_t& a : alphabet) a = c.byte();
    const uint32_t matchShare = c.pick(std::span<const uint32_t>({0u, 10u, 50u, 90u, 99u}));
    std::vector<Item> items;
    while (made.size() < total) {
        const size_t at = made.size(), left = total - at;
        if (at == 0 || left < 3 || c.below(100) >= matchShare) {
            const uint8_t v = alphabet[c.below(alphabet.size())];
            made.push_back(v);
            items.push_back({0, 0, v});
            continue;
        }
        static constexpr uint32_t kLengths[] = {3, 4, 8, 9, 16, 17, 258, 0, 1};
        uint32_t length = c.pick(std::span<const uint32_t>(kLengths));
        if (length == 0) length = c.between(3, 258);
        if (length == 1) length = uint32_t(std::min<size_t>(left, 258));
        length = uint32_t(std::clamp<size_t>(length, 3, std::min<size_t>(left, 258)));
        const size_t farthest = std::min(at, kFarthest), rowStart = at - at % rowBytes;
        const size_t edge = at - rowStart + std::min(rowStart, window);
        const size_t distances[] = {c.between(1, 7),          c.between(8, 40), c.between(1, uint32_t(farthest)),
                                    farthest,                 window,          window + 1,
                                    edge,                     edge + 1,        at - rowStart,
                                    at - rowStart + 1,        rowBytes,        c.between(1, 3)};
        size_t distance = std::clamp<size_t>(distances[c.below(std::size(distances))], 1, farthest);
        if (defect == Defect::TooFar && c.oneIn(40) && at < kFarthest) distance = at + 1;
        items.push_back({uint16_t(length), uint16_t(distance), 0});
        for (size_t i = 0; i < length; ++i) made.push_back(distance > at ? 0 : made[at - distance + i]);
    }
    return items;
}

// Items for raw as an encoder finds them: matches up to window back by a
// hash of three bytes, the longest, the farthest or any of those found
// taken, or literals alone.
std::vector<Item> foundItems(Choices& c, std::span<const uint8_t> raw, size_t window)
{
    std::vector<Item> items;
    const uint32_t way = c.below(4);
    const uint32_t chain = c.between(1, 64);
    const size_t reach = std::min(window, kFarthest);
    std::vector<int32_t> head(1u << 14, -1), previous(raw.size(), -1);
    const auto hash = [&](size_t i) { return (uint32_t(raw[i]) << 6 ^ uint32_t(raw[i + 1]) << 3 ^ raw[i + 2]) & 0x3FFF; };
    const auto insert = [&](size_t i) {
        if (i + 3 > raw.size()) return;
        const uint32_t h = hash(i);
        previous[i] = head[h];
        head[h] = int32_t(i);
    };
    for (size_t i = 0; i < raw.size();) {
        size_t length = 0, distance = 0;
        if (way != 3 && i + 3 <= raw.size()) {
            std::vector<std::pair<size_t, size_t>> found;   // length, distance
            uint32_t steps = 0;
            for (int32_t p = head[hash(i)]; p >= 0 && steps < chain && i - size_t(p) <= reach;
                 p = previous[size_t(p)], ++steps) {
                size_t n = 0;
                while (n < 258 && i + n < raw.size() && raw[size_t(p) + n] == raw[i + n]) ++n;
                if (n >= 3) found.push_back({n, i - size_t(p)});
            }
            if (!found.empty()) {
                const auto longest = *std::max_element(found.begin(), found.end());
                const auto farthest = *std::max_element(found.begin(), found.end(),
                                                        [](auto a, auto b) { return a.second < b.second; });
                const auto taken = way == 0 ? longest : way == 1 ? farthest : found[c.below(found.size())];
                length = taken.first;
                distance = taken.second;
                if (c.oneIn(8)) length = c.between(3, uint32_t(length));
            }
        }
        if (length == 0) {
            items.push_back({0, 0, raw[i]});
            insert(i++);
            continue;
        }
        items.push_back({uint16_t(length), uint16_t(distance), 0});
        for (size_t k = 0; k < length; ++k) insert(i++);
    }
    return items;
}

// raw as zlib's own encoder makes it, at a level, window, memory and
// strategy drawn.
std::vector<uint8_t> zlibDeflated(Choices& c, std::span<const uint8_t> raw)
{
    static constexpr int kStrategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    z_stream z{};
    if (deflateInit2(&z, int(c.below(10)), Z_DEFLATED, int(c.between(9, 15)), int(c.between(1, 9)),
                     c.pick(std::span<const int>(kStrategies))) != Z_OK)
        return {};
    std::vector<uint8_t> out(deflateBound(&z, uLong(raw.size())));
    z.next_in = const_cast<Bytef*>(raw.data());   // zlib only reads it
    z.avail_in = uInt(raw.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

void putBE32(std::vector<uint8_t>& b, uint32_t v)
{
    b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

void addChunk(std::vector<uint8_t>& png, const char* type, std::span<const uint8_t> data, bool wrongSum = false)
{
    putBE32(png, uint32_t(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    uint32_t crc = uint32_t(crc32(0, png.data() + start, uInt(png.size() - start)));
    if (wrongSum) crc ^= 1;
    putBE32(png, crc);
}

} // namespace

std::vector<uint8_t> deflated(Choices& c, std::span<const uint8_t> raw, int windowCode)
{
    const std::vector<Item> items = foundItems(c, raw, size_t(256) << windowCode);
    return streamOf(c, items, raw, windowCode, Defect::None);
}

std::vector<uint8_t> madeInflateCase(Choices& c, size_t most)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const size_t rows = c.between(1, 16);
        size_t total = c.sized(uint32_t(kMostInflated >> (2 * attempt)));
        const size_t rowBytes = std::max<size_t>(1, total / rows);
        total = rows * rowBytes;
        if (c.oneIn(20)) total += c.between(1, uint32_t(rows));   // not a whole number of rows
        const int windowCode = c.oneIn(2) ? 7 : int(c.below(8));
        const Defect defect = drawnDefect(c);
        std::vector<uint8_t> made;
        const std::vector<Item> items =
            drawnItems(c, total, rowBytes, size_t(256) << windowCode, made, defect);
        std::vector<size_t> storedHeads;
        const std::vector<uint8_t> stream = streamOf(c, items, made, windowCode, defect, &storedHeads);
        // The head: the rows, the chunks' lengths (each the square of its
        // byte, cut where the library's pieces of 8192 bytes end too), and
        // an input that runs dry now and then.
        const size_t k = c.oneIn(3) ? 0 : c.between(1, 7);
        std::vector<uint8_t> b = {uint8_t((rows - 1) | c.below(16) << 4), uint8_t(k | c.below(32) << 3)};
        for (size_t i = 0; i < k; ++i) {
            static constexpr uint8_t kSides[] = {0, 1, 2, 3, 16, 90, 91, 255};
            b.push_back(c.oneIn(2) ? c.pick(std::span<const uint8_t>(kSides)) : c.byte());
        }
        uint8_t dry = c.oneIn(12) ? uint8_t(c.between(1, 255)) : 0;
        if (defect == Defect::DryInStored && !storedHeads.empty() && stream.size() < 512) {
            // Dry two bytes into a stored block's length and its complement.
            const size_t at = storedHeads[c.below(storedHeads.size())] + 2;
            dry = uint8_t(std::min<size_t>(255, (at * 256 + stream.size() - 1) / stream.size()));
        }
        b.push_back(dry);
        b.insert(b.end(), stream.begin(), stream.end());
        if (b.size() <= most) return b;
    }
    return {};
}

namespace {

// A PNG of one of these kinds of picture.
struct PngKind {
    uint8_t colour, samples;
    std::array<uint8_t, 5> depths;   // drawn among, 0 none
};

std::vector<uint8_t> madePngOf(Choices& c, size_t most, std::span<const PngKind> kinds)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const PngKind& kind = c.pick(kinds);
        uint8_t depth = 0;
        while (depth == 0) depth = kind.depths[c.below(5)];
        // Mostly small; now and then large enough for the rows told every
        // 64 KiB and the second thread's batches.
        const bool large = attempt == 0 && depth == 8 && c.oneIn(8);
        const uint32_t w = large ? c.between(100, 700) : c.between(1, c.sized(64) + 1);
        const uint32_t h = large ? c.between(64, 300) : c.between(1, c.sized(64) + 1);
        const bool interlaced = c.oneIn(5);
        const size_t bits = size_t(kind.samples) * depth;
        const auto rowBytes = [&](uint32_t pw) { return (size_t(pw) * bits + 7) / 8; };
        // The stored rows of each pass: a filter type, then bytes of a
        // pattern drawn (a palette's indices unfiltered, all in range).
        const uint32_t pattern = large ? c.between(1, 4) : c.below(5);
        const uint32_t filters = c.below(4);
        std::vector<uint8_t> raw;
        static constexpr int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (int p = 0; p < (interlaced ? 7 : 1); ++p) {
            const int* pass = interlaced ? kPasses[p] : kPasses[6];
            const uint32_t pw = interlaced ? (w > uint32_t(pass[0]) ? (w - uint32_t(pass[0]) + uint32_t(pass[2]) - 1) / uint32_t(pass[2]) : 0) : w;
            const uint32_t ph = interlaced ? (h > uint32_t(pass[1]) ? (h - uint32_t(pass[1]) + uint32_t(pass[3]) - 1) / uint32_t(pass[3]) : 0) : h;
            if (pw == 0 || ph == 0) continue;
            const size_t n = rowBytes(pw);
            for (uint32_t y = 0; y < ph; ++y) {
                uint8_t filter = uint8_t(filters == 0 ? 0 : filters == 1 ? c.below(5) : filters == 2 ? y % 5 : 4);
                if (kind.colour == 3) filter = 0;
                if (c.oneIn(2000)) filter = uint8_t(c.between(5, 255));
                raw.push_back(filter);
                for (size_t x = 0; x < n; ++x) {
                    uint8_t v = 0;
                    switch (pattern) {
                    case 0: v = c.byte(); break;
                    case 1: v = uint8_t(x * 3 + y * 7); break;
                    case 2: v = uint8_t(pattern * 40); break;
                    case 3: v = y > 0 && raw.size() > n + 1 ? raw[raw.size() - n - 1] : c.byte(); break;
                    default: v = uint8_t(c.below(4) * 60); break;
                    }
                    raw.push_back(v);
                }
            }
        }
        const size_t entries = size_t(1) << std::min<int>(depth, 8);
        std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        std::vector<uint8_t> ihdr;
        putBE32(ihdr, w);
        putBE32(ihdr, h);
        ihdr.insert(ihdr.end(), {depth, kind.colour, 0, 0, uint8_t(interlaced ? 1 : 0)});
        addChunk(png, "IHDR", ihdr);
        if (c.oneIn(6)) {
            std::vector<uint8_t> gamma;
            putBE32(gamma, c.oneIn(2) ? 45455 : c.between(1, 200000));
            addChunk(png, "gAMA", gamma);
        }
        if (c.oneIn(10)) addChunk(png, "tEXt", std::vector<uint8_t>({'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'x'}));
        size_t paletteEntries = 0;
        if (kind.colour == 3 || ((kind.colour == 2 || kind.colour == 6) && c.oneIn(8))) {
            paletteEntries = kind.colour == 3 && !c.oneIn(6) ? entries : c.between(1, 256);
            std::vector<uint8_t> palette(3 * paletteEntries);
            for (uint8_t& v : palette) v = c.byte();
            addChunk(png, "PLTE", palette);
        }
        if (kind.colour != 4 && kind.colour != 6 && c.oneIn(5)) {
            std::vector<uint8_t> trns(kind.colour == 0 ? 2 : kind.colour == 2 ? 6 : c.between(1, uint32_t(std::max<size_t>(1, paletteEntries))));
            for (uint8_t& v : trns) v = kind.colour == 3 ? c.byte() : uint8_t(c.below(2));
            addChunk(png, "tRNS", trns);
        }
        const int windowCode = c.oneIn(2) ? 7 : int(c.below(8));
        const std::vector<uint8_t> stream = c.oneIn(2) ? deflated(c, raw, windowCode) : zlibDeflated(c, raw);
        // The stream in IDAT chunks: one, or lengths drawn around the
        // library's pieces of 8192 bytes, empty ones among them.
        const bool wrongSum = c.oneIn(40);
        if (c.oneIn(3)) {
            addChunk(png, "IDAT", stream, wrongSum);
        } else {
            for (size_t at = 0; at < stream.size() || c.oneIn(8);) {
                static constexpr uint32_t kLengths[] = {0, 1, 2, 7, 8191, 8192, 8193, 20000};
                uint32_t n = c.oneIn(2) ? c.pick(std::span<const uint32_t>(kLengths)) : c.sized(4096);
                n = uint32_t(std::min<size_t>(n, stream.size() - at));
                addChunk(png, "IDAT", std::span<const uint8_t>(stream).subspan(at, n), wrongSum && c.oneIn(2));
                at += n;
                if (png.size() > most) break;
            }
        }
        if (c.oneIn(10)) addChunk(png, "tIME", std::vector<uint8_t>(7, 1));
        addChunk(png, "IEND", {});
        if (png.size() <= most) return png;
    }
    return {};
}

} // namespace

std::vector<uint8_t> madePng(Choices& c, size_t most)
{
    static constexpr PngKind kKinds[] = {{2, 3, {8, 8, 8, 16, 0}}, {6, 4, {8, 8, 8, 16, 0}}, {0, 1, {1, 2, 4, 8, 16}},
                                         {3, 1, {1, 2, 4, 8, 8}},  {4, 2, {8, 8, 16, 0, 0}}};
    return madePngOf(c, most, kKinds);
}

std::vector<uint8_t> madeRgbPng(Choices& c, size_t most)
{
    static constexpr PngKind kKinds[] = {{2, 3, {8, 0, 0, 0, 0}}, {6, 4, {8, 0, 0, 0, 0}}, {2, 3, {8, 0, 0, 0, 0}},
                                         {6, 4, {8, 0, 0, 0, 0}}, {0, 1, {8, 16, 0, 0, 0}}};
    return madePngOf(c, most, kKinds);
}

std::vector<uint8_t> madePng16(Choices& c, size_t most)
{
    static constexpr PngKind kKinds[] = {{2, 3, {16, 0, 0, 0, 0}}, {6, 4, {16, 0, 0, 0, 0}}, {0, 1, {16, 0, 0, 0, 0}},
                                         {4, 2, {16, 0, 0, 0, 0}}, {2, 3, {8, 0, 0, 0, 0}}};
    return madePngOf(c, most, kKinds);
}

} // namespace tq::fuzzing
