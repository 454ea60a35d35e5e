// The PNG library set to read handed bytes, as both PNG paths of the
// straight decodes use it: the source that reads the stream in order and
// lets the file's pages go behind it, the long jump that reports a
// failure, and the reader made and let go around one use.
//
// The library reports a failure by a long jump to the setjmp of the use:
// everything between that target and the library calls is plain data, so
// that no destructor is jumped over.
#pragma once

#include "picturefiles/HandedBytes.h"

#include <csetjmp>
#include <cstdint>

#include <png.h>

namespace tq::straight {

// For a reader at offset at of the stream, reading it in order: each
// megabyte, lets go of the file's pages more than a megabyte behind (the
// pieces lie in the file in order). forgotten is how far into the stream
// the file was let go so far.
void forgetBehind(const HandedBytes& input, const PictureFile* file, uint64_t at, uint64_t& forgotten);

struct PngSource {
    const HandedBytes* input;
    const PictureFile* file;
    uint64_t at;
    uint64_t forgotten;   // how far into the stream the file was let go
};

struct PngErrors {
    std::jmp_buf failed;
};

// Whether both PNG paths take a picture of this kind (its header's bit
// depth and colour type, and whether it has a transparent colour): 8-bit
// RGB or RGBA without one. FreeImage reads every other kind.
bool straightPngKind(int bitDepth, int colourType, bool transparent);

// The library's callbacks for a PngSource and a PngErrors.
void pngRead(png_structp png, png_bytep out, size_t n);
[[noreturn]] void pngFail(png_structp png, png_const_charp);
void pngWarning(png_structp, png_const_charp);

// The library's reading of a PNG from source, made and let go around one
// use (a function of plain data, see the head).
template <class Use>
bool withPngReader(PngSource& source, Use use)
{
    PngErrors err{};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, pngFail, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, pngRead);
    const bool done = use(png, info, err);
    png_destroy_read_struct(&png, &info, nullptr);
    return done;
}

} // namespace tq::straight
