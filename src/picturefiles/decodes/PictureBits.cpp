/*
 * Copies a picture record's 32-bit rows into a zeroed array of the asked size, cutting or padding.
 */
#include "picturefiles/decodes/PictureBits.h"

#include "picturefiles/decodes/FreeImageBridge.h"

#include <algorithm>
#include <cstring>

namespace tq::mBitmap {

std::vector<uint8_t> GetPictureBits(const DibRecord* picture, int32_t w, int32_t h)
{
    if (w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide) return {};
    std::vector<uint8_t> bits(4u * size_t(w) * size_t(h), 0);
    if (!mFormat::IsValidBitmap(picture)) return bits;
    const int32_t cols = std::min(w, picture->width);
    const int32_t rows = std::min(h, picture->height);
    // Only the overlap is copied: a 10-wide picture in a 16-wide array leaves 6 zero pixels per
    // row.
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(bits.data() + 4u * size_t(w) * size_t(y), picture->row(y), 4u * size_t(cols));
    return bits;
}

} // namespace tq::mBitmap
