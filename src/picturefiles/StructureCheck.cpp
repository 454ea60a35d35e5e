#include "picturefiles/StructureCheck.h"

#include "core/BitsBuffer.h"
#include "platform/PictureFiles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <new>
#include <cstring>
#include <iterator>

namespace tq {

namespace {

bool sideOk(uint64_t v) { return v >= 1 && v <= uint64_t(kMaxPictureSide); }

} // namespace

bool packBitsRowSound(ByteView b, size_t& pos, size_t end, size_t rowBytes)
{
    size_t out = 0;
    while (out < rowBytes) {
        if (pos >= end) return false;
        const int n = int8_t(b[pos++]);
        if (n >= 0) {
            const size_t len = size_t(n) + 1;
            if (end - pos < len || rowBytes - out < len) return false;
            pos += len;
            out += len;
        } else if (n != -128) {
            const size_t len = size_t(1 - n);
            if (end - pos < 1 || rowBytes - out < len) return false;
            pos += 1;
            out += len;
        }
    }
    return true;
}

bool readFileBytes(const std::string& path, std::vector<uint8_t>& bytes)
{
    // In one read: the JPEG and bitmap checks see large files. Only a
    // regular file is read, and a FIFO is refused without waiting on it.
    try {
        return readRegularFile(path, bytes, SIZE_MAX);
    } catch (const std::bad_alloc&) {
        bytes.clear();
        return false;
    }
}

namespace {

// Walks an Amiga picture's chunks inside its FORM: chunk(id, data, size)
// for each whole one, until it returns true (a decision, in decided) or the
// chunks end (false) or one runs past the form (false). chunky tells a
// "PBM " form from an "ILBM" one.
template <class Chunk>
bool walkIffChunks(ByteView b, bool& chunky, bool& decided, Chunk chunk)
{
    decided = false;
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "FORM") return false;
    const std::string type(b.begin() + 8, b.begin() + 12);
    chunky = type == "PBM ";
    if (!chunky && type != "ILBM") return false;
    const uint64_t formSize = getBE32(&b[4]);
    if (formSize < 4 || formSize > b.size() - 8) return false;
    const size_t end = size_t(8 + formSize);
    size_t pos = 12;
    while (end - pos >= 8) {
        const std::string id(b.begin() + long(pos), b.begin() + long(pos) + 4);
        const uint64_t size = getBE32(&b[pos + 4]);
        pos += 8;
        if (size > end - pos) return false;
        if (chunk(id, pos, size_t(size), decided)) return true;
        pos += size_t(size) + (size % 2);
        if (pos > end) return false;
    }
    return false;
}

} // namespace

std::optional<PictureSize> iffSides(ByteView b)
{
    bool chunky = false, decided = false;
    PictureSize sides;
    walkIffChunks(b, chunky, decided, [&](const std::string& id, size_t data, size_t size, bool& found) {
        if (id != "BMHD") return false;
        found = size >= 4;
        if (found) sides = {getBE16(&b[data]), getBE16(&b[data + 2])};
        return true;
    });
    return decided ? std::optional(sides) : std::nullopt;
}

bool iffStructureSound(ByteView b)
{
    bool chunky = false, sound = false;
    bool haveHeader = false;
    uint32_t w = 0, h = 0, planes = 0, masking = 0, compression = 0;
    walkIffChunks(b, chunky, sound, [&](const std::string& id, size_t data, size_t size, bool& decided) {
        if (id == "BMHD") {
            if (size < 20) return true;
            w = getBE16(&b[data]);
            h = getBE16(&b[data + 2]);
            planes = b[data + 8];
            masking = b[data + 9];
            compression = b[data + 10];
            if (!sideOk(w) || !sideOk(h) || compression > 1 || masking > 3) return true;
            if (chunky ? planes != 8 : !((planes >= 1 && planes <= 8) || planes == 24 || planes == 32)) return true;
            haveHeader = true;
        } else if (id == "CMAP") {
            if (size > 768) return true;
        } else if (id == "BODY") {
            if (!haveHeader) return true;
            // Chunky lines hold a byte per pixel; interleaved lines one
            // word-aligned row per plane, and one more for a mask.
            const size_t rowBytes = chunky ? (size_t(w) + 1) & ~size_t(1) : ((size_t(w) + 15) / 16) * 2;
            const size_t rowsPerLine = chunky ? 1 : planes + (masking == 1 ? 1 : 0);
            const size_t bodyEnd = data + size;
            decided = true;
            if (compression == 0) {
                decided = uint64_t(rowBytes) * rowsPerLine * h <= size;
                return true;
            }
            size_t p = data;
            for (size_t row = 0; row < size_t(h) * rowsPerLine && decided; ++row)
                decided = packBitsRowSound(b, p, bodyEnd, rowBytes);
            return true;
        }
        return false;
    });
    return sound;   // false too without a picture body
}

std::optional<PictureSize> cutSides(ByteView b)
{
    if (b.size() < 4) return std::nullopt;
    return PictureSize{getLE16(&b[0]), getLE16(&b[2])};
}

bool cutStructureSound(ByteView b)
{
    // Sides, a reserved word, and the first line's byte count.
    if (b.size() < 8) return false;
    const uint32_t w = getLE16(&b[0]), h = getLE16(&b[2]);
    if (!sideOk(w) || !sideOk(h)) return false;
    // The reader fills lines top-down until it has w * h pixels; a line
    // ends with a 0 followed by the next line's byte count.
    const uint64_t total = uint64_t(w) * h;
    uint64_t done = 0;
    uint32_t x = 0, line = 0;
    size_t pos = 8;
    while (done < total) {
        if (pos >= b.size()) return false;
        uint32_t count = b[pos++];
        if (count == 0) {
            if (++line >= h || b.size() - pos < 2) return false;
            pos += 2;
            x = 0;
            continue;
        }
        const bool run = count & 0x80;
        count &= 0x7F;
        if (x + count > w) return false;
        const size_t need = run ? 1 : count;
        if (b.size() - pos < need) return false;
        pos += need;
        x += count;
        done += count;
    }
    return true;
}

bool koalaStructureSound(ByteView b)
{
    if (b.size() == 10003) return b[0] == 0x00 && b[1] == 0x60;
    return b.size() == 10001;
}

bool pcdLengthSound(uint64_t fileSize) { return fileSize >= 0x30000u + 768u * 512u * 3u / 2u; }

std::optional<PictureSize> pixSides(ByteView b)
{
    if (b.size() < 10 || getBE16(&b[8]) != 24) return std::nullopt;
    return PictureSize{getBE16(&b[0]), getBE16(&b[2])};
}

bool pixStructureSound(ByteView b)
{
    if (b.size() < 10) return false;
    const uint32_t w = getBE16(&b[0]), h = getBE16(&b[2]), bpp = getBE16(&b[8]);
    if (!sideOk(w) || !sideOk(h) || bpp != 24) return false;
    // Runs of count, blue, green, red that add up to exactly w * h pixels.
    const uint64_t total = uint64_t(w) * h;
    uint64_t done = 0;
    for (size_t pos = 10; done < total; pos += 4) {
        if (b.size() - pos < 4) return false;
        done += b[pos];
        if (done > total) return false;
    }
    return true;
}

namespace {

bool picHeader(ByteView b)
{
    return b.size() >= 104 && getBE32(&b[0]) == 0x5380F634u && std::string(b.begin() + 88, b.begin() + 92) == "PICT";
}

} // namespace

std::optional<PictureSize> picSides(ByteView b)
{
    if (!picHeader(b)) return std::nullopt;
    return PictureSize{getBE16(&b[92]), getBE16(&b[94])};
}

bool picStructureSound(ByteView b)
{
    if (!picHeader(b)) return false;
    const uint32_t w = getBE16(&b[92]), h = getBE16(&b[94]);
    if (!sideOk(w) || !sideOk(h)) return false;
    struct Packet {
        uint32_t type, channels;
    };
    std::vector<Packet> packets;
    uint32_t allChannels = 0;
    size_t pos = 104;
    for (bool chained = true; chained;) {
        if (b.size() - pos < 4 || packets.size() >= 8) return false;
        chained = b[pos] != 0;
        const uint32_t size = b[pos + 1], type = b[pos + 2], mask = b[pos + 3];
        if (size != 8 || type > 2 || mask == 0 || (mask & 0x0F)) return false;
        uint32_t channels = 0;
        for (uint32_t m = mask; m; m &= m - 1) ++channels;
        packets.push_back({type, channels});
        allChannels |= mask;
        pos += 4;
    }
    // The reader keeps a picture without alpha in three bytes a pixel but
    // writes four, past its buffer; and it overruns uncompressed lines.
    if (!(allChannels & 0x10)) return false;
    for (const Packet& p : packets)
        if (p.type == 0) return false;
    // Every scan line of every packet: runs that never pass the line's end.
    for (uint32_t y = 0; y < h; ++y)
        for (const Packet& p : packets) {
            const size_t pixel = p.channels;
            if (p.type == 0) {
                const uint64_t need = uint64_t(w) * pixel;
                if (b.size() - pos < need) return false;
                pos += size_t(need);
                continue;
            }
            for (uint32_t left = w; left > 0;) {
                if (pos >= b.size()) return false;
                uint32_t count = b[pos++];
                size_t values = 1;   // pixels of data after the count
                if (p.type == 1) {
                } else if (count < 128) {
                    values = ++count;
                } else if (count == 128) {
                    if (b.size() - pos < 2) return false;
                    count = getBE16(&b[pos]);
                    pos += 2;
                } else {
                    count -= 127;
                }
                if (count == 0 || count > left || b.size() - pos < values * pixel) return false;
                pos += values * pixel;
                left -= count;
            }
        }
    return true;
}

std::optional<PictureSize> walSides(ByteView b)
{
    if (b.size() < 100) return std::nullopt;
    return PictureSize{getLE32(&b[32]), getLE32(&b[36])};
}

bool walStructureSound(ByteView b)
{
    if (b.size() < 100) return false;
    const uint32_t w = getLE32(&b[32]), h = getLE32(&b[36]);
    if (!sideOk(w) || !sideOk(h)) return false;
    for (int level = 0; level < 4; ++level) {
        const uint64_t lw = w >> level, lh = h >> level;
        const uint64_t offset = getLE32(&b[40 + 4 * level]);
        if (lw < 1 || lh < 1 || offset < 100 || offset + lw * lh > b.size()) return false;
    }
    return true;
}

std::optional<PictureSize> mdlSides(ByteView b)
{
    // The first texture's, the picture shown.
    if (b.size() < 244 || std::memcmp(b.data(), "IDST", 4) != 0 || getLE32(&b[180]) < 1) return std::nullopt;
    const uint64_t table = getLE32(&b[184]);
    if (table < 244 || table > b.size() || b.size() - table < 80) return std::nullopt;
    return PictureSize{getLE32(&b[size_t(table) + 68]), getLE32(&b[size_t(table) + 72])};
}

bool mdlStructureSound(ByteView b)
{
    if (b.size() < 244 || std::memcmp(b.data(), "IDST", 4) != 0) return false;
    const uint64_t count = getLE32(&b[180]), table = getLE32(&b[184]);
    if (count < 1 || table < 244 || table > b.size() || count > (b.size() - table) / 80) return false;
    // Each 80-byte record: name, flags, sides, and where its palette
    // indices start; 256 RGB palette entries follow them.
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* r = &b[size_t(table + 80 * i)];
        const uint32_t w = getLE32(r + 68), h = getLE32(r + 72);
        const uint64_t at = getLE32(r + 76);
        if (!sideOk(w) || !sideOk(h) || at > b.size() || uint64_t(w) * h + 768 > b.size() - at) return false;
    }
    return true;
}

std::optional<PictureSize> pcxSides(ByteView b)
{
    // The corners as the reader reads them, unsigned.
    if (b.size() < 128 || b[0] != 10) return std::nullopt;
    const int64_t x0 = getLE16(&b[4]), y0 = getLE16(&b[6]), x1 = getLE16(&b[8]), y1 = getLE16(&b[10]);
    if (x1 < x0 || y1 < y0) return std::nullopt;
    return PictureSize{x1 - x0 + 1, y1 - y0 + 1};
}

bool pcxStructureSound(ByteView b)
{
    if (b.size() < 128 || b[0] != 10 || b[2] > 1) return false;
    const uint32_t bpp = b[3], planes = b[65], bpl = getLE16(&b[66]);
    const int32_t x0 = int16_t(getLE16(&b[4])), y0 = int16_t(getLE16(&b[6]));
    const int32_t x1 = int16_t(getLE16(&b[8])), y1 = int16_t(getLE16(&b[10]));
    const int64_t w = int64_t(x1) - x0 + 1, h = int64_t(y1) - y0 + 1;
    if (w < 1 || h < 1 || !sideOk(uint64_t(w)) || !sideOk(uint64_t(h))) return false;
    const bool known = (bpp == 1 && (planes == 1 || planes == 4)) || (bpp == 4 && planes == 1)
                       || (bpp == 8 && (planes == 1 || planes == 3 || planes == 4));
    if (!known || uint64_t(bpl) * 8 < uint64_t(w) * bpp) return false;
    // An 8-bit palette picture keeps its palette in the last 769 bytes.
    const size_t end = (bpp == 8 && planes == 1) ? b.size() - std::min<size_t>(b.size(), 769) : b.size();
    if (end < 128) return false;
    // Version 5 puts a 256-colour picture's palette after a 0x0C mark at
    // the very end; a file cut short loses it first.
    if (b[1] == 5 && bpp == 8 && planes == 1 && (b.size() < 128 + 769 || b[b.size() - 769] != 0x0C)) return false;
    const uint64_t line = uint64_t(bpl) * planes;
    size_t pos = 128;
    if (b[2] == 0) return 128 + line * uint64_t(h) <= end;
    // Run-length lines: a run never reaches past the end of its scan line.
    for (int64_t y = 0; y < h; ++y)
        for (uint64_t done = 0; done < line;) {
            if (pos >= end) return false;
            const uint8_t c = b[pos++];
            uint64_t count = 1;
            if (c >= 0xC0) {
                count = c & 0x3F;
                if (pos >= end) return false;
                ++pos;
            }
            if (done + count > line) return false;
            done += count;
        }
    return true;
}

namespace {

// A portable map's header: its kind ('1' to '6'), sides, largest value (1
// for a bitmap), and where its pixels start (after the one white-space byte
// that ends the header).
struct PnmHeader {
    char kind = 0;
    uint64_t w = 0, h = 0, maxval = 1;
    size_t pixels = 0;
};

// The header, read as far as its sides when sidesOnly; nothing when it is
// not a portable map's or is cut short.
std::optional<PnmHeader> pnmHeader(ByteView b, bool sidesOnly)
{
    if (b.size() < 3 || b[0] != 'P' || b[1] < '1' || b[1] > '6') return std::nullopt;
    PnmHeader head;
    head.kind = char(b[1]);
    size_t pos = 2;
    // Header numbers separated by white space and "#" comments.
    auto number = [&](uint64_t& v) {
        while (pos < b.size()) {
            if (b[pos] == '#') {
                while (pos < b.size() && b[pos] != '\n' && b[pos] != '\r') ++pos;
            } else if (b[pos] == ' ' || b[pos] == '\t' || b[pos] == '\n' || b[pos] == '\r') {
                ++pos;
            } else {
                break;
            }
        }
        v = 0;
        size_t digits = 0;
        while (pos < b.size() && b[pos] >= '0' && b[pos] <= '9' && digits < 10) {
            v = v * 10 + uint64_t(b[pos++] - '0');
            ++digits;
        }
        return digits > 0;
    };
    if (!number(head.w) || !number(head.h)) return std::nullopt;
    if (sidesOnly) return head;
    const bool bitmap = head.kind == '1' || head.kind == '4';
    if (!bitmap && (!number(head.maxval) || head.maxval < 1 || head.maxval > 65535)) return std::nullopt;
    head.pixels = pos + 1;   // the one white-space byte before the pixels
    return head;
}

} // namespace

std::optional<PictureSize> pnmSides(ByteView b)
{
    const std::optional<PnmHeader> head = pnmHeader(b, true);
    if (!head) return std::nullopt;
    return PictureSize{int64_t(head->w), int64_t(head->h)};
}

bool pnmLengthSound(ByteView b)
{
    if (b.size() < 3 || b[0] != 'P' || b[1] < '1' || b[1] > '6') return false;
    const char kind = char(b[1]);
    if (kind <= '3') return true;   // text pixels: the reader fails on what is missing
    const std::optional<PnmHeader> head = pnmHeader(b, false);
    if (!head || !sideOk(head->w) || !sideOk(head->h)) return false;
    const uint64_t w = head->w, h = head->h;
    const uint64_t sample = head->maxval > 255 ? 2 : 1;
    const uint64_t need = kind == '4' ? (w + 7) / 8 * h : w * h * sample * (kind == '6' ? 3 : 1);
    return head->pixels <= b.size() && need <= b.size() - head->pixels;
}

std::optional<PictureSize> tgaSides(ByteView b)
{
    if (b.size() < 18) return std::nullopt;
    return PictureSize{getLE16(&b[12]), getLE16(&b[14])};
}

bool tgaStructureSound(ByteView b)
{
    if (b.size() < 18) return false;
    const uint32_t idLength = b[0], mapType = b[1], type = b[2];
    const uint64_t mapLength = getLE16(&b[5]), mapEntryBits = b[7];
    const uint32_t w = getLE16(&b[12]), h = getLE16(&b[14]), depth = b[16];
    if (w < 1 || h < 1 || mapType > 1) return false;
    if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
    const bool rle = type >= 9 && type <= 11;
    if (!rle && (type < 1 || type > 3)) return false;
    const uint64_t pixel = (depth + 7) / 8;
    const uint64_t start = 18 + idLength + (mapType ? mapLength * ((mapEntryBits + 7) / 8) : 0);
    if (start > b.size()) return false;
    const uint64_t total = uint64_t(w) * h;
    if (!rle) return total * pixel <= b.size() - start;
    // Run-length packets: a header byte, then one pixel (run) or count pixels.
    uint64_t done = 0;
    for (size_t pos = size_t(start); done < total;) {
        if (pos >= b.size()) return false;
        const uint8_t head = b[pos++];
        const uint64_t count = (head & 0x7Fu) + 1;
        const uint64_t bytes = (head & 0x80u) ? pixel : count * pixel;
        if (b.size() - pos < bytes || done + count > total) return false;
        pos += size_t(bytes);
        done += count;
    }
    return true;
}

std::optional<PictureSize> rasSides(ByteView b)
{
    if (b.size() < 32 || getBE32(&b[0]) != 0x59A66A95u) return std::nullopt;
    return PictureSize{getBE32(&b[4]), getBE32(&b[8])};
}

bool rasLengthSound(ByteView b)
{
    if (b.size() < 32 || getBE32(&b[0]) != 0x59A66A95u) return false;
    const uint32_t w = getBE32(&b[4]), h = getBE32(&b[8]), depth = getBE32(&b[12]), type = getBE32(&b[20]);
    const uint64_t mapLength = getBE32(&b[28]);
    if (!sideOk(w) || !sideOk(h)) return false;
    if (depth != 1 && depth != 8 && depth != 24 && depth != 32) return false;
    if (type == 2) return 32 + mapLength <= b.size();   // run-length lines: the reader stops at the end
    // Lines padded to a 16-bit boundary.
    const uint64_t line = (uint64_t(w) * depth + 15) / 16 * 2;
    return 32 + mapLength + line * h <= b.size();
}

namespace {

// A wireless bitmap's type 0 header: its sides, and where its pixels start.
struct WbmpHeader {
    uint64_t w = 0, h = 0;
    size_t pixels = 0;
};

std::optional<WbmpHeader> wbmpHeader(ByteView b)
{
    size_t pos = 0;
    // Multi-byte numbers: seven bits a byte, the top bit says "more".
    auto number = [&](uint64_t& v) {
        v = 0;
        for (int i = 0; i < 5; ++i) {
            if (pos >= b.size()) return false;
            const uint8_t c = b[pos++];
            v = (v << 7) | (c & 0x7F);
            if (!(c & 0x80)) return true;
        }
        return false;
    };
    uint64_t type = 0;
    WbmpHeader head;
    if (!number(type) || type != 0 || pos >= b.size()) return std::nullopt;
    if (b[pos++] & 0x80) return std::nullopt;   // extension headers
    if (!number(head.w) || !number(head.h)) return std::nullopt;
    head.pixels = pos;
    return head;
}

} // namespace

std::optional<PictureSize> wbmpSides(ByteView b)
{
    const std::optional<WbmpHeader> head = wbmpHeader(b);
    if (!head) return std::nullopt;
    return PictureSize{int64_t(head->w), int64_t(head->h)};
}

bool wbmpLengthSound(ByteView b)
{
    const std::optional<WbmpHeader> head = wbmpHeader(b);
    if (!head || !sideOk(head->w) || !sideOk(head->h)) return false;
    return head->pixels + (head->w + 7) / 8 * head->h <= b.size();
}

std::optional<PictureSize> pxrSides(ByteView b)
{
    if (b.size() < 1024) return std::nullopt;
    return PictureSize{getLE16(&b[418]), getLE16(&b[416])};
}

bool pxrLengthSound(ByteView b)
{
    if (b.size() < 1024) return false;
    const uint32_t h = getLE16(&b[416]), w = getLE16(&b[418]), kind = getLE16(&b[424]);
    const uint64_t channels = kind == 0x08 ? 1 : kind == 0x0E ? 3 : kind == 0x0F ? 4 : 0;
    if (!sideOk(w) || !sideOk(h) || channels == 0) return false;
    return 1024 + uint64_t(w) * h * channels <= b.size();
}

bool bmpStructureSound(ByteView b)
{
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return false;
    const uint64_t offBits = getLE32(&b[10]);
    const uint64_t infoSize = getLE32(&b[14]);
    if (infoSize < 12 || b.size() < 14 + infoSize) return false;
    int64_t w = 0, h = 0;
    uint32_t bpp = 0, compression = 0;
    uint64_t colours = 0, entry = 4;
    if (infoSize == 12) {   // OS/2 core header
        w = getLE16(&b[18]);
        h = getLE16(&b[20]);
        bpp = getLE16(&b[24]);
        entry = 3;
        // Its palette is what the pixel offset leaves room for, when the
        // offset points past the header: a core header has no count, and a
        // palette may be shorter than the depth allows.
        if (offBits >= 14 + 12 + 3) colours = (offBits - 14 - 12) / 3;
    } else if (infoSize >= 40) {
        w = int32_t(getLE32(&b[18]));
        h = int32_t(getLE32(&b[22]));
        bpp = getLE16(&b[28]);
        compression = getLE32(&b[30]);
        colours = getLE32(&b[46]);
    } else {
        return true;   // a short OS/2 header: the reader judges it
    }
    if (h < 0) h = -h;   // top-down lines
    if (w < 1 || !sideOk(uint64_t(w)) || !sideOk(uint64_t(h))) return false;
    if (bpp <= 8 && colours == 0) colours = uint64_t(1) << bpp;
    if (colours > 256) colours = 256;
    // The readers start at the pixel offset, or after the header and its
    // colour table when the offset points inside them.
    const uint64_t masks = infoSize == 40 && (compression == 3 || compression == 6) ? (compression == 3 ? 12 : 16) : 0;
    const uint64_t start = std::max<uint64_t>(offBits, 14 + infoSize + masks + (bpp <= 8 ? colours * entry : 0));
    if (start > b.size()) return false;
    if (compression == 0 || compression == 3 || compression == 6) {
        if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
        const uint64_t stride = (uint64_t(w) * bpp + 31) / 32 * 4;
        return stride * uint64_t(h) <= b.size() - start;
    }
    if (compression != 1 && compression != 2) return true;   // JPEG or PNG inside: the reader judges it
    if ((compression == 1 && bpp != 8) || (compression == 2 && bpp != 4)) return false;
    // Run-length pairs up to the end-of-picture code (or the last line's
    // end): a run, or an escape (0): end of line, end of picture, a jump,
    // or a literal padded to a whole word. The position they draw at is
    // followed: a run or a literal must end inside its line and a jump
    // inside the picture, for the reader clips or lets through what does
    // not and goes on drawing out of place.
    const uint64_t width = uint64_t(w), height = uint64_t(h);
    uint64_t x = 0, y = 0;
    for (size_t pos = size_t(start);;) {
        if (b.size() - pos < 2) return false;
        const uint8_t count = b[pos], value = b[pos + 1];
        pos += 2;
        if (count != 0) {
            if (width - x < count) return false;
            x += count;
        } else if (value == 0) {
            x = 0;
            if (++y >= height) return true;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (b.size() - pos < 2) return false;
            const uint8_t right = b[pos], lines = b[pos + 1];
            pos += 2;
            if (width - x < right || height - y <= lines) return false;
            x += right;
            y += lines;
        } else {
            if (width - x < value) return false;
            x += value;
            size_t bytes = compression == 1 ? value : (size_t(value) + 1) / 2;
            bytes += bytes & 1;
            if (b.size() - pos < bytes) return false;
            pos += bytes;
        }
    }
}

namespace {

// Counts the pixels a GIF picture's LZW codes give, as its readers decode
// them: a code is a colour, an entry of the table (a string of colours) or
// the entry about to be made (the previous string and its first colour
// again); each code after the first adds an entry, the code width grows a
// bit when the table reaches the next power of two, up to 12 bits, and a
// full table takes no more entries until a clear code empties it. Only the
// lengths of the strings are kept. The platform's reader fills the pixels
// the codes do not reach with a colour of its own, so the count must reach
// the picture's own width x height; codes after that are not looked at.
// A colour past 255 (possible with codes of more than 9 bits) is damage
// too: the readers keep a pixel in a byte, and one shows such a colour as
// another (300 as 44), the other refuses the picture.
class GifPixelCount {
public:
    GifPixelCount(int codeSize, uint64_t need) : codeSize_(codeSize), clear_(1u << codeSize), need_(need) { restart(); }

    // The codes in the next data block; false when they are damaged (a code
    // the table does not hold yet), which the readers each take their own
    // way.
    bool feed(const uint8_t* p, size_t n)
    {
        for (const uint8_t* const end = p + n; p < end && !finished(); ++p) {
            bits_ |= uint32_t(*p) << held_;
            held_ += 8;
            while (held_ >= width_ && !finished()) {
                const uint32_t code = bits_ & ((1u << width_) - 1);
                bits_ >>= width_;
                held_ -= width_;
                if (!take(code)) return false;
            }
        }
        return true;
    }
    // Every pixel of the picture given, or the end code read.
    bool finished() const { return ended_ || count_ >= need_; }
    bool whole() const { return count_ >= need_; }

private:
    void restart()
    {
        width_ = codeSize_ + 1;
        next_ = clear_ + 2;
        previous_ = 0;
    }
    bool take(uint32_t code)
    {
        if (code == clear_) {
            restart();
            return true;
        }
        if (code == clear_ + 1) {
            ended_ = true;
            return true;
        }
        if (code < clear_ && code > 255) return false;
        // The entry the previous code makes: its string and one colour.
        const bool adds = previous_ > 0 && next_ < kCodes;
        if (code > next_ || (code == next_ && !adds)) return false;
        if (adds) {
            length_[next_] = uint16_t(previous_ + 1);
            if (++next_ == (1u << width_) && width_ < 12) ++width_;
        }
        previous_ = code < clear_ ? 1 : length_[code];
        count_ += previous_;
        return true;
    }

    static constexpr uint32_t kCodes = 4096;
    const uint32_t codeSize_, clear_;
    const uint64_t need_;
    uint32_t width_ = 0, next_ = 0;
    uint32_t previous_ = 0;   // the length of the previous code's string; 0 after a clear code
    uint32_t bits_ = 0, held_ = 0;
    uint64_t count_ = 0;
    bool ended_ = false;
    uint16_t length_[kCodes];
};

// Walks a GIF to the end of its first picture's data (the only picture the
// reader takes); with countPixels the data's codes must give every pixel
// of that picture. tableBits receives the size in bits of the colour table
// that picture is drawn with (its own, else the global one; 0 for none) as
// soon as its descriptor is read, even when its data then proves cut.
bool walkGif(ByteView b, int& tableBits, bool countPixels)
{
    tableBits = 0;
    if (b.size() < 13 || std::memcmp(b.data(), "GIF8", 4) != 0 || (b[4] != '7' && b[4] != '9') || b[5] != 'a')
        return false;
    size_t pos = 13;
    auto skipTable = [&](uint8_t flags) {   // a colour table, when the flags hold one
        const size_t n = (flags & 0x80) ? size_t(3) << ((flags & 7) + 1) : 0;
        if (b.size() - pos < n) return false;
        pos += n;
        return true;
    };
    auto skipSubBlocks = [&] {   // length-prefixed blocks up to an empty one
        for (;;) {
            if (pos >= b.size()) return false;
            const size_t n = b[pos++];
            if (n == 0) return true;
            if (b.size() - pos < n) return false;
            pos += n;
        }
    };
    const uint8_t screenFlags = b[10];
    if (!skipTable(screenFlags)) return false;
    for (;;) {
        if (pos >= b.size()) return false;
        const uint8_t kind = b[pos++];
        if (kind == 0x21) {   // extension: a label, then its blocks
            if (pos >= b.size()) return false;
            ++pos;
            if (!skipSubBlocks()) return false;
        } else if (kind == 0x2C) {   // image: descriptor, colour table, code size, data
            if (b.size() - pos < 9) return false;
            const uint8_t flags = b[pos + 8];
            const uint8_t used = (flags & 0x80) ? flags : screenFlags;
            tableBits = (used & 0x80) ? (used & 7) + 1 : 0;
            const uint64_t pixels = uint64_t(getLE16(&b[pos + 4])) * getLE16(&b[pos + 6]);
            pos += 9;
            if (!skipTable(flags) || pos >= b.size()) return false;
            const int codeSize = b[pos++];
            if (!countPixels) return skipSubBlocks();
            // Codes of 2 to 11 bits of colour, whose first codes are 3 to 12
            // bits wide: no reader takes codes wider than 12 bits, and the
            // readers disagree on when the codes of 1 bit widen. Wider codes
            // than a table of 256 colours needs are rare but sound: the
            // platform's reader decodes them (giflib, which reads back only
            // the program's own GIFs, refuses them).
            if (codeSize < 2 || codeSize > 11) return false;
            GifPixelCount count(codeSize, pixels);
            for (;;) {
                if (pos >= b.size()) return false;
                const size_t n = b[pos++];
                if (n == 0) return count.whole();
                if (b.size() - pos < n) return false;
                if (!count.finished() && !count.feed(&b[pos], n)) return false;
                pos += n;
            }
        } else {
            return false;   // the trailer, or anything else, before any picture
        }
    }
}

// Bits per pixel of a PNG's header chunk: its sample depth times the
// samples of its colour type; 0 when it is no PNG.
int pngBitsPerPixel(const uint8_t* p, size_t n)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n < 26 || std::memcmp(p, kSignature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0) return 0;
    const int depth = p[24];
    switch (p[25]) {
    case 0: case 3: return depth;   // grey, palette
    case 2: return 3 * depth;       // red, green, blue
    case 4: return 2 * depth;       // grey and alpha
    case 6: return 4 * depth;       // red, green, blue and alpha
    default: return 0;
    }
}

} // namespace

bool gifStructureSound(ByteView b)
{
    int tableBits = 0;
    return walkGif(b, tableBits, true);
}

int storedBitsPerPixel(ByteView b)
{
    if (b.size() >= 30 && b[0] == 'B' && b[1] == 'M') {
        // The core header of OS/2 keeps its count at 24, every longer one at 28.
        return getLE32(&b[14]) == 12 ? getLE16(&b[24]) : getLE16(&b[28]);
    }
    if (b.size() >= 6 && std::memcmp(b.data(), "GIF8", 4) == 0) {
        int tableBits = 0;
        walkGif(b, tableBits, false);
        return tableBits;
    }
    // An icon or cursor directory: the first entry is the picture read. Its
    // image is a PNG or a bitmap header without the file header; the entry's
    // own count is a fallback, often left 0 by the tools that write them.
    if (b.size() >= 22 && getLE16(&b[0]) == 0 && (getLE16(&b[2]) == 1 || getLE16(&b[2]) == 2) && getLE16(&b[4]) >= 1) {
        const uint64_t at = getLE32(&b[18]);
        if (at < b.size()) {
            const uint8_t* image = &b[size_t(at)];
            const size_t left = b.size() - size_t(at);
            if (const int png = pngBitsPerPixel(image, left)) return png;
            if (left >= 16 && getLE32(image) >= 40) return getLE16(image + 14);
        }
        return getLE16(&b[12]);
    }
    return 0;
}

namespace {

// A progressive JPEG's scans each bring some coefficients (a band of the
// 64) of some components to some precision (their lowest bit sent); the
// decoder shows a file whose scans stop early, closed with an end marker,
// as what the scans so far held: blurred, or without colour. Such a file is
// whole only once every coefficient of every component of its frame has
// come to full precision.
// Start of frame: every C0 to CF but the Huffman table (C4), the
// arithmetic conditioning (CC) and the extension (C8) markers.
bool isFrameMarker(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

class ProgressiveScans {
public:
    // A start-of-frame segment: its marker, and its body of n bytes.
    void frame(uint8_t marker, const uint8_t* p, size_t n)
    {
        if (framed_) return;   // the first frame is the picture
        framed_ = true;
        progressive_ = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
        if (!progressive_ || n < 6) return;
        const size_t count = std::min<size_t>(p[5], (n - 6) / 3);
        for (size_t i = 0; i < count; ++i) components_.push_back({p[6 + 3 * i], {}});
        for (Component& c : components_) c.lowBit.fill(kNotSent);
    }
    // A start-of-scan segment's body of n bytes; false when it names a
    // component the frame does not hold or a band outside the 64.
    bool scan(const uint8_t* p, size_t n)
    {
        if (!progressive_) return true;
        if (n < 1 || n < 1 + 2 * size_t(p[0]) + 3) return false;
        const size_t count = p[0];
        const uint8_t first = p[1 + 2 * count], last = p[2 + 2 * count], low = p[3 + 2 * count] & 0x0F;
        if (first > last || last > 63) return false;
        for (size_t i = 0; i < count; ++i) {
            const auto c = std::find_if(components_.begin(), components_.end(),
                                        [id = p[1 + 2 * i]](const Component& k) { return k.id == id; });
            if (c == components_.end()) return false;
            std::fill(c->lowBit.begin() + first, c->lowBit.begin() + last + 1, low);
        }
        return true;
    }
    // Every coefficient of every component at full precision (or the
    // frame is not progressive).
    bool whole() const
    {
        return std::all_of(components_.begin(), components_.end(), [](const Component& c) {
            return std::all_of(c.lowBit.begin(), c.lowBit.end(), [](uint8_t bit) { return bit == 0; });
        });
    }

private:
    static constexpr uint8_t kNotSent = 0xFF;
    struct Component {
        uint8_t id;
        std::array<uint8_t, 64> lowBit;   // the lowest bit sent of each coefficient
    };
    bool framed_ = false;
    bool progressive_ = false;
    std::vector<Component> components_;
};

} // namespace

bool jpegStructureSound(ByteView b)
{
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    const uint8_t* const data = b.data();
    const size_t n = b.size();
    bool scanned = false;
    ProgressiveScans scans;
    size_t pos = 2;
    for (;;) {
        // The next marker: stray bytes before it are skipped as the
        // decoder does, and any number of 0xFF fill bytes.
        const void* ff = pos < n ? std::memchr(data + pos, 0xFF, n - pos) : nullptr;
        if (!ff) return false;
        pos = size_t(static_cast<const uint8_t*>(ff) - data);
        while (pos < n && data[pos] == 0xFF) ++pos;
        if (pos >= n) return false;
        const uint8_t m = data[pos++];
        if (m == 0xD9) return scanned && scans.whole();   // end of image; what follows is not ours
        if (m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD8)) continue;   // no length
        if (n - pos < 2) return false;
        const size_t len = getBE16(data + pos);
        if (len < 2 || n - pos < len) return false;
        if (isFrameMarker(m)) scans.frame(m, data + pos + 2, len - 2);
        if (m == 0xDA && !scans.scan(data + pos + 2, len - 2)) return false;
        pos += len;
        if (m != 0xDA) continue;
        // Start of scan: entropy-coded data runs to a marker that is
        // neither a stuffed 0xFF00 nor a restart.
        scanned = true;
        for (;;) {
            const void* next = pos < n ? std::memchr(data + pos, 0xFF, n - pos) : nullptr;
            if (!next) return false;
            size_t q = size_t(static_cast<const uint8_t*>(next) - data);
            const size_t marker = q;
            while (q < n && data[q] == 0xFF) ++q;
            if (q >= n) return false;
            if (data[q] == 0x00 || (data[q] >= 0xD0 && data[q] <= 0xD7)) {
                pos = q + 1;
                continue;
            }
            pos = marker;
            break;
        }
    }
}

std::optional<PictureSize> jpegFrameSize(ByteView b)
{
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    const uint8_t* const data = b.data();
    const size_t n = b.size();
    for (size_t pos = 2;;) {
        const void* ff = pos < n ? std::memchr(data + pos, 0xFF, n - pos) : nullptr;
        if (!ff) return std::nullopt;
        pos = size_t(static_cast<const uint8_t*>(ff) - data);
        while (pos < n && data[pos] == 0xFF) ++pos;
        if (pos >= n) return std::nullopt;
        const uint8_t m = data[pos++];
        if (m == 0xD9 || m == 0xDA) return std::nullopt;   // no frame before the picture's data
        if (m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD8)) continue;
        if (n - pos < 2) return std::nullopt;
        const size_t len = getBE16(data + pos);
        if (len < 2 || n - pos < len) return std::nullopt;
        if (isFrameMarker(m)) {
            if (len < 7) return std::nullopt;
            return PictureSize{int(getBE16(data + pos + 5)), int(getBE16(data + pos + 3))};
        }
        pos += len;
    }
}

namespace {

// The quoted strings of an X pixmap in order, as its reader takes them:
// from one double quote to the next, nothing escaped.
class XpmStrings {
public:
    explicit XpmStrings(ByteView b) : b_(b) {}
    bool next(std::string& out)
    {
        const void* open = pos_ < b_.size() ? std::memchr(b_.data() + pos_, '"', b_.size() - pos_) : nullptr;
        if (!open) return false;
        const size_t start = size_t(static_cast<const uint8_t*>(open) - b_.data()) + 1;
        const void* close = start < b_.size() ? std::memchr(b_.data() + start, '"', b_.size() - start) : nullptr;
        if (!close) return false;
        const size_t end = size_t(static_cast<const uint8_t*>(close) - b_.data());
        out.assign(b_.begin() + long(start), b_.begin() + long(end));
        pos_ = end + 1;
        return true;
    }

private:
    ByteView b_;
    size_t pos_ = 0;
};

// The first string's numbers: width, height, colours, characters a pixel.
struct XpmHeader {
    long w = 0, h = 0, colours = 0, cpp = 0;
};

std::optional<XpmHeader> xpmHeader(XpmStrings& strings)
{
    std::string line;
    XpmHeader head;
    if (!strings.next(line) ||
        std::sscanf(line.c_str(), "%ld %ld %ld %ld", &head.w, &head.h, &head.colours, &head.cpp) != 4)
        return std::nullopt;
    return head;
}

} // namespace

std::optional<PictureSize> xpmSides(ByteView b)
{
    XpmStrings strings(b);
    const std::optional<XpmHeader> head = xpmHeader(strings);
    if (!head) return std::nullopt;
    return PictureSize{head->w, head->h};
}

std::optional<std::vector<std::string>> xpmColourNames(ByteView b)
{
    XpmStrings strings(b);
    const std::optional<XpmHeader> head = xpmHeader(strings);
    if (!head || head->colours < 1 || head->cpp < 1 || head->cpp > 15) return std::nullopt;
    const long colours = head->colours, cpp = head->cpp;
    std::string line;
    static const char* const kKeys[] = {"c", "g", "g4", "m"};
    const auto isKey = [](const std::string& t) { return t == "c" || t == "g" || t == "g4" || t == "m" || t == "s"; };
    std::vector<std::string> names;
    for (long i = 0; i < colours; ++i) {
        if (!strings.next(line) || line.size() < size_t(cpp)) return std::nullopt;
        // The keys and values after the pixel's characters, in lower case.
        std::vector<std::string> tokens;
        std::string token;
        for (size_t k = size_t(cpp); k <= line.size(); ++k) {
            const char c = k < line.size() ? line[k] : ' ';
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
                if (!token.empty()) tokens.push_back(std::move(token));
                token.clear();
            } else {
                token += char(std::tolower(static_cast<unsigned char>(c)));
            }
        }
        auto key = tokens.end();
        for (const char* wanted : kKeys)
            if (key == tokens.end()) key = std::find(tokens.begin(), tokens.end(), wanted);
        if (key == tokens.end()) return std::nullopt;
        // The value: the words up to the next key, joined.
        std::string colour;
        for (auto t = key + 1; t != tokens.end() && !isKey(*t); ++t) colour += *t;
        if (colour.empty()) return std::nullopt;
        if (colour == "none") continue;
        if (colour[0] == '#') {
            const size_t digits = colour.size() - 1;
            const bool length = digits == 3 || digits == 4 || digits == 6 || digits == 8 || digits == 9 ||
                                digits == 12 || digits == 16;
            if (!length || !std::all_of(colour.begin() + 1, colour.end(),
                                        [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
                return std::nullopt;
            continue;
        }
        names.push_back(std::move(colour));
    }
    return names;
}

std::optional<PictureSize> sgiSides(ByteView b)
{
    if (b.size() < 512 || getBE16(&b[0]) != 474) return std::nullopt;
    const uint32_t dims = getBE16(&b[4]);
    return PictureSize{getBE16(&b[6]), dims >= 2 ? getBE16(&b[8]) : 1};
}

bool sgiStructureSound(ByteView b)
{
    if (b.size() < 512 || getBE16(&b[0]) != 474) return false;
    const uint32_t storage = b[2], bpc = b[3], dims = getBE16(&b[4]);
    // DevIL mixes up the bytes of 16-bit samples (and fails on run-length
    // ones): such a picture would come out wrong, so it is not handed over.
    if (storage > 1 || bpc != 1 || dims < 1 || dims > 3) return false;
    const uint32_t x = getBE16(&b[6]), y = dims >= 2 ? getBE16(&b[8]) : 1, z = dims == 3 ? getBE16(&b[10]) : 1;
    if (!sideOk(x) || !sideOk(y) || z < 1 || z > 4) return false;
    if (storage == 0) return 512 + uint64_t(x) * y * z <= b.size();
    // Run-length: a start and a length for every row of every channel,
    // then rows of runs (count in the low 7 bits of a byte; the top bit
    // marks a literal of count bytes, else one byte repeated), ended by a
    // zero count or by the row's length.
    const uint64_t rows = uint64_t(y) * z;
    if (512 + rows * 8 > b.size()) return false;
    for (uint64_t r = 0; r < rows; ++r) {
        const uint64_t start = getBE32(&b[size_t(512 + 4 * r)]);
        const uint64_t length = getBE32(&b[size_t(512 + 4 * (rows + r))]);
        if (start < 512 || start > b.size() || length > b.size() - start) return false;
        const size_t end = size_t(start + length);
        uint64_t out = 0;
        for (size_t pos = size_t(start); pos < end;) {
            const uint32_t v = b[pos++];
            const uint32_t count = v & 0x7F;
            if (count == 0) break;
            const size_t values = (v & 0x80) ? size_t(count) : 1;
            if (out + count > x || end - pos < values) return false;
            pos += values;
            out += count;
        }
        if (out != x) return false;
    }
    return true;
}

} // namespace tq

namespace tq {

namespace {

constexpr uint8_t kMng[8] = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t kJng[8] = {0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

} // namespace

std::optional<PictureSize> mngSides(ByteView b)
{
    // The signature, then the header chunk's length and type: the sides
    // open its data.
    if (b.size() < 24) return std::nullopt;
    const bool mng = std::memcmp(b.data(), kMng, 8) == 0 && std::memcmp(&b[12], "MHDR", 4) == 0;
    const bool jng = std::memcmp(b.data(), kJng, 8) == 0 && std::memcmp(&b[12], "JHDR", 4) == 0;
    if (!mng && !jng) return std::nullopt;
    return PictureSize{getBE32(&b[16]), getBE32(&b[20])};
}

bool mngStructureSound(ByteView b)
{
    if (b.size() < 8) return false;
    const bool mng = std::memcmp(b.data(), kMng, 8) == 0;
    const bool jng = std::memcmp(b.data(), kJng, 8) == 0;
    if (!mng && !jng) return false;
    const char* header = mng ? "MHDR" : "JHDR";
    size_t pos = 8;
    bool first = true;
    // Length, type, data, then a four-byte check value.
    while (pos + 12 <= b.size()) {
        const uint64_t length = getBE32(&b[pos]);
        const uint8_t* type = &b[pos + 4];
        if (length > 0x7FFFFFFF || length > b.size() - pos - 12) return false;   // data and check inside
        if (first && std::memcmp(type, header, 4) != 0) return false;
        first = false;
        // The end of the first picture, or of the stream: what follows may
        // be missing.
        if (std::memcmp(type, "IEND", 4) == 0 || (mng && std::memcmp(type, "MEND", 4) == 0)) return true;
        pos += 12 + size_t(length);
    }
    return false;   // no closing chunk inside the file
}

} // namespace tq

namespace tq {

bool tiffStructureSound(ByteView b)
{
    if (b.size() < 8) return false;
    const bool little = b[0] == 'I' && b[1] == 'I';
    if (!little && !(b[0] == 'M' && b[1] == 'M')) return false;
    const auto u16 = [&](size_t at) { return little ? uint32_t(getLE16(&b[at])) : uint32_t(getBE16(&b[at])); };
    const auto u32 = [&](size_t at) {
        return little ? uint32_t(getLE16(&b[at])) | uint32_t(getLE16(&b[at + 2])) << 16
                      : uint32_t(getBE16(&b[at])) << 16 | uint32_t(getBE16(&b[at + 2]));
    };
    // Only the classic layout is walked; the reader checks the rest itself.
    if (u16(2) != 42) return true;
    const size_t ifd = u32(4);
    if (ifd < 8 || ifd > b.size() - 2) return false;
    const size_t count = u16(ifd);
    if (count > (b.size() - ifd - 2) / 12) return false;

    // A SHORT or LONG entry: its type, count, and where its values start
    // (in the entry when they fit its four bytes).
    struct Entry {
        uint32_t type = 0, n = 0, value = 0;
        size_t at = 0;
    };
    // Value k of an entry, checked inside the file; false for another type.
    const auto valueAt = [&](const Entry& en, size_t k, uint64_t& v) {
        const size_t size = en.type == 3 ? 2 : en.type == 4 ? 4 : 0;
        if (size == 0 || k >= en.n) return false;
        size_t at = en.at;
        if (uint64_t(en.n) * size > 4) {
            at = en.value;
            if (at > b.size() || uint64_t(en.n) * size > b.size() - at) return false;
        }
        at += k * size;
        v = size == 2 ? u16(at) : u32(at);
        return true;
    };
    // Every value kept outside its entry (a colour map, the bits of each
    // sample, a resolution) lies inside the file: the reader drops a tag it
    // cannot read and goes on, so a cut colour map opens as a grey ramp.
    // Types it does not know it skips without reading.
    const auto valuesInsideFile = [&](uint32_t type, uint64_t n, uint64_t at) {
        static constexpr uint8_t kTypeSize[19] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
        const uint64_t size = type < std::size(kTypeSize) ? kTypeSize[type] * n : 0;
        return size <= 4 || (at <= b.size() && size <= b.size() - at);
    };
    Entry offsets, counts, bitsPerSample;
    uint64_t width = 0, height = 0, samples = 1, rowsPerStrip = UINT32_MAX, planar = 1, tileWidth = 0, tileLength = 0;
    uint32_t compression = 1;
    for (size_t i = 0; i < count; ++i) {
        const size_t e = ifd + 2 + 12 * i;
        const uint32_t tag = u16(e), type = u16(e + 2), n = u32(e + 4);
        const Entry entry{type, n, u32(e + 8), e + 8};
        if (!valuesInsideFile(type, n, entry.value)) return false;
        uint64_t first = 0;
        const bool scalar = valueAt(entry, 0, first);
        switch (tag) {
        case 256: width = scalar ? first : 0; break;
        case 257: height = scalar ? first : 0; break;
        case 258: bitsPerSample = entry; break;
        case 259: compression = scalar ? uint32_t(first) : 0; break;
        case 277: samples = scalar ? first : 0; break;
        case 278: rowsPerStrip = scalar ? first : 0; break;
        case 284: planar = scalar ? first : 0; break;
        case 322: tileWidth = scalar ? first : 0; break;
        case 323: tileLength = scalar ? first : 0; break;
        case 273: case 324: offsets = entry; break;
        case 279: case 325: counts = entry; break;
        default: break;
        }
    }
    if (offsets.n == 0) return true;   // no pixel data to check: the reader decides
    if (offsets.n != counts.n) return false;

    // What an uncompressed strip or tile must hold: its rows of whole
    // bytes. The reader takes a shorter count for a mistake and reads on
    // past it, into whatever follows (or the end of the file).
    uint64_t bits = 0;
    if (uint64_t one = 0; valueAt(bitsPerSample, 0, one)) bits = one;
    else if (bitsPerSample.n == 0) bits = 1;
    const bool separate = planar == 2;
    const uint64_t pixelBits = separate ? bits : bits * samples;
    const bool tiled = tileWidth > 0 || tileLength > 0;
    const bool measurable = compression == 1 && width >= 1 && height >= 1 && width <= uint64_t(kMaxPictureSide) &&
                            height <= uint64_t(kMaxPictureSide) && bits >= 1 && bits <= 64 && samples >= 1 &&
                            samples <= 16 && (!tiled || (tileWidth >= 1 && tileLength >= 1));
    const uint64_t planes = separate ? samples : 1;
    const uint64_t stripRows = std::max<uint64_t>(1, std::min(rowsPerStrip, height));
    const uint64_t stripsPerPlane = tiled ? 0 : (height + stripRows - 1) / stripRows;
    if (measurable) {
        // Every part of the picture needs its strip or tile.
        const uint64_t parts = tiled ? (width + tileWidth - 1) / tileWidth * ((height + tileLength - 1) / tileLength)
                                     : stripsPerPlane;
        if (uint64_t(offsets.n) < parts * planes) return false;
    }
    const auto neededBytes = [&](size_t k) -> uint64_t {
        if (!measurable) return 0;
        if (tiled) return (tileWidth * pixelBits + 7) / 8 * tileLength;
        const uint64_t first = (k % stripsPerPlane) * stripRows;
        if (first >= height) return 0;
        return (width * pixelBits + 7) / 8 * std::min(stripRows, height - first);
    };

    for (size_t k = 0; k < offsets.n; ++k) {
        uint64_t off = 0, len = 0;
        if (!valueAt(offsets, k, off) || !valueAt(counts, k, len)) return false;
        // Every strip (or tile) lies inside the file.
        if (off > b.size() || len > b.size() - off) return false;
        if (len < neededBytes(k)) return false;
        // A JPEG-compressed strip is a whole stream of its own: one cut short
        // or read from the wrong place decodes as garbage, not as the picture.
        if (compression == 7) {
            if (!jpegStructureSound(b.subspan(size_t(off), size_t(len)))) return false;
        }
    }
    return true;
}

} // namespace tq
