// Sound files of every layout the program's parsers take, written by the
// libraries that write them in the wild (libpng, libjpeg-turbo, giflib,
// libtiff), small: the seeds of `make fuzz-seeds` (MakeSeeds.cpp). Each
// picture is a few pixels of a pattern that tells its rows and samples
// apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tq::seeds {

using Bytes = std::vector<uint8_t>;

// libpng: colour type 0, 2, 3, 4 or 6 at the depth given, interlaced or
// not, a tRNS chunk when transparent (grey, RGB and palette pictures), the
// stream made at the level, window (8 to 15 bits), strategy and filters
// given (PNG_ALL_FILTERS: each row the filter libpng finds best).
struct PngLayout {
    int w = 5, h = 4, colour = 2, depth = 8;
    bool interlaced = false, transparent = false;
    int level = 6, windowBits = 15, strategy = 0, filters = 0xF8;
};
Bytes libpngFile(const PngLayout& layout);

// libjpeg-turbo: three components sampled as given (1x1: 4:4:4, 2x2:
// 4:2:0, 2x1: 4:2:2), grey (one component) or CMYK (four, with Adobe's
// marker), progressive, with restarts every so many blocks, arithmetic
// coded, Huffman tables made for the picture.
struct JpegLayout {
    int w = 6, h = 4, components = 3, hSample = 2, vSample = 2;
    bool progressive = false, arithmetic = false, optimised = false;
    int restartBlocks = 0, quality = 75;
};
Bytes libjpegFile(const JpegLayout& layout);

// giflib: pictures on a screen, each of its own sides, place and colour
// table (the screen's when none), interlaced or not, a graphic control
// block with transparency, a comment, the looping application block.
struct GifPicture {
    int w = 5, h = 4, left = 0, top = 0;
    int localBits = 0;   // 0: the screen's table
    bool interlaced = false, transparent = false;
};
struct GifLayout {
    int w = 5, h = 4, screenBits = 4;   // screenBits 0: no screen table
    std::vector<GifPicture> pictures = {GifPicture{}};
    bool comment = false, looping = false, gif89 = true;
};
Bytes giflibFile(const GifLayout& layout);

// libtiff: a picture of the photometric kind, samples and depth given
// (extra samples as associated or unassociated alpha), in strips of so
// many rows or tiles of 16 x 16, contiguous or planar, stored or
// compressed (COMPRESSION_*), with the horizontal predictor, in either
// byte order, classic or BigTIFF, and a second directory when asked.
struct TiffLayout {
    int w = 5, h = 4, photometric = 2, samples = 3, depth = 8, extra = 0;
    int compression = 1, rowsPerStrip = 2;
    bool tiled = false, planar = false, predictor = false, bigEndian = false, big = false, twoPages = false;
};
Bytes libtiffFile(const TiffLayout& layout);

} // namespace tq::seeds
