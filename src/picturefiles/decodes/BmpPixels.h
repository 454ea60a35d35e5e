// The Windows bitmaps whose pixels the program decodes itself, because the
// platform's reader gets them wrong:
//
// - 16 bits a pixel (plain 5-5-5 or with bit-field masks) and 32 bits a
//   pixel with bit-field masks. The platform reader scales a channel by a
//   whole factor, so a 5-bit 31 becomes 248 and a channel wider than 8 bits
//   becomes 0. Here each channel is taken by its mask and widened by copying
//   its top bits into its low ones, so its largest value is 255; a channel
//   wider than 8 bits keeps its top 8 bits. Masks that cannot be scaled (a
//   channel without bits, gaps, one overlapping another, bits above the
//   pixel's) are refused rather than shown as a black or wrong picture;
//   three empty masks stand for the plain layout (5-5-5, 8-8-8). The alpha
//   mask is not read: the fourth byte of a decoded pixel is always 0.
// - OS/2 core-header (12-byte) palette pictures. The platform reader reads
//   a full palette (2, 16 or 256 colours) whatever the file holds, so a
//   shorter palette takes pixels for colours. Here the palette is what lies
//   between the header and the pixel offset; an index past it shows black.
//
// Every other bitmap (24 bits, 32 bits without masks, the palette pictures
// of the longer headers, run-length pictures) is left to the platform
// reader. The header variants taken are those the platform reader accepts
// (information headers of 12, 40, 64, 108 and 124 bytes, one plane), and
// the 52- and 56-byte headers some tools write for bit-field pictures
// (the plain header with its masks inside it), which that reader refuses:
// only the 16- and 32-bit pictures decoded here open from those.
//
// Plain C++: the loader reads the file and hands its bytes over.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tq {

// The bytes planBmp needs from the start of a file: the file header, the
// longest information header and the three masks that may follow a
// shorter one.
inline constexpr std::size_t kBmpPlanBytes = 14 + 124 + 12;

struct BmpPlan {
    enum class Reader {
        Platform,   // none of those decoded here: the platform reader's
        Own,        // decoded here (BmpRowDecoder)
        Refused,    // one of those decoded here, but unsound (its masks, its sides)
    };
    Reader reader = Reader::Platform;
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    uint64_t pixelOffset = 0;   // where the first stored line starts
    uint64_t stride = 0;        // bytes a stored line takes, padding included
    // Direct colour (16 and 32 bits): red, green, blue.
    std::array<uint32_t, 3> masks{};
    // Palette pictures (OS/2 core header): 3-byte entries, blue, green, red.
    uint64_t paletteOffset = 0;
    uint32_t paletteEntries = 0;
};

// How the file that starts with head (n bytes: kBmpPlanBytes, or the whole
// file when shorter) is read. Nothing in the plan is checked against the
// file's length; BmpRowDecoder::start does that.
BmpPlan planBmp(const uint8_t* head, std::size_t n);

// Decodes an Own plan over the file's bytes (from its start; what follows
// the last stored line may be left out), a row at a time.
class BmpRowDecoder {
public:
    // False when the plan is not Own, its sides are outside
    // 1..kMaxPictureSide, or the file (size bytes) does not hold every byte
    // the plan reads. The file must outlive the decoder.
    bool start(const BmpPlan& plan, const uint8_t* file, std::size_t size);
    // Row y of the picture (top-down) into out: 4 * width bytes, blue,
    // green, red, 0. Only after start succeeded.
    void row(int y, uint8_t* out) const;

private:
    // A channel of a direct-colour pixel: (pixel >> shift) & mask, at most
    // 8 bits, widened to 0..255 by the table.
    struct Channel {
        uint32_t shift = 0;
        uint32_t mask = 0;
        std::array<uint8_t, 256> widened{};
    };
    BmpPlan plan_;
    const uint8_t* pixels_ = nullptr;
    std::array<Channel, 3> channels_{};           // blue, green, red
    std::array<uint32_t, 256> palette_{};         // blue, green, red, 0 in memory order
};

} // namespace tq
