/*
 * Mends inputs so that the checks their formats carry hold after random changes. For a PNG,
 * mendedPng joins the IDAT chunks' data, inflates it, and rewrites the Adler-32 after the deflate
 * stream and every chunk's CRC. For a GIF, mendedGif recodes each picture's data as a fresh LZW
 * stream, with indices drawn from the old data bytes. For a TIFF, tiffStrips reads the first
 * directory's length, rows per strip and strip count, and tiffWithLength rewrites that length
 * where tiffStrips found it.
 */
#include "FuzzMending.h"

#include "core/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include <libdeflate.h>

namespace tq::fuzzing {

std::vector<uint8_t> mendedPng(ByteView b, size_t most)
{
    std::vector<uint8_t> png(b.begin(), b.end());
    struct Piece {
        size_t at, n;   // an IDAT chunk's data in the file
    };
    std::vector<Piece> pieces;
    std::vector<uint8_t> stream;
    // Chunks start past the 8-byte signature. Each is a 4-byte length, a 4-byte type, n data bytes
    // and a 4-byte CRC, so the next one is 12 + n further on.
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t n = getBE32(&png[at]);
        // A length that runs past the file ends the walk, and the chunks from there on are left as
        // they are.
        if (n > png.size() - at - 12) break;
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) {
            pieces.push_back({at + 8, n});
            stream.insert(stream.end(), png.begin() + std::ptrdiff_t(at + 8), png.begin() + std::ptrdiff_t(at + 8 + n));
        }
        at += 12 + n;
    }
    // The first 2 bytes are the zlib header, so the raw deflate stream starts after them.
    if (stream.size() > 2) {
        // The data inflates into at most `most` bytes. If it needs more, the result is not success
        // and the sum is left as it was.
        std::vector<uint8_t> out(most);
        size_t used = 0, made = 0;
        libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
        const libdeflate_result result = libdeflate_deflate_decompress_ex(
            inflater, stream.data() + 2, stream.size() - 2, out.data(), out.size(), &used, &made);
        libdeflate_free_decompressor(inflater);
        // The four bytes right after the deflate stream's end hold the Adler-32, and they must lie
        // within the joined IDAT data.
        if (result == LIBDEFLATE_SUCCESS && 2 + used + 4 <= stream.size()) {
            const uint32_t adler = libdeflate_adler32(1, out.data(), made);
            // Each sum byte, high byte first, is placed by its offset k in the joined stream. With
            // pieces of 5 and 10 bytes, k = 7 falls in the second piece at offset 2, so the sum
            // may straddle chunks.
            for (size_t i = 0, k = 2 + used; i < 4; ++i, ++k)
                for (size_t p = 0, start = 0; p < pieces.size(); start += pieces[p].n, ++p)
                    if (k < start + pieces[p].n) {
                        png[pieces[p].at + (k - start)] = uint8_t(adler >> (24 - 8 * i));
                        break;
                    }
        }
    }
    // This second walk comes after the sum is written, so that the CRCs cover the new IDAT bytes.
    // Each CRC covers the type and the data.
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t n = getBE32(&png[at]);
        if (n > png.size() - at - 12) break;
        putBE32(&png[at + 8 + n], libdeflate_crc32(0, &png[at + 4], 4 + n));
        at += 12 + n;
    }
    return png;
}

namespace {

// Codes of varying width, least significant bit first, as a GIF packs them.
class CodePacker {
public:
    void put(unsigned code, int width)
    {
        // The code goes above the bits still pending. Since fewer than 8 are pending and widths
        // stay at most 12, 32 bits suffice.
        pending_ |= uint32_t(code) << bits_;
        for (bits_ += width; bits_ >= 8; bits_ -= 8, pending_ >>= 8) bytes_.push_back(uint8_t(pending_));
    }
    std::vector<uint8_t> ended()
    {
        // A last partial byte keeps its low bits, and its high bits are zero.
        if (bits_ > 0) bytes_.push_back(uint8_t(pending_));
        return std::move(bytes_);
    }

private:
    std::vector<uint8_t> bytes_;
    uint32_t pending_ = 0;
    int bits_ = 0;
};

// The indices coded as a GIF's picture data with `codeSize`: a clear code
// first, the table cleared again before it holds 4094 codes (readers part
// ways on a full table), the width grown as readers grow it (past the
// code that makes the table reach a power of two), the end code last.
std::vector<uint8_t> lzwCoded(const std::vector<uint8_t>& indices, int codeSize)
{
    const unsigned clear = 1u << codeSize, end = clear + 1;
    CodePacker packer;
    int width = codeSize + 1;
    unsigned next = end + 1;
    std::unordered_map<uint32_t, uint16_t> table;
    const auto written = [&](unsigned code) {
        packer.put(code, width);
        // A reader has read one more code since the clear: next counts them.
        if (next > (1u << width) - 1 && width < 12) ++width;
    };
    packer.put(clear, width);
    if (!indices.empty()) {
        unsigned prefix = indices[0];
        for (size_t i = 1; i < indices.size(); ++i) {
            // A prefix is a code below 4096, so prefix << 8 | index keys each string-plus-byte
            // uniquely.
            const uint32_t key = uint32_t(prefix) << 8 | indices[i];
            const auto known = table.find(key);
            if (known != table.end()) {
                prefix = known->second;
                continue;
            }
            written(prefix);
            // At 4094 the table is cleared rather than extended. The clear code goes out at the
            // present width, then width and next restart.
            if (next >= 4094) {
                packer.put(clear, width);
                table.clear();
                width = codeSize + 1;
                next = end + 1;
            } else {
                table.emplace(key, uint16_t(next++));
            }
            prefix = indices[i];
        }
        // The string still open at the end is written as its code.
        written(prefix);
    }
    packer.put(end, width);
    return packer.ended();
}

// Reads the sub-blocks from `at` (each a length and its bytes, a length of
// 0 last) into data; at then past them. False when they run past the file.
bool subBlocks(ByteView b, size_t& at, std::vector<uint8_t>* data)
{
    while (at < b.size()) {
        // Each sub-block is one length byte and that many bytes; a zero length ends the run.
        const size_t n = b[at++];
        if (n == 0) return true;
        if (n > b.size() - at) return false;
        if (data) data->insert(data->end(), b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + n));
        at += n;
    }
    return false;
}

} // namespace

std::vector<uint8_t> mendedGif(ByteView b)
{
    // Anything without a GIF header and screen descriptor is returned unchanged.
    if (b.size() < 13 || std::memcmp(b.data(), "GIF8", 4) != 0) return {b.begin(), b.end()};
    // A table flag 0x80 with size field s gives 3 << (s + 1) bytes; packed 0x87 gives 768.
    const auto tableBytes = [](uint8_t packed) { return packed & 0x80 ? size_t(3) << ((packed & 7) + 1) : 0; };
    const size_t screenColours = tableBytes(b[10]) / 3;
    std::vector<uint8_t> out;
    size_t at = std::min(b.size(), 13 + tableBytes(b[10]));
    const auto keep = [&](size_t from, size_t to) {
        out.insert(out.end(), b.begin() + std::ptrdiff_t(from), b.begin() + std::ptrdiff_t(to));
    };
    keep(0, at);
    while (at < b.size()) {
        const size_t start = at;
        // An extension's introducer and label are followed by sub-blocks, which are copied as they
        // are. If they run past the file, the rest is kept and the walk ends.
        if (b[at] == 0x21 && at + 2 <= b.size()) {
            at += 2;
            const bool whole = subBlocks(b, at, nullptr);
            keep(start, whole ? at : b.size());
            if (!whole) return out;
            continue;
        }
        // Only an image descriptor, its 10 bytes and one more, goes on. Anything else, such as the
        // trailer, stops the walk and is kept at the end.
        if (b[at] != 0x2C || b.size() - at < 11) break;
        const uint8_t packed = b[at + 9];
        const size_t dataAt = at + 10 + tableBytes(packed);
        if (dataAt >= b.size()) break;
        const uint64_t pixels = uint64_t(getLE16(&b[at + 5])) * getLE16(&b[at + 7]);
        // The code size is clamped to 2 through 8, the widths the index bytes can need.
        const int codeSize = std::clamp(int(b[dataAt]), 2, 8);
        std::vector<uint8_t> data;
        at = dataAt + 1;
        const bool whole = subBlocks(b, at, &data);
        // Empty pictures and those past kMostMendedPixels keep their data as it is.
        if (pixels == 0 || pixels > kMostMendedPixels) {
            keep(start, whole ? at : b.size());
            if (!whole) return out;
            continue;
        }
        const size_t colours = packed & 0x80 ? tableBytes(packed) / 3 : screenColours;
        // Indices stay below the colours of the table in use and below 1 << codeSize. A 4-colour
        // local table with code size 8 gives within 4; with no table it is 256.
        const unsigned within = unsigned(std::min<size_t>(colours ? colours : 256, size_t(1) << codeSize));
        std::vector<uint8_t> indices(size_t(pixels), 0);
        // Old data bytes are reused cyclically, and no data leaves every index 0.
        for (size_t i = 0; i < indices.size() && !data.empty(); ++i) indices[i] = uint8_t(data[i % data.size()] % within);
        keep(start, dataAt);
        out.push_back(uint8_t(codeSize));
        const std::vector<uint8_t> coded = lzwCoded(indices, codeSize);
        // The new codes are cut into sub-blocks of at most 255 bytes, then a zero length ends
        // them.
        for (size_t i = 0; i < coded.size(); i += 255) {
            const size_t n = std::min<size_t>(255, coded.size() - i);
            out.push_back(uint8_t(n));
            out.insert(out.end(), coded.begin() + std::ptrdiff_t(i), coded.begin() + std::ptrdiff_t(i + n));
        }
        out.push_back(0);
        if (!whole) return out;
    }
    keep(at, b.size());
    return out;
}

std::optional<TiffStrips> tiffStrips(ByteView b)
{
    if (b.size() < 8) return std::nullopt;
    const bool little = b[0] == 'I' && b[1] == 'I';
    if (!little && !(b[0] == 'M' && b[1] == 'M')) return std::nullopt;
    const auto u16 = [&](size_t at) { return little ? getLE16(&b[at]) : getBE16(&b[at]); };
    const auto u32 = [&](size_t at) { return little ? getLE32(&b[at]) : getBE32(&b[at]); };
    // Only a classic header, magic 42, is read.
    if (u16(2) != 42) return std::nullopt;
    const size_t ifd = u32(4);
    if (ifd > b.size() - 2) return std::nullopt;
    const size_t entries = u16(ifd);
    // The entry count's 12-byte entries must fit after the count's 2 bytes.
    if (entries * 12 > b.size() - ifd - 2) return std::nullopt;
    TiffStrips t;
    bool haveLength = false;
    for (size_t i = 0; i < entries; ++i) {
        const size_t e = ifd + 2 + 12 * i;
        const uint16_t tag = u16(e), type = u16(e + 2);
        const uint32_t count = u32(e + 4);
        // A SHORT value sits in the first two bytes of the value field.
        const uint32_t value = type == 3 ? u16(e + 8) : u32(e + 8);
        // Only single-valued entries are read, except the strip offsets, whose count is the number
        // of strips. A tag given twice takes its last value.
        if (count != 1 && tag != 273) continue;
        if (tag == 257 && (type == 3 || type == 4)) {
            t.length = value;
            t.lengthAt = e + 8;
            t.lengthShort = type == 3;
            haveLength = true;
        } else if (tag == 278 && (type == 3 || type == 4)) {
            t.rowsPerStrip = value;
        } else if (tag == 273) {
            t.strips = count;
        }
    }
    if (!haveLength) return std::nullopt;
    // A missing or zero rows-per-strip is taken as the whole length.
    if (t.rowsPerStrip == 0) t.rowsPerStrip = t.length;   // the default: one strip
    return t;
}

std::optional<std::vector<uint8_t>> tiffWithLength(ByteView b, uint32_t length)
{
    const std::optional<TiffStrips> t = tiffStrips(b);
    // A SHORT field cannot hold a length past 65535, so none is made.
    if (!t || (t->lengthShort && length > 0xFFFF)) return std::nullopt;
    std::vector<uint8_t> out(b.begin(), b.end());
    const bool little = b[0] == 'I';
    // The new length is written in the file's byte order at the value field tiffStrips recorded.
    if (t->lengthShort)
        little ? putLE16(&out[t->lengthAt], uint16_t(length)) : putBE16(&out[t->lengthAt], uint16_t(length));
    else
        little ? putLE32(&out[t->lengthAt], length) : putBE32(&out[t->lengthAt], length);
    return out;
}

} // namespace tq::fuzzing
