#include "picturefiles/decodes/FreeImageFileLoad.h"

#include <FreeImage.h>

#include <climits>

namespace tq {

namespace {

// The handed bytes as the library reads a stream. The library's own memory
// stream copies a read item by item, and its decoders read a byte at a
// time into blocks of 4 KB: a call per byte of the file, slower than the
// decode of a thumbnail's picture. This one copies a read at once and
// otherwise behaves as the library's: only whole items count, a short read
// copies what is left and stands at the end, and a seek may go past the
// end (a read there gives nothing and comes back to the end).
struct Stream {
    const HandedBytes& bytes;
    long at;
};

long streamSize(const Stream& s) { return static_cast<long>(s.bytes.size()); }

unsigned readStream(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    auto* s = static_cast<Stream*>(handle);
    const long size_ = streamSize(*s);
    const unsigned long left = s->at < size_ ? static_cast<unsigned long>(size_ - s->at) : 0;
    const unsigned long whole = size ? std::min<unsigned long>(count, left / size) : count;
    const unsigned long wanted = whole < count ? left : whole * size;
    s->bytes.read(static_cast<uint64_t>(s->at), static_cast<uint8_t*>(buffer), wanted);
    s->at = whole < count ? size_ : s->at + static_cast<long>(wanted);
    return static_cast<unsigned>(whole);
}

unsigned writeNothing(void*, unsigned, unsigned, fi_handle) { return 0; }

int seekStream(fi_handle handle, long offset, int origin)
{
    auto* s = static_cast<Stream*>(handle);
    const long from = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? s->at : origin == SEEK_END ? streamSize(*s) : -1;
    if (from < 0 || offset < -from || (offset > 0 && from > LONG_MAX - offset)) return -1;
    s->at = from + offset;
    return 0;
}

long tellStream(fi_handle handle) { return static_cast<Stream*>(handle)->at; }

FreeImageIO streamCalls() { return FreeImageIO{&readStream, &writeNothing, &seekStream, &tellStream}; }

} // namespace

FIBITMAP* freeImageLoad(int format, const HandedBytes& bytes, int flags)
{
    if (bytes.size() > static_cast<uint64_t>(LONG_MAX)) return nullptr;
    Stream stream{bytes, 0};
    FreeImageIO io = streamCalls();
    return FreeImage_LoadFromHandle(FREE_IMAGE_FORMAT(format), &io, &stream, flags);
}

FIBITMAP* freeImageLoadBytes(int format, ByteView bytes, int flags)
{
    return freeImageLoad(format, HandedBytes::whole(bytes), flags);
}

int freeImageFileType(ByteView bytes)
{
    const HandedBytes whole = HandedBytes::whole(bytes);
    Stream stream{whole, 0};
    FreeImageIO io = streamCalls();
    return FreeImage_GetFileTypeFromHandle(&io, &stream, 16);
}

} // namespace tq
