// A stranger's compressed bytes are inflated only by a decoder.
#include <zlib.h>
#include <cstddef>
bool inflatedHere(const unsigned char* stream, size_t size, unsigned char* out, size_t room)
{
    uLongf made = room;
    return ::uncompress(out, &made, stream, size) == Z_OK;
}
