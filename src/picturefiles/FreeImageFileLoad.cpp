#include "picturefiles/FreeImageFileLoad.h"

#include <FreeImage.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace tq {

namespace {

// Bytes in memory as the library reads a stream. The library's own memory
// stream copies a read item by item, and its decoders read a byte at a
// time into blocks of 4 KB: a call per byte of the file, slower than the
// decode of a thumbnail's picture. This one copies a read at once and
// otherwise behaves as the library's: only whole items count, a short read
// copies what is left and stands at the end, and a seek may go past the
// end (a read there gives nothing and comes back to the end).
struct MemoryStream {
    const uint8_t* data;
    long size;
    long at;
};

unsigned readStream(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    auto* s = static_cast<MemoryStream*>(handle);
    const unsigned long left = s->at < s->size ? static_cast<unsigned long>(s->size - s->at) : 0;
    const unsigned long whole = size ? std::min<unsigned long>(count, left / size) : count;
    const unsigned long bytes = whole * size;
    if (bytes) std::memcpy(buffer, s->data + s->at, bytes);
    s->at += static_cast<long>(bytes);
    if (whole < count) {
        const long rest = s->size - s->at;
        if (rest > 0) std::memcpy(static_cast<uint8_t*>(buffer) + bytes, s->data + s->at, static_cast<size_t>(rest));
        s->at = s->size;
    }
    return static_cast<unsigned>(whole);
}

unsigned writeNothing(void*, unsigned, unsigned, fi_handle) { return 0; }

int seekStream(fi_handle handle, long offset, int origin)
{
    auto* s = static_cast<MemoryStream*>(handle);
    const long from = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? s->at : origin == SEEK_END ? s->size : -1;
    if (from < 0 || offset < -from || (offset > 0 && from > LONG_MAX - offset)) return -1;
    s->at = from + offset;
    return 0;
}

long tellStream(fi_handle handle) { return static_cast<MemoryStream*>(handle)->at; }

} // namespace

FIBITMAP* freeImageLoadBytes(int format, const uint8_t* bytes, size_t size, int flags)
{
    if (size > static_cast<size_t>(LONG_MAX)) return nullptr;
    MemoryStream stream{bytes, static_cast<long>(size), 0};
    FreeImageIO io{&readStream, &writeNothing, &seekStream, &tellStream};
    return FreeImage_LoadFromHandle(FREE_IMAGE_FORMAT(format), &io, &stream, flags);
}

FIBITMAP* freeImageLoad(int format, const std::string& path, const std::vector<uint8_t>& bytes, int flags)
{
    if (bytes.empty()) return FreeImage_Load(FREE_IMAGE_FORMAT(format), path.c_str(), flags);
    return freeImageLoadBytes(format, bytes.data(), bytes.size(), flags);
}

} // namespace tq
