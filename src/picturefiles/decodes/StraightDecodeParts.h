// What the JPEG and PNG paths of the straight decodes share behind
// StraightDecodes.h: how far behind the read the file's pages are let go,
// and the clearing of the marker byte the libraries fill.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tq::straight {

// How far behind the read the file's pages are let go: the libraries read
// in order, and look back at most a little.
inline constexpr size_t kKeptBehind = size_t(1) << 20;

// Sets the fourth byte of each of the w pixels of row to 0, the mark of a
// pixel of the picture (a library writes 255 or the alpha there).
inline void clearMarkers(uint8_t* row, int w)
{
    uint32_t* p = reinterpret_cast<uint32_t*>(row);
    for (int x = 0; x < w; ++x) p[x] &= 0x00FFFFFFu;
}

} // namespace tq::straight
