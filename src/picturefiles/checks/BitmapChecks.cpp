#include "picturefiles/checks/BitmapChecks.h"

#include "picturefiles/checks/PngChecks.h"

#include "core/BitsBuffer.h"
#include "core/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace tq {

std::optional<PictureSize> bmpSides(ByteView b)
{
    // The file header (14 bytes), then the info header, which starts with
    // its own size.
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
    const uint32_t infoBytes = getLE32(&b[14]);
    if (infoBytes == 12) return PictureSize{getLE16(&b[18]), getLE16(&b[20])};
    // The later versions' sizes, which the readers know: another is no
    // bitmap of theirs.
    if (infoBytes != 40 && infoBytes != 52 && infoBytes != 56 && infoBytes != 64 && infoBytes != 108 &&
        infoBytes != 124)
        return std::nullopt;
    const int64_t h = int32_t(getLE32(&b[22]));
    return PictureSize{int32_t(getLE32(&b[18])), h < 0 ? -h : h};
}

std::optional<PictureSize> icoSides(ByteView b)
{
    if (b.size() < 6 || getLE16(&b[0]) != 0 || getLE16(&b[2]) != 1) return std::nullopt;
    const size_t count = getLE16(&b[4]);
    if (count == 0 || b.size() < 6 + 16 * count) return std::nullopt;
    PictureSize most{0, 0};
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = &b[6 + 16 * i];
        const uint64_t bytes = getLE32(e + 8), at = getLE32(e + 12);
        if (at >= b.size() || bytes > b.size() - at) return std::nullopt;
        PictureSize one{e[0] ? e[0] : 256, e[1] ? e[1] : 256};
        if (const std::optional<PictureSize> png = pngSides(b.subspan(size_t(at), size_t(bytes)))) one = *png;
        most.width = std::max(most.width, one.width);
        most.height = std::max(most.height, one.height);
    }
    return most;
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
        // A number of more digits than 64 bits surely hold is damage: cut
        // short, it would name a size the file never gave.
        v = 0;
        size_t digits = 0;
        while (pos < b.size() && b[pos] >= '0' && b[pos] <= '9') {
            if (++digits > 18) return false;
            v = v * 10 + uint64_t(b[pos++] - '0');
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
    // Text pixels: the reader fails on what is missing; sides too long to
    // read are refused as in the binary maps.
    if (kind <= '3') return pnmHeader(b, true).has_value();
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

namespace {

constexpr size_t kRawHead = 14;

} // namespace

std::optional<PictureSize> rawSides(ByteView b)
{
    if (b.size() < kRawHead) return std::nullopt;
    return PictureSize{int64_t(getLE32(&b[0])), int64_t(getLE32(&b[4]))};
}

bool rawLengthSound(ByteView b)
{
    if (b.size() < kRawHead) return false;
    const uint64_t w = getLE32(&b[0]), h = getLE32(&b[4]), depth = getLE32(&b[8]);
    const uint64_t pixelBytes = b[12], channelBytes = b[13];
    if (!sideOk(w) || !sideOk(h) || depth == 0) return false;
    if (pixelBytes == 0 || pixelBytes > 4 || (channelBytes != 1 && channelBytes != 2 && channelBytes != 4)) return false;
    // A plane is at most 32767 x 32767 x 16 bytes, which cannot wrap; the
    // planes are counted by division so that their product cannot either.
    const uint64_t plane = w * h * pixelBytes * channelBytes;
    return depth <= (b.size() - kRawHead) / plane;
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

} // namespace tq
