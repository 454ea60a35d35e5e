// The 24-bit pictures every writer receives, made from the program's rows
// of 4 bytes a pixel (blue, green, red, and a fourth byte that is never
// written), four pixels at a time, without a 24-bit copy of the whole
// picture where a BMP is written.
#pragma once

#include "core/PictureMemory.h"

#include <cstdint>
#include <functional>
#include <memory>

struct FIBITMAP;

namespace tq {

// Row y of a w x h picture, 4 bytes a pixel.
using RowSource = std::function<const uint8_t*(int32_t y)>;

// The picture as the 24-bit FreeImage image every writer receives, in a
// block of the program's own that FreeImage only borrows. An invalid
// picture (or no memory) gives no image.
class Rgb24Image {
public:
    Rgb24Image(int32_t w, int32_t h, const RowSource& rowAt);
    ~Rgb24Image();
    Rgb24Image(const Rgb24Image&) = delete;
    Rgb24Image& operator=(const Rgb24Image&) = delete;
    FIBITMAP* dib() const { return dib_; }

private:
    std::unique_ptr<PictureBlock> block_;
    FIBITMAP* dib_ = nullptr;
};

// A 24-bit BMP of the w x h picture into the empty file fd (left open), a
// band of rows at a time: the bytes FreeImage's writer gives a 24-bit image
// without flags (72 dots per inch, no compression, rows bottom-up, padding
// 0). False when a write failed or the file would pass 4 GB.
bool writeRgb24Bmp(int fd, int32_t w, int32_t h, const RowSource& rowAt);

} // namespace tq
