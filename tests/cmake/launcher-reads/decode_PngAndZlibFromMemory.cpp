// Decodes over memory, which a decoder in picturefiles/ makes and nothing
// else the launcher links may.
// names: png_image_begin_read_from_memory\n
#include <libdeflate.h>
#include <png.h>
#include <zlib.h>
#include <cstdint>
#include <span>
namespace tq {
// The simplified libpng API needs the version set before it begins reading, and png_image_free
// releases whatever begin_read allocated, whether or not the read succeeded.
bool pngFromMemory(std::span<const uint8_t> file)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const bool read = png_image_begin_read_from_memory(&image, file.data(), file.size()) != 0;
    png_image_free(&image);
    return read;
}
bool inflated(std::span<const uint8_t> stream, std::span<uint8_t> out)
{
    // size starts as out's capacity and uncompress sets it to the bytes written; if zlib fails,
    // libdeflate decodes the same stream into the same buffer.
    uLongf size = out.size();
    if (::uncompress(out.data(), &size, stream.data(), stream.size()) == Z_OK) return true;
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    const bool done = d && libdeflate_zlib_decompress(d, stream.data(), stream.size(), out.data(), out.size(),
                                                      nullptr) == LIBDEFLATE_SUCCESS;
    libdeflate_free_decompressor(d);
    return done;
}
}
