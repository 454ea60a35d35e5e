/*
 * Recognises an uncompressed 8-bit luminance DDS surface from its header alone and copies its grey
 * rows into a caller's buffer. planDdsLuminance gives Library for anything else, Refused for a
 * luminance surface with alpha or with sides out of range, and Own otherwise. decodeDdsLuminance
 * checks the plan again and checks the file's length before it copies.
 */
#include "picturefiles/decodes/DdsPixels.h"

#include "core/BitsBuffer.h"
#include "core/ByteOrder.h"

#include <cstring>

namespace tq {

namespace {

// The pixel format's flags.
constexpr uint32_t kAlphaPixels = 0x1;
constexpr uint32_t kFourCC = 0x4;
constexpr uint32_t kLuminance = 0x20000;

bool sideOk(uint32_t v) { return v >= 1 && v <= uint32_t(kMaxPictureSide); }

} // namespace

DdsLuminancePlan planDdsLuminance(const uint8_t* b, std::size_t n)
{
    DdsLuminancePlan plan;
    // The header's size field must be 124; the pixel format record starts 72 bytes into the
    // header, after the 4-byte mark.
    if (n < kDdsHeaderBytes || std::memcmp(b, "DDS ", 4) != 0 || getLE32(b + 4) != 124) return plan;
    // The pixel format record: its size, flags and bits a pixel.
    const uint8_t* format = b + 4 + 72;
    const uint32_t flags = getLE32(format + 4);
    if (getLE32(format) != 32 || (flags & kLuminance) == 0 || (flags & kFourCC) != 0 || getLE32(format + 12) != 8)
        return plan;
    plan.reader = DdsLuminancePlan::Reader::Refused;
    // The header stores the height before the width.
    const uint32_t height = getLE32(b + 12), width = getLE32(b + 16);
    if ((flags & kAlphaPixels) != 0 || !sideOk(width) || !sideOk(height)) return plan;
    plan.width = int(width);
    plan.height = int(height);
    plan.reader = DdsLuminancePlan::Reader::Own;
    return plan;
}

bool decodeDdsLuminance(const DdsLuminancePlan& plan, const uint8_t* file, std::size_t size, uint8_t* top,
                        std::ptrdiff_t pitch)
{
    if (plan.reader != DdsLuminancePlan::Reader::Own || plan.width < 1 || plan.width > kMaxPictureSide
        || plan.height < 1 || plan.height > kMaxPictureSide)
        return false;
    const uint64_t row = uint64_t(plan.width);
    // The pixel count is compared against what follows the header rather than added to it, so
    // nothing overflows. A 4 x 3 surface needs 12 bytes after the 128-byte header, so a 139-byte
    // file is refused.
    if (size < kDdsHeaderBytes || row * uint64_t(plan.height) > size - kDdsHeaderBytes) return false;
    const uint8_t* s = file + kDdsHeaderBytes;
    for (int y = 0; y < plan.height; ++y, s += row) std::memcpy(top + std::ptrdiff_t(y) * pitch, s, row);
    return true;
}

} // namespace tq
