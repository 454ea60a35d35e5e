/*
 * Allocates, copies and clears the margin of the bordered pixel buffer, converts its 40-byte
 * header to and from little-endian bytes, and turns a margin-less record into a BMP file. Every
 * allocation goes through reserve, which always makes a fresh heap block and replaces the one
 * held, so allocating also ends any sharing with other holders. copyBytes reuses the current block
 * only when it has the source's size, is not shared and is not the source's own bytes. bmpFileOf
 * lays the 54 bytes written by writeBmpFileHead before the record's rows, unchanged.
 */
#include "core/BitsBuffer.h"

#include "core/PictureMemory.h"

#include <algorithm>

namespace tq {

void BitsBuffer::reserve(size_t n)
{
    auto fresh = std::make_shared<Bytes>();
    fresh->reserve(n);
    // Untouched until written: the advice decides the page size of the
    // first touch. Memory the heap hands back again is mapped already.
    adviseHugePages(fresh->data(), fresh->capacity());
    // Resizing after the advice is what first makes the bytes usable; the Uninitialised allocator
    // leaves them unwritten.
    fresh->resize(n);
    p_ = fresh->data();
    // Replacing block_ releases the old block if this buffer was its last holder.
    block_ = std::move(fresh);
    n_ = n;
}

void BitsBuffer::allocate(int w, int h, bool zero)
{
    // Sides are checked before byteSizeFor, so the size is computed only for 0..32767.
    if (w < 0 || h < 0 || w > kMaxPictureSide || h > kMaxPictureSide)
        throw std::length_error("picture size out of range");
    const size_t n = byteSizeFor(w, h);
    reserve(n);
    // forOverwrite passes false and skips this pass.
    if (zero) std::memset(p_, 0, n);
    w_ = w;
    h_ = h;
}

void BitsBuffer::copyBytes(const BitsBuffer& o)
{
    const size_t n = o.n_;
    // A block of the same size is overwritten in place, unless another
    // buffer holds it too.
    if (n_ != n || shared() || p_ == o.p_) {
        block_.reset();
        p_ = nullptr;
        n_ = 0;
        // A source of size 0 leaves this buffer unallocated; the caller still sets w_ and h_.
        if (n) reserve(n);
    }
    if (n) std::memcpy(p_, o.p_, n);
}

void BitsBuffer::clearMargin()
{
    if (!allocated()) return;
    // Detaches first, so other holders of the block keep their margin bytes.
    unshare();
    // Example: W = 10 gives a 56-byte row, with 8 margin bytes at each end.
    const size_t stride = 4u * static_cast<size_t>(w_ + 4);
    const size_t margin = 4u * kMargin;
    uint8_t* p = p_;
    // The first two rows are all margin. The loop clears both ends of each picture row, and the
    // last memset clears the two rows starting at row h_ + 2.
    std::memset(p, 0, stride * kMargin);
    for (int y = 0; y < h_; ++y) {
        uint8_t* r = p + stride * static_cast<size_t>(y + kMargin);
        std::memset(r, 0, margin);
        std::memset(r + stride - margin, 0, margin);
    }
    std::memset(p + stride * static_cast<size_t>(h_ + kMargin), 0, stride * kMargin);
}

void BitsHeader::writeTo(uint8_t* out) const
{
    // The offsets follow the 40-byte header layout; only biPlanes and biBitCount are 16-bit.
    putLE32(out + 0, static_cast<uint32_t>(biSize));
    putLE32(out + 4, static_cast<uint32_t>(biWidth));
    putLE32(out + 8, static_cast<uint32_t>(biHeight));
    putLE16(out + 12, static_cast<uint16_t>(biPlanes));
    putLE16(out + 14, static_cast<uint16_t>(biBitCount));
    putLE32(out + 16, static_cast<uint32_t>(biCompression));
    putLE32(out + 20, static_cast<uint32_t>(biSizeImage));
    putLE32(out + 24, static_cast<uint32_t>(biXPelsPerMeter));
    putLE32(out + 28, static_cast<uint32_t>(biYPelsPerMeter));
    putLE32(out + 32, static_cast<uint32_t>(biClrUsed));
    putLE32(out + 36, static_cast<uint32_t>(biClrImportant));
}

void writeBmpFileHead(int w, int h, uint8_t* out)
{
    // Negative sides count as 0 here, so the sizes written stay consistent with the pixel bytes.
    const size_t pixels = 4u * size_t(std::max(w, 0)) * size_t(std::max(h, 0));
    std::fill_n(out, kBmpFileHeadSize, uint8_t(0));
    out[0] = 'B';
    out[1] = 'M';
    // Offset 2 holds the total file size, offset 10 the start of the pixels (54, right after both
    // headers), and the information header begins at 14.
    putLE32(out + 2, uint32_t(kBmpFileHeadSize + pixels));
    putLE32(out + 10, uint32_t(kBmpFileHeadSize));
    BitsHeader::forDib(w, h).writeTo(out + 14);
}

std::vector<uint8_t> bmpFileOf(const DibRecord& record)
{
    const size_t pixels = 4u * size_t(std::max(record.width, 0)) * size_t(std::max(record.height, 0));
    // A record with fewer bytes than its sides need yields an empty vector, not a file.
    if (record.bits.size() < pixels) return {};
    std::vector<uint8_t> file(kBmpFileHeadSize + pixels);
    writeBmpFileHead(record.width, record.height, file.data());
    std::copy_n(record.bits.begin(), pixels, file.begin() + std::ptrdiff_t(kBmpFileHeadSize));
    return file;
}

BitsHeader BitsHeader::readFrom(const uint8_t* in)
{
    BitsHeader h;
    // Reads the same offsets writeTo writes, so a header written and read back compares equal.
    h.biSize = static_cast<int32_t>(getLE32(in + 0));
    h.biWidth = static_cast<int32_t>(getLE32(in + 4));
    h.biHeight = static_cast<int32_t>(getLE32(in + 8));
    h.biPlanes = static_cast<int16_t>(getLE16(in + 12));
    h.biBitCount = static_cast<int16_t>(getLE16(in + 14));
    h.biCompression = static_cast<int32_t>(getLE32(in + 16));
    h.biSizeImage = static_cast<int32_t>(getLE32(in + 20));
    h.biXPelsPerMeter = static_cast<int32_t>(getLE32(in + 24));
    h.biYPelsPerMeter = static_cast<int32_t>(getLE32(in + 28));
    h.biClrUsed = static_cast<int32_t>(getLE32(in + 32));
    h.biClrImportant = static_cast<int32_t>(getLE32(in + 36));
    return h;
}

void mAPI::MakeDibHeader(DibRecord& record, int32_t w, int32_t h)
{
    // The header is set even for an empty size, so a w of 0 gives biWidth 0.
    record.header = BitsHeader::forDib(w, h);
    if (w < 1 || h < 1) {
        record.width = record.height = 0;
        record.bits.clear();
        return;
    }
    record.width = w;
    record.height = h;
    record.bits.assign(4u * static_cast<size_t>(w) * static_cast<size_t>(h), 0);
}

} // namespace tq
