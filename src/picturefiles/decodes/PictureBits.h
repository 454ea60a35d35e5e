// A picture record's pixels as a plain array of the size asked for, cut or
// padded, for a caller that lays them out itself (a stamp's pixels).
#pragma once

#include "core/BitsBuffer.h"

#include <cstdint>
#include <vector>

namespace tq::mBitmap {

// The pixels of picture as w x h 32-bit pixels (blue, green, red, fourth
// byte; channel fastest, then x, then y, rows top-down). A part outside the
// picture, or the whole array when picture is not a valid bitmap, stays 0.
// Empty when w or h is below 1 or above kMaxPictureSide.
std::vector<uint8_t> GetPictureBits(const DibRecord* picture, int32_t w, int32_t h);

} // namespace tq::mBitmap
