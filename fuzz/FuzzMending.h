// What the fuzz targets make of libFuzzer's bytes before their parser sees
// them, so that a run reaches past the refusals random changes would meet
// first: a PNG's chunk CRCs and its stream's Adler-32 made right, a GIF's
// picture data coded again with codes a reader takes, and a TIFF's picture
// length read or set. Each leaves what it does not understand as it is.
#pragma once

#include "picturefiles/PictureFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tq::fuzzing {

// Random changes seldom keep a chunk's CRC or a stream's Adler-32 right,
// and both PNG paths refuse such a file alike. So the bytes are mended:
// the Adler-32 after the image data's deflate stream made that of what
// libdeflate makes of it (up to `most` bytes), then every chunk's CRC made
// right; a run then reaches where the inflates differ.
std::vector<uint8_t> mendedPng(ByteView b, size_t most);

// Random changes break a GIF's codes, so that nearly every file a run
// keeps is refused at its first picture's data. So each picture's data is
// coded again: its bytes taken as the picture's colour indices (repeated
// to fill it, each within the picture's colour table), coded with the
// smallest code size the file gives (2 to 8), clearing the table before it
// is full, as every reader takes; what comes before, between and after the
// pictures is kept. A picture of more than kMostMendedPixels is left as it
// is (a few bytes of a header claim millions), and so is a file that is no
// GIF.
inline constexpr uint64_t kMostMendedPixels = uint64_t(1) << 20;
std::vector<uint8_t> mendedGif(ByteView b);

// A classic TIFF's first directory: the picture's length, the rows a strip
// holds and the strips.
struct TiffStrips {
    uint32_t length = 0, rowsPerStrip = 0, strips = 0;
    size_t lengthAt = 0;    // where the length's value lies in the file
    bool lengthShort = false;
};
std::optional<TiffStrips> tiffStrips(ByteView b);
// The TIFF with its picture's length set to `length` (nothing when its
// length cannot be found, or does not fit the field's type).
std::optional<std::vector<uint8_t>> tiffWithLength(ByteView b, uint32_t length);

} // namespace tq::fuzzing
