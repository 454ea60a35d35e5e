/*
 * Inflates a zlib stream into out with libdeflate; a failed allocation gives false, and the
 * decompressor is freed on both paths.
 */
#include <libdeflate.h>
#include <cstddef>
bool inflatedHere(const void* stream, size_t size, void* out, size_t room)
{
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    const bool done = d && libdeflate_zlib_decompress(d, stream, size, out, room, nullptr) == LIBDEFLATE_SUCCESS;
    libdeflate_free_decompressor(d);
    return done;
}
