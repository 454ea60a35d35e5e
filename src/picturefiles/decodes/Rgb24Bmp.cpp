#include "picturefiles/decodes/Rgb24Bmp.h"

#include "core/BitsBuffer.h"
#include "core/ByteOrder.h"
#include "platform/PictureFiles.h"

#include <FreeImage.h>
#include <fcntl.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <vector>

namespace tq {

namespace {

// w pixels of 4 bytes (blue, green, red, unused) as 3 bytes each: four
// pixels (two 64-bit words) become one 64-bit and one 32-bit word.
void packRgb24(const uint8_t* s, uint8_t* d, int32_t w)
{
    static_assert(std::endian::native == std::endian::little, "the words are read and written little-endian");
    int32_t x = 0;
    for (; x + 4 <= w; x += 4, s += 16, d += 12) {
        uint64_t a, b;
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + 8, 8);
        const uint64_t low = (a & 0xFFFFFFu) | ((a >> 8) & 0xFFFFFF000000ull) | (b << 48);
        const uint32_t high = uint32_t((b >> 16) & 0xFFu) | uint32_t(((b >> 32) & 0xFFFFFFu) << 8);
        std::memcpy(d, &low, 8);
        std::memcpy(d + 8, &high, 4);
    }
    for (; x < w; ++x, s += 4, d += 3) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
    }
}

} // namespace

Rgb24Image::Rgb24Image(int32_t w, int32_t h, const RowSource& rowAt)
{
    const size_t pitch = (size_t(w) * 3 + 3) & ~size_t(3);
    block_ = std::make_unique<PictureBlock>(pitch * size_t(h));
    if (!block_->data()) return;
    for (int32_t y = 0; y < h; ++y) {
        // FreeImage keeps its lines bottom-up.
        uint8_t* line = block_->data() + pitch * size_t(h - 1 - y);
        packRgb24(rowAt(y), line, w);
        for (size_t pad = size_t(w) * 3; pad < pitch; ++pad) line[pad] = 0;
    }
    dib_ = FreeImage_ConvertFromRawBitsEx(FALSE, block_->data(), FIT_BITMAP, w, h, int(pitch), 24, FI_RGBA_RED_MASK,
                                          FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, FALSE);
}

Rgb24Image::~Rgb24Image()
{
    if (dib_) FreeImage_Unload(dib_);
}

bool writeRgb24Bmp(int fd, int32_t w, int32_t h, const RowSource& rowAt)
{
    constexpr size_t kHeadBytes = 14 + BitsHeader::kSize;
    const size_t pitch = (size_t(w) * 3 + 3) & ~size_t(3);
    const uint64_t fileBytes = kHeadBytes + uint64_t(pitch) * uint64_t(h);
    if (fileBytes > UINT32_MAX) return false;
    uint8_t head[kHeadBytes] = {};
    head[0] = 'B';
    head[1] = 'M';
    putLE32(head + 2, uint32_t(fileBytes));
    putLE32(head + 10, uint32_t(kHeadBytes));
    BitsHeader info;
    info.biSize = int32_t(BitsHeader::kSize);
    info.biWidth = w;
    info.biHeight = h;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biXPelsPerMeter = 2835;   // 72 dots per inch
    info.biYPelsPerMeter = 2835;
    info.writeTo(head + 14);

    // About 1 MB of rows per write.
    const int32_t bandRows = int32_t(std::clamp<size_t>((size_t(1) << 20) / pitch, 1, size_t(h)));
    std::vector<uint8_t> band(size_t(bandRows) * pitch, 0);
    // The file's blocks are taken before it is written: a disk too full for
    // it fails here, and the rename over an old file does not have to
    // allocate them all at once (which costs more than the writing itself).
    // A file system without the call is written as it is.
    bool ok = true;
    if (::fallocate(fd, 0, 0, off_t(fileBytes)) != 0 && errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL)
        ok = false;
    ok = ok && writeAll(fd, head, kHeadBytes);
    for (int32_t done = 0; ok && done < h;) {
        const int32_t n = std::min(bandRows, h - done);
        for (int32_t i = 0; i < n; ++i) {
            // The file's lines run bottom-up.
            packRgb24(rowAt(h - 1 - (done + i)), band.data() + pitch * size_t(i), w);
        }
        ok = writeAll(fd, band.data(), pitch * size_t(n));
        done += n;
    }
    return ok;
}

} // namespace tq
