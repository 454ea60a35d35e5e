// libpng's simplified reader over memory decodes as surely as its reader
// by a name.
#include <png.h>
#include <cstddef>
bool pngFromMemory(const void* bytes, size_t size)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const bool read = png_image_begin_read_from_memory(&image, bytes, size) != 0;
    png_image_free(&image);
    return read;
}
