// The GIF and TIFF makers of FuzzMakers.h, and the named files.
#include "FuzzMakers.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <utility>

#include <zlib.h>

namespace tq::fuzzing {

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low 16 bits of v, low byte first, which is how GIF stores its sides and offsets; any
// higher bits are dropped.
void addLE16(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }

// Indices of a picture, `colours` of them at most, in a pattern drawn:
// noise over a few colours or all, runs, a gradient, a tile repeated
// (long strings for the LZW table).
Bytes drawnIndices(Choices& c, size_t n, uint32_t w, unsigned colours)
{
    // n is the pixel count, w the row width; each pattern below fills one index per pixel in
    // order, so the copying pattern can read earlier ones.
    Bytes indices(n);
    // The palette the noisy patterns use: one of 2, 4, 16 or 256, capped at colours and never
    // below 1; for example, colours 8 with a pick of 16 gives 8.
    const unsigned few = std::max(1u, std::min(colours, c.pick(std::span<const unsigned>({2u, 4u, 16u, 256u}))));
    // Patterns 0 to 3 are the cases below; 4 falls to the default, noise over every colour.
    const uint32_t pattern = c.below(5);
    // run and v live across the loop, so pattern 1 can repeat one value until its run is spent.
    uint32_t run = 0;
    uint8_t v = 0;
    for (size_t i = 0; i < n; ++i) {
        switch (pattern) {
        case 0: v = uint8_t(c.below(few)); break;
        case 1:
            // A new run of 1 to 40 pixels, all of one value, begins each time the last run ends.
            if (run == 0) {
                run = c.between(1, 40);
                v = uint8_t(c.below(few));
            }
            --run;
            break;
        // A diagonal gradient: x plus y, wrapped at few; with w 4, pixel 5 is x 1, y 1, so its
        // value is 2 % few.
        case 2: v = uint8_t((i % w + i / w) % few); break;
        // The first 64 pixels are noise; after them, each pixel copies the one 64 back, or 63 back
        // when i is a multiple of 7 and a coin says so; both lie behind i, so they are already
        // set. The repeats give the LZW table long strings to learn.
        case 3: v = i >= 64 ? indices[i - 64 + (i % 7 == 0 ? c.below(2) : 0)] : uint8_t(c.below(few)); break;
        default: v = uint8_t(c.below(colours)); break;
        }
        // The modulo holds every index below colours, whatever the pattern gave.
        indices[i] = uint8_t(v % colours);
    }
    return indices;
}

// Codes of varying width, least significant bit first (a GIF's) or most
// (a TIFF's).
class CodePacker {
public:
    // mostFirst true packs as TIFF does, false as GIF does.
    explicit CodePacker(bool mostFirst) : mostFirst_(mostFirst) {}
    // Writes the low width bits of code one bit at a time; a fresh zero byte is started whenever
    // used_ is 0, so the last byte's unused bits stay zero.
    void put(unsigned code, int width)
    {
        for (int i = 0; i < width; ++i) {
            // Most-first takes the code's top bit first, least-first its bit 0.
            const unsigned bit = mostFirst_ ? (code >> (width - 1 - i)) & 1 : (code >> i) & 1;
            if (used_ == 0) bytes_.push_back(0);
            // Most-first fills a byte from bit 7 down, least-first from bit 0 up; code 5 at width
            // 3 in an empty packer gives 0xA0 for TIFF and 0x05 for GIF.
            bytes_.back() = uint8_t(bytes_.back() | bit << (mostFirst_ ? 7 - used_ : used_));
            used_ = (used_ + 1) & 7;
        }
    }
    // Hands the bytes over by move, so it is called once, after the last put.
    Bytes ended() { return std::move(bytes_); }

private:
    bool mostFirst_;
    Bytes bytes_;
    // The bits already set in bytes_.back(), 0 to 7; at 0 the next bit starts a new byte.
    int used_ = 0;
};

// When a GIF's encoder clears its table: at 4094 entries, as the common
// encoders do; once it is full; a while after it is full (the full table
// used on: the deferred clear); never; or early, every so many codes.
enum class Clearing { Before4094, AtFull, Deferred, Never, Early };

// The indices as a GIF picture's LZW data, the width grown as a reader
// grows it (when the entry its last code made fills the width's codes),
// the table cleared as `clearing` says.
Bytes gifCodes(Choices& c, const Bytes& indices, int codeSize, Clearing clearing)
{
    // The clear code is 2 to the codeSize and end-of-information the one above it; codeSize 8
    // gives 256 and 257, and the first free entry is 258.
    const unsigned clear = 1u << codeSize, end = clear + 1;
    CodePacker packer(false);
    // Codes start one bit wider than codeSize, for example 9 bits when codeSize is 8.
    int width = codeSize + 1;
    unsigned next = end + 1;       // the encoder's next entry
    unsigned readerNext = end + 1; // the reader's, one code behind
    // A reader makes no entry for the first code after a clear, so putCode skips counting it.
    bool firstSinceClear = true;
    // sinceClear counts codes for the early clearing; usedFull counts codes written on a full
    // table for the deferred one.
    unsigned sinceClear = 0, usedFull = 0;
    const unsigned deferFor = c.pick(std::span<const unsigned>({1u, 2u, 50u, 1000u, 100000u}));
    const unsigned earlyEvery = c.between(1, 4000);
    // Keys are a prefix code shifted 12 bits, or'd with the next index, which is below 256; values
    // are entry codes. Codes stay under 4096, so no two strings share a key.
    std::unordered_map<uint32_t, uint16_t> table;
    // Writes at the current width, then follows the reader: each code after the first since a
    // clear makes one entry, and when the next entry reaches 2 to the width, the width grows, to
    // 12 at most. With codeSize 2 the width is 3 and readerNext starts at 6; the third code takes
    // it to 8, so codes from the fourth on have 4 bits.
    const auto putCode = [&](unsigned code) {
        packer.put(code, width);
        ++sinceClear;
        // Once the reader's table holds 4096 entries, its count and the width stop moving.
        if (!firstSinceClear && readerNext < 4096 && ++readerNext == (1u << width) && width < 12) ++width;
        firstSinceClear = false;
    };
    // The clear code goes out at the old width; afterwards both counts, the width and the table
    // start again, as a reader restarts on reading it.
    const auto clearTable = [&] {
        packer.put(clear, width);
        table.clear();
        width = codeSize + 1;
        next = readerNext = end + 1;
        firstSinceClear = true;
        sinceClear = usedFull = 0;
    };
    // One stream in eight starts without a clear code.
    if (!c.oneIn(8)) packer.put(clear, width);
    if (!indices.empty()) {
        // prefix is the code of the longest string matched so far; a lone index is its own code.
        unsigned prefix = indices[0];
        for (size_t i = 1; i < indices.size(); ++i) {
            const uint32_t key = uint32_t(prefix) << 12 | indices[i];
            // A string the table already knows is extended by the next index, and nothing is
            // written yet.
            if (const auto known = table.find(key); known != table.end()) {
                prefix = known->second;
                continue;
            }
            // The longest known string's code is written, and the unmatched index starts the next
            // string.
            putCode(prefix);
            prefix = indices[i];
            // With Before4094, the table clears as the encoder's next entry reaches 4094, and the
            // string just ended is not entered.
            if (clearing == Clearing::Before4094 && next >= 4094) {
                clearTable();
                continue;
            }
            if (clearing == Clearing::Early && sinceClear >= earlyEvery) {
                clearTable();
                continue;
            }
            // While there is room, the string just ended plus its next index becomes entry next;
            // 4096 is the 12-bit limit.
            if (next < 4096) {
                table.emplace(key, uint16_t(next++));
                continue;
            }
            // On a full table, AtFull clears at the first code after it fills, Deferred after
            // deferFor such codes, and Never and Before4094 go on using the table as it stands.
            if (clearing == Clearing::AtFull || (clearing == Clearing::Deferred && ++usedFull >= deferFor)) clearTable();
        }
        // The last string matched still needs its code.
        putCode(prefix);
    }
    // One stream in ten has no end code, and one in twenty is followed by a random code of the
    // current width.
    if (!c.oneIn(10)) packer.put(end, width);
    if (c.oneIn(20)) packer.put(c.below(1u << width), width);
    return packer.ended();
}

// Data in sub-blocks of lengths drawn, then the empty one.
void addSubBlocks(Choices& c, Bytes& b, const Bytes& data)
{
    // The longest sub-block; listing 255 twice makes full blocks more likely.
    const uint32_t most = c.pick(std::span<const uint32_t>({255u, 255u, 1u, 7u, 100u}));
    for (size_t at = 0; at < data.size();) {
        // One block in three draws a shorter length; the final block is whatever data is left.
        // Empty data writes only the terminator.
        const size_t n = std::min<size_t>(data.size() - at, c.oneIn(3) ? c.between(1, most) : most);
        b.push_back(uint8_t(n));
        b.insert(b.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + n));
        at += n;
    }
    // The zero-length block that ends the run.
    b.push_back(0);
}

// Appends 3 times 2 to the bits random bytes, three per table entry; bits 8 gives 768.
void addColours(Choices& c, Bytes& b, int bits)
{
    for (size_t i = 0; i < size_t(3) << bits; ++i) b.push_back(c.byte());
}

// ---- TIFF ----

struct TiffEntry {
    uint16_t tag = 0, type = 0;
    uint64_t count = 0;
    // Values too long for the entry's field are moved out to the file by directory().
    Bytes values;           // in the file's byte order
    bool outside = false;   // the values are at `at`, not in the entry
    // The file offset of the values when outside is set.
    uint64_t at = 0;
};

class TiffWriter {
public:
    // little gives the II byte order, otherwise MM; big gives 8-byte counts, fields and offsets,
    // as the header word 43 announces.
    TiffWriter(bool little, bool big) : little_(little), big_(big) {}

    // Appends v as bytes bytes, low byte first when little.
    void put(Bytes& b, uint64_t v, int bytes) const
    {
        for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * (little_ ? i : bytes - 1 - i))));
    }
    // Overwrites bytes bytes at at, in the file's order; at plus bytes must lie within b.
    void putAt(Bytes& b, size_t at, uint64_t v, int bytes) const
    {
        for (int i = 0; i < bytes; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * (little_ ? i : bytes - 1 - i)));
    }
    // The bytes one value of a field type takes; types past 18, and those the table gives 0, have
    // no known size, and callers then use 1 or point the values away.
    static int typeBytes(uint16_t type)
    {
        static constexpr uint8_t kSizes[19] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
        return type < 19 ? kSizes[type] : 0;
    }
    // An entry of numbers in the type given (SHORT, LONG, LONG8...).
    TiffEntry numbers(uint16_t tag, uint16_t type, const std::vector<uint64_t>& values) const
    {
        TiffEntry e{tag, type, values.size(), {}, 0};
        for (const uint64_t v : values) {
            // Types 5 and 10 take two 4-byte numbers per value, v and 1, so 72 is written as 72
            // over 1.
            if (type == 5 || type == 10) {
                put(e.values, v, 4);
                put(e.values, 1, 4);
            } else {
                // Other types at their own size, with 1 byte for a type of unknown size.
                put(e.values, v, std::max(1, typeBytes(type)));
            }
        }
        return e;
    }
    bool big() const { return big_; }
    // A value field in an entry holds 4 bytes, or 8 in the big form, as does the link to the next
    // directory.
    int fieldBytes() const { return big_ ? 8 : 4; }
    int offsetBytes() const { return big_ ? 8 : 4; }

    // Appends the values too long for their entries' fields, then the
    // directory, its next directory's offset 0; gives where the directory
    // starts and where that offset lies.
    std::pair<size_t, size_t> directory(Bytes& file, std::vector<TiffEntry> entries) const
    {
        // First, each value list longer than the field goes to the file at an even offset; lists
        // already outside keep the at they were given.
        for (TiffEntry& e : entries) {
            if (e.outside || e.values.size() <= size_t(fieldBytes())) continue;
            if (file.size() % 2) file.push_back(0);
            e.at = file.size();
            e.outside = true;
            file.insert(file.end(), e.values.begin(), e.values.end());
        }
        // The directory itself starts on an even offset too.
        if (file.size() % 2) file.push_back(0);
        const size_t start = file.size();
        // The entry count takes 2 bytes, or 8 in the big form.
        put(file, entries.size(), big_ ? 8 : 2);
        for (const TiffEntry& e : entries) {
            put(file, e.tag, 2);
            put(file, e.type, 2);
            put(file, e.count, big_ ? 8 : 4);
            if (e.outside) {
                put(file, e.at, fieldBytes());
            } else {
                // Values that fit sit at the start of the field, with zero padding after them.
                Bytes field = e.values;
                field.resize(size_t(fieldBytes()), 0);
                file.insert(file.end(), field.begin(), field.end());
            }
        }
        // The link's place is returned so that the caller can point it at the next directory.
        const size_t nextAt = file.size();
        put(file, 0, offsetBytes());
        return {start, nextAt};
    }

private:
    bool little_, big_;
};

// Runs of 2 to 128 equal bytes become 257 minus the run, then the byte; five 0x41 give 0xFC 0x41.
// Other bytes go as literals: a count minus one, then the bytes themselves.
Bytes packBits(Choices& c, const Bytes& raw)
{
    Bytes out;
    for (size_t i = 0; i < raw.size();) {
        size_t run = 1;
        while (i + run < raw.size() && run < 128 && raw[i + run] == raw[i]) ++run;
        // One run in ten falls through to the literal path, which decodes to the same bytes.
        if (run >= 2 && !c.oneIn(10)) {
            out.push_back(uint8_t(257 - run));
            out.push_back(raw[i]);
            i += run;
            continue;
        }
        size_t n = 1;
        while (i + n < raw.size() && n < 128 && !(i + n + 1 < raw.size() && raw[i + n] == raw[i + n + 1])) ++n;
        out.push_back(uint8_t(n - 1));
        out.insert(out.end(), raw.begin() + std::ptrdiff_t(i), raw.begin() + std::ptrdiff_t(i + n));
        i += n;
    }
    return out;
}

// TIFF's LZW: codes 9 to 12 bits wide, most significant bit first, the
// width grown one code early (as the first entry of the next width is
// made), the table cleared at 4094 entries.
Bytes tiffLzw(const Bytes& raw)
{
    CodePacker packer(true);
    int width = 9;
    // 256 is the clear code and 257 the end code, so the first entry made is 258.
    unsigned next = 258;
    std::unordered_map<uint32_t, uint16_t> table;
    // Counts the entry just made; once next passes 2 to the width minus 1, codes get one bit more.
    // After entry 511, next is 512, so the codes from then on have 10 bits.
    const auto grown = [&] {
        ++next;
        if (next > (1u << width) - 1 && width < 12) ++width;
    };
    packer.put(256, width);
    if (!raw.empty()) {
        unsigned prefix = raw[0];
        for (size_t i = 1; i < raw.size(); ++i) {
            // prefix is below 4094 and the byte is below 256, so the shift by 8 keeps keys apart.
            const uint32_t key = uint32_t(prefix) << 8 | raw[i];
            if (const auto known = table.find(key); known != table.end()) {
                prefix = known->second;
                continue;
            }
            packer.put(prefix, width);
            table.emplace(key, uint16_t(next));
            grown();
            // At 4094 the clear code goes out at the current width, and the table, width and next
            // restart.
            if (next == 4094) {
                packer.put(256, width);
                table.clear();
                width = 9;
                next = 258;
            }
            prefix = raw[i];
        }
        packer.put(prefix, width);
        // The last code makes a reader's count move once more, so the end code is written at the
        // width the reader then expects.
        grown();
    }
    packer.put(257, width);
    return packer.ended();
}

Bytes zlibCompressed(Choices& c, const Bytes& raw)
{
    // compressBound gives room for any output; compress2 sets n to the bytes it actually wrote,
    // and the level drawn runs from 0 to 9.
    uLongf n = compressBound(uLong(raw.size()));
    Bytes out(n);
    compress2(out.data(), &n, raw.data(), uLong(raw.size()), int(c.below(10)));
    out.resize(n);
    return out;
}

// One TIFF picture: its parts' bytes appended to file, its directory's
// entries returned.
std::vector<TiffEntry> tiffPicture(Choices& c, const TiffWriter& t, Bytes& file, bool first)
{
    struct Kind {
        // The photometric value, samples per pixel, bits per sample, and the extra-samples value,
        // 0 for none; repeated kinds are drawn more often.
        uint16_t photometric, samples, bits, extra;
    };
    static constexpr Kind kKinds[] = {{2, 3, 8, 0}, {2, 3, 8, 0}, {1, 1, 8, 0}, {0, 1, 1, 0}, {1, 1, 1, 0},
                                      {1, 1, 4, 0}, {3, 1, 8, 0}, {3, 1, 4, 0}, {2, 4, 8, 1}, {2, 4, 8, 2},
                                      {5, 4, 8, 0}, {2, 3, 16, 0}, {1, 1, 16, 0}, {1, 2, 8, 2}};
    const Kind kind = c.pick(std::span<const Kind>(kKinds));
    // Sides are mostly small, up to sized(64) plus 1; one in ten is 65 to 300.
    const uint32_t w = c.oneIn(10) ? c.between(65, 300) : c.between(1, c.sized(64) + 1);
    const uint32_t h = c.oneIn(10) ? c.between(65, 300) : c.between(1, c.sized(64) + 1);
    // Planar layout needs more than one sample.
    const bool planar = kind.samples > 1 && c.oneIn(6);
    const bool tiled = c.oneIn(6);
    // Used at 644: 1 is stored raw, 32773 goes through packBits, 5 through tiffLzw, and the rest
    // through zlib; repeated codes weight the draw.
    static constexpr uint16_t kCompressions[] = {1, 1, 1, 32773, 5, 5, 8, 32946};
    const uint16_t compression = c.pick(std::span<const uint16_t>(kCompressions));
    const bool predictor = (compression == 5 || compression == 8 || compression == 32946) && kind.bits >= 8 && c.oneIn(3);
    const uint32_t tileSide = c.oneIn(2) ? 16 : 32;
    const uint32_t partW = tiled ? tileSide : w;
    // Tiles are square; strips hold the whole height in one of three cases, and otherwise 1 to h
    // plus 2 rows, which may be more than h.
    const uint32_t rowsPerStrip = tiled ? tileSide : c.oneIn(3) ? h : c.between(1, h + 2);
    const uint32_t planes = planar ? kind.samples : 1;
    // Planar parts carry one sample per pixel, chunky ones all of them.
    const uint32_t pixelBits = planar ? kind.bits : uint32_t(kind.bits * kind.samples);
    // Rounded up to whole bytes: width 5 takes 1 byte at 1 bit and 3 bytes at 4 bits.
    const size_t rowBytes = (size_t(partW) * pixelBits + 7) / 8;
    const uint32_t across = tiled ? (w + tileSide - 1) / tileSide : 1;
    // Strips or tile rows down the picture; h 50 with 16 rows per strip gives 4.
    const uint32_t down = (h + rowsPerStrip - 1) / rowsPerStrip;
    const uint32_t pattern = c.below(4);
    const bool cutShort = c.oneIn(30);
    std::vector<uint64_t> offsets, counts;
    // Parts run plane by plane, and p % down is a strip's place within its plane when untiled,
    // since across is then 1.
    for (uint32_t p = 0; p < planes * across * down; ++p) {
        // The last strip gets what rows are left, so h 50 gives 16, 16, 16 and 2; a tile is always
        // whole, even past the picture's edge.
        const uint32_t rows = tiled ? tileSide : std::min(rowsPerStrip, h - (p % down) * rowsPerStrip);
        Bytes raw(rowBytes * rows);
        for (size_t i = 0; i < raw.size(); ++i)
            raw[i] = pattern == 0 ? c.byte() : pattern == 1 ? uint8_t(i * 5 / 3) : pattern == 2 ? uint8_t(i % rowBytes < 3 ? 9 : 200) : uint8_t(c.below(3) * 100);
        // The predictor: each byte minus the one a pixel back. It runs from the row's end, so each
        // subtraction reads a neighbour not yet changed; step is the sample count when chunky.
        if (predictor && kind.bits == 8) {
            const size_t step = planar ? 1 : kind.samples;
            for (size_t y = 0; y < rows; ++y)
                for (size_t x = rowBytes; x-- > step;) raw[y * rowBytes + x] = uint8_t(raw[y * rowBytes + x] - raw[y * rowBytes + x - step]);
        }
        Bytes stored;
        if (compression == 32773) {
            // Each row packed on its own, as TIFF asks (a reader that reads
            // row by row drops a run that runs on into the next).
            for (size_t y = 0; y < rows; ++y) {
                const Bytes packed = packBits(c, Bytes(raw.begin() + std::ptrdiff_t(y * rowBytes),
                                                       raw.begin() + std::ptrdiff_t((y + 1) * rowBytes)));
                stored.insert(stored.end(), packed.begin(), packed.end());
            }
        } else {
            stored = compression == 1 ? raw : compression == 5 ? tiffLzw(raw) : zlibCompressed(c, raw);
        }
        // One picture in thirty has its first part cut by 1 to 8 bytes, and its count records the
        // cut length.
        if (cutShort && p == 0) stored.resize(stored.size() - std::min<size_t>(stored.size(), c.between(1, 8)));
        // Offsets are where each part lands in the file, after the header and anything before it.
        offsets.push_back(file.size());
        counts.push_back(stored.size());
        file.insert(file.end(), stored.begin(), stored.end());
    }
    // SHORT or LONG, or LONG8 in the big form; fits turns a SHORT that cannot hold v into a LONG.
    const auto sizeType = [&] { return t.big() && c.oneIn(3) ? uint16_t(16) : c.oneIn(2) ? uint16_t(3) : uint16_t(4); };
    const auto fits = [](uint16_t type, uint64_t v) { return type != 3 || v <= 0xFFFF; };
    const auto sized = [&](uint16_t tag, uint64_t v) {
        uint16_t type = sizeType();
        if (!fits(type, v)) type = 4;
        return t.numbers(tag, type, {v});
    };
    std::vector<TiffEntry> entries;
    // Later directories always carry tag 254 with value 1; the first does in one case of four,
    // with 0.
    if (!first || c.oneIn(4)) entries.push_back(sized(254, first ? 0 : 1));
    entries.push_back(sized(256, w));
    entries.push_back(sized(257, h));
    entries.push_back(t.numbers(258, 3, std::vector<uint64_t>(kind.samples, kind.bits)));
    entries.push_back(t.numbers(259, 3, {compression}));
    entries.push_back(t.numbers(262, 3, {kind.photometric}));
    // Offsets and counts share one type, LONG, or LONG8 in the big form.
    const uint16_t offsetType = t.big() && c.oneIn(2) ? 16 : 4;
    entries.push_back(t.numbers(tiled ? 324 : 273, offsetType, offsets));
    entries.push_back(t.numbers(277, 3, {kind.samples}));
    if (!tiled && !c.oneIn(5)) entries.push_back(sized(278, rowsPerStrip));
    entries.push_back(t.numbers(tiled ? 325 : 279, offsetType, counts));
    if (c.oneIn(3)) entries.push_back(t.numbers(282, 5, {72}));
    if (c.oneIn(3)) entries.push_back(t.numbers(283, 5, {72}));
    if (planar || c.oneIn(4)) entries.push_back(t.numbers(284, 3, {planar ? 2u : 1u}));
    if (c.oneIn(4)) entries.push_back(t.numbers(296, 3, {2}));
    if (predictor) entries.push_back(t.numbers(317, 3, {2}));
    if (kind.photometric == 3) {
        std::vector<uint64_t> map(size_t(3) << kind.bits);
        // A byte times 257 spreads it over 16 bits: 0xAB becomes 0xABAB. The map holds 3 times 2
        // to the bits values.
        for (uint64_t& v : map) v = uint64_t(c.byte()) * 257;
        entries.push_back(t.numbers(320, 3, map));
    }
    if (tiled) {
        entries.push_back(sized(322, tileSide));
        entries.push_back(sized(323, tileSide));
    }
    if (kind.extra) entries.push_back(t.numbers(338, 3, {kind.extra}));
    return entries;
}

// Entries as no encoder writes them: a tag of the program's walk or any
// other, of any field type (the unknown ones too), of a count of none, one,
// around what a value field holds, or far past the file, its values in the
// file or pointed past it.
TiffEntry oddEntry(Choices& c, size_t fileBytes)
{
    static constexpr uint16_t kTags[] = {254, 256, 257, 258, 259, 262, 269, 270, 273, 274, 277, 278,
                                         279, 284, 305, 306, 317, 320, 322, 323, 324, 325, 330, 338,
                                         339, 530, 700, 33723, 34377, 34665, 34675, 50000};
    static constexpr uint64_t kCounts[] = {0, 1, 1, 2, 3, 4, 5, 7, 8, 9, 16, 1000, 0x10000, 0x7FFFFFFF, 0xFFFFFFFF};
    TiffEntry e;
    e.tag = c.pick(std::span<const uint16_t>(kTags));
    // Nine in ten types are 1 to 18; otherwise a type the size table gives 0 or does not cover.
    e.type = uint16_t(c.oneIn(10) ? c.pick(std::span<const uint16_t>({0, 14, 15, 19, 0xFFFF})) : c.between(1, 18));
    e.count = c.pick(std::span<const uint64_t>(kCounts));
    const int size = TiffWriter::typeBytes(e.type);
    // Values are written out only when the type's size is known and they total 512 bytes or less;
    // a count of 1000 at 1 byte is instead pointed elsewhere.
    if (size != 0 && e.count * uint64_t(size) <= 512) {
        for (uint64_t i = 0; i < e.count * uint64_t(size); ++i) e.values.push_back(c.oneIn(2) ? 0 : c.byte());
    } else {
        // Pointed inside the file, at its end, or past it.
        const uint64_t places[] = {c.below(fileBytes + 1), c.below(fileBytes + 1), c.below(fileBytes + 1),
                                   fileBytes, fileBytes + c.between(1, 100), 0xFFFFFFF0};
        // Half of the six places are random offsets within the file.
        e.at = places[c.below(std::size(places))];
        e.outside = true;
    }
    return e;
}

} // namespace

// Up to four attempts, each a whole new file from further choices; if every one exceeds most, the
// result is empty.
std::vector<uint8_t> madeGif(Choices& c, size_t most)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Only the first attempt may aim to fill the table, with sides big enough for thousands of
        // codes.
        const bool filling = attempt == 0 && c.oneIn(3);
        Bytes b = {'G', 'I', 'F', '8', uint8_t(c.oneIn(4) ? '7' : '9'), 'a'};
        const int globalBits = c.oneIn(6) ? 0 : int(c.between(1, 8));
        const uint32_t pictures = c.oneIn(5) ? c.between(2, 3) : 1;
        // The first picture's sides: a table that fills needs some
        // thousands of codes.
        uint32_t w = c.between(1, c.sized(64) + 1), h = c.between(1, c.sized(64) + 1);
        if (filling) {
            w = c.between(64, 300);
            h = c.between(40, 200);
        }
        // The screen is the first picture's size, or in one case of five up to 19 larger each way.
        const uint32_t screenW = w + (c.oneIn(5) ? c.below(20) : 0), screenH = h + (c.oneIn(5) ? c.below(20) : 0);
        addLE16(b, screenW);
        addLE16(b, screenH);
        // With a global table: flag 0x80, its bits minus 1 in the low three bits, and random bits
        // 4 to 6; bits 8 with 0 drawn gives 0x87.
        b.push_back(uint8_t(globalBits ? 0x80 | (globalBits - 1) | c.below(8) << 4 : c.below(8) << 4));
        b.push_back(c.byte());
        b.push_back(c.oneIn(4) ? c.byte() : 0);
        if (globalBits) addColours(c, b, globalBits);
        for (uint32_t p = 0; p < pictures; ++p) {
            if (c.oneIn(2)) {
                // A graphic control extension: transparency, disposal, delay.
                b.insert(b.end(), {0x21, 0xF9, 4, uint8_t(c.below(16) | c.below(2)), c.byte(), 0, c.byte(), 0});
            }
            if (c.oneIn(8)) {
                b.insert(b.end(), {0x21, 0xFE});
                addSubBlocks(c, b, Bytes(c.between(1, 300), 'c'));
            }
            if (c.oneIn(10)) {
                // An application extension asking the animation to loop, its loop count 0.
                b.insert(b.end(), {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
            }
            if (c.oneIn(30)) {
                // An extension with a random label.
                b.insert(b.end(), {0x21, c.byte()});
                addSubBlocks(c, b, Bytes(c.between(1, 20), c.byte()));
            }
            // Later pictures are drawn up to the screen's size; the first keeps the sides chosen
            // above.
            const uint32_t pw = p == 0 ? w : c.between(1, std::max(1u, screenW)), ph = p == 0 ? h : c.between(1, std::max(1u, screenH));
            // Offsets are 0 in three cases of four; otherwise they fall within the screen's spare
            // room, and in one case of ten up to 9 past it.
            const uint32_t left = c.oneIn(4) ? c.below(screenW - std::min(screenW, pw) + (c.oneIn(10) ? 10 : 1)) : 0;
            const uint32_t top = c.oneIn(4) ? c.below(screenH - std::min(screenH, ph) + (c.oneIn(10) ? 10 : 1)) : 0;
            b.push_back(0x2C);
            addLE16(b, left);
            addLE16(b, top);
            addLE16(b, pw);
            addLE16(b, ph);
            // A local table whenever there is no global one, and in one case of five otherwise.
            const int localBits = globalBits == 0 || c.oneIn(5) ? int(c.between(1, 8)) : 0;
            // Bit 0x40 is the interlace flag, set in one case of five.
            b.push_back(uint8_t((localBits ? 0x80 | (localBits - 1) : 0) | (c.oneIn(5) ? 0x40 : 0)));
            if (localBits) addColours(c, b, localBits);
            const int tableBits = localBits ? localBits : globalBits;
            // At least 2; now and then it is raised up to 8, set to 9 to 11, or set to 1 for a
            // two-colour table.
            int codeSize = std::max(2, tableBits);
            if (c.oneIn(6)) codeSize = int(c.between(uint32_t(codeSize), 8));
            if (c.oneIn(20)) codeSize = int(c.between(9, 11));
            if (tableBits == 1 && c.oneIn(20)) codeSize = 1;
            b.push_back(uint8_t(codeSize));
            const unsigned colours = std::min(1u << tableBits, 256u);
            const Bytes indices = drawnIndices(c, size_t(pw) * ph, pw, colours);
            static constexpr Clearing kClearings[] = {Clearing::Before4094, Clearing::AtFull, Clearing::Deferred,
                                                      Clearing::Never, Clearing::Early};
            const Clearing clearing = c.pick(std::span<const Clearing>(kClearings));
            addSubBlocks(c, b, gifCodes(c, indices, codeSize, clearing));
            // Once over most, the attempt stops and fails at the check after the trailer.
            if (b.size() > most) break;
        }
        // One file in fifteen lacks the trailer.
        if (!c.oneIn(15)) b.push_back(0x3B);
        if (b.size() <= most) return b;
    }
    return {};
}

std::vector<uint8_t> madeTiff(Choices& c, size_t most)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const bool little = c.oneIn(2), big = c.oneIn(5);
        const TiffWriter t(little, big);
        Bytes file = {uint8_t(little ? 'I' : 'M'), uint8_t(little ? 'I' : 'M')};
        // 42 starts the classic form and 43 the big one, which adds an offset size of 8 and a zero
        // word.
        t.put(file, big ? 43 : 42, 2);
        if (big) {
            t.put(file, 8, 2);
            t.put(file, 0, 2);
        }
        // Where the first directory's offset goes; it is patched once that directory is written.
        const size_t firstAt = file.size();
        t.put(file, 0, big ? 8 : 4);
        size_t linkAt = firstAt;
        size_t firstDirectory = 0;
        const uint32_t directories = c.oneIn(6) ? 2 : 1;
        for (uint32_t d = 0; d < directories; ++d) {
            std::vector<TiffEntry> entries = tiffPicture(c, t, file, d == 0);
            // An entry of the program's walk made odd: a side of another
            // type or count, given twice; and entries no encoder writes.
            if (c.oneIn(6)) {
                TiffEntry& e = entries[c.below(entries.size())];
                if (c.oneIn(2)) {
                    e.count = c.pick(std::span<const uint64_t>({0ull, 2ull, 0xFFFFull, 0xFFFFFFFFull}));
                    if (e.count * uint64_t(std::max(1, TiffWriter::typeBytes(e.type))) > uint64_t(t.fieldBytes())) {
                        e.at = c.oneIn(2) ? c.below(file.size() + 1) : 0xFFFFFF00u;
                        e.outside = true;
                    }
                } else {
                    e.type = uint16_t(c.between(1, 18));
                }
            }
            // One in eight repeats an entry, and one in four adds 1 to 3 entries from oddEntry.
            if (c.oneIn(8)) entries.push_back(entries[c.below(entries.size())]);
            for (uint32_t k = c.oneIn(4) ? c.between(1, 3) : 0; k > 0; --k) entries.push_back(oddEntry(c, file.size()));
            // The stable sort keeps duplicate tags in the order they were added; one directory in
            // eight stays unsorted.
            if (!c.oneIn(8))
                std::stable_sort(entries.begin(), entries.end(), [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
            const auto [directoryAt, nextAt] = t.directory(file, entries);
            // The previous link, either the header's or the last directory's, now points at this
            // directory.
            t.putAt(file, linkAt, directoryAt, big ? 8 : 4);
            if (d == 0) firstDirectory = directoryAt;
            linkAt = nextAt;
        }
        // The chain's end: none, a loop back, or past the file.
        if (c.oneIn(15)) t.putAt(file, linkAt, firstDirectory, big ? 8 : 4);
        else if (c.oneIn(15)) t.putAt(file, linkAt, file.size() + c.between(1, 100), big ? 8 : 4);
        if (file.size() <= most) return file;
    }
    return {};
}

std::vector<uint8_t> madeNamed(Choices& c, size_t most)
{
    // The extension and its line feed take up to 5 bytes, so at least one byte is left for the
    // file.
    if (most < 6) return {};
    struct Named {
        const char* ext;
        Maker make;
    };
    static constexpr Named kNamed[] = {{"tif", madeTiff}, {"tiff", madeTiff}, {"png", madePng}, {"gif", madeGif}};
    const Named& n = c.pick(std::span<const Named>(kNamed));
    // The extension, then a line feed, then the file: the input form DesktopTargets.h gives
    // stamp-header.
    Bytes b(n.ext, n.ext + std::char_traits<char>::length(n.ext));
    b.push_back('\n');
    // The maker gets what remains of most, and if it makes nothing, neither does this.
    const Bytes file = n.make(c, most - b.size());
    if (file.empty()) return {};
    b.insert(b.end(), file.begin(), file.end());
    return b;
}

} // namespace tq::fuzzing
