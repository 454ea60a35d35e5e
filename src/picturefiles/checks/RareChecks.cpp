#include "picturefiles/checks/RareChecks.h"

#include "core/BitsBuffer.h"
#include "core/ByteOrder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace tq {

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

// Each is read as the platform's reader reads it, after white space, a
// sign allowed; one past the range of a long is damage (read as the
// largest long, it would name a size the file never gave).
std::optional<XpmHeader> xpmHeader(XpmStrings& strings)
{
    std::string line;
    if (!strings.next(line)) return std::nullopt;
    XpmHeader head;
    const char* at = line.c_str();
    for (long* v : {&head.w, &head.h, &head.colours, &head.cpp}) {
        char* end = nullptr;
        errno = 0;
        *v = std::strtol(at, &end, 10);
        if (end == at || errno == ERANGE) return std::nullopt;
        at = end;
    }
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
