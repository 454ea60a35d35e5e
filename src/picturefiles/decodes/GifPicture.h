// Reading a GIF's first picture straight through giflib: what the optimised
// save reads its GIF estimates back with, several times faster on a large
// picture than the platform's general loader; and the common GIF opened as
// that loader decodes it, its rows written straight into the block.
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

// The first picture of the GIF in file as the platform's loader decodes it
// (PictureLoader.h), for the common kind (StraightGif.cpp says which), in
// one pass over its codes that also makes the check's count
// (gifStructureSound): written a row at a time into a block that make
// makes, blue, green, red and a marker byte of 0, margin 0. The file is to
// have passed the loader's size check (its claimed size).
struct GifRead {
    enum class Verdict {
        Decoded,   // pixels holds the picture
        Unsound,   // the check refuses the file
        Sound,     // the check takes it, but not this decode (an index past
                   // the table, no memory): the loader's matter
        Other,     // not the common kind, or not walked to its end: the
                   // check is still to be made
    };
    Verdict verdict = Verdict::Other;
    std::optional<BitsBuffer> pixels;
};
GifRead gifAsTheLoaderReadsIt(const PictureFile& file, const PixelsMaker& make);

} // namespace tq
