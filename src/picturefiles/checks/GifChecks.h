// The GIF check, which counts the pixels the first picture's codes give,
// and the depth a bitmap, GIF or icon file keeps its picture in, read from
// its headers (a GIF's is its colour table's, found by walking it).
#pragma once

#include "picturefiles/checks/StructureCheck.h"

#include <cstdint>
#include <optional>

namespace tq {

// The sides a GIF's headers claim: its logical screen's, which the readers
// decode its first picture onto, or its first picture's where that is
// wider or taller.
std::optional<PictureSize> gifSides(ByteView bytes);

// Where a GIF's first picture lies on its screen, as its descriptor gives
// it: the column and row of its top-left pixel and its sides. Nothing when
// no descriptor is reached.
struct GifPlace {
    int left = 0, top = 0, width = 0, height = 0;
};
std::optional<GifPlace> gifFirstPlace(ByteView bytes);

// The pixels a GIF picture's codes may give past its last one when it is
// small: the string of a full table, the most one code gives (a larger
// picture's may give as many again as it has). The platform's reader
// decodes them all and draws none.
inline constexpr uint64_t kMostGifPixelsPast = 4096;

// GIF: blocks walked to the end of the first picture's data (the only
// picture the reader takes), whose codes must give every pixel of that
// picture's own width x height (the platform's reader fills the rest with a
// colour of its own) and no more than as many again past it (that reader
// decodes them all, for nothing); extensions before it must be whole too.
bool gifStructureSound(ByteView bytes);
// The bits per pixel a Windows bitmap, a GIF or an icon or cursor file
// keeps its (first) picture in, read from its headers: the bitmap's bit
// count, the size in bits of the GIF picture's colour table, the first
// icon's own bitmap or PNG depth. 0 for other files, or when the headers
// say nothing.
int storedBitsPerPixel(ByteView bytes);

} // namespace tq
