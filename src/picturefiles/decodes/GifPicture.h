// Reading a GIF's first picture straight through giflib: what the optimised
// save reads its GIF estimates back with, several times faster on a large
// picture than the platform's general loader.
#pragma once

#include "core/BitsBuffer.h"

#include "picturefiles/PictureFile.h"
#include "picturefiles/decodes/DecodedPixels.h"

#include <optional>
#include <string>

namespace tq {

// The first picture of the GIF in file on its logical screen, written into
// a buffer that make makes (blue, green, red, marker byte 0), interlaced
// rows in their places; pixels outside the picture and indices past the
// colour map are black. Nothing when the file is not a GIF giflib can read,
// holds no picture, has a side outside 1..kMaxPictureSide, or the memory
// cannot be had.
std::optional<BitsBuffer> loadGifPixels(ByteView file, const PixelsMaker& make);

} // namespace tq
