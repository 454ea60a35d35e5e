/*
 * Decodes the first frame of an in-memory GIF through giflib into a 32-bit buffer. giflib pulls
 * its bytes through readGifBytes, which moves a cursor in GifBytes. The whole file is slurped, and
 * the frame's own colour map (or else the global one) becomes a 256-entry lookup. Each row is
 * cleared to black, then filled by lookup where the frame covers it, and the giflib handle is
 * closed before returning.
 */
#include "picturefiles/decodes/GifPicture.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>

namespace tq {

namespace {

struct GifBytes {
    ByteView file;
    size_t at = 0;
};

int readGifBytes(GifFileType* gif, GifByteType* out, int n)
{
    auto* in = static_cast<GifBytes*>(gif->UserData);
    // Negative requests count as 0, and reads stop at the end: with 10 bytes left and n = 256,
    // take is 10, and the short count tells giflib the data ran out.
    const size_t take = std::min(size_t(std::max(n, 0)), in->file.size() - in->at);
    std::copy_n(in->file.data() + in->at, take, out);
    in->at += take;
    return int(take);
}

} // namespace

std::optional<BitsBuffer> loadGifPixels(ByteView file, const PixelsMaker& make)
{
    int err = 0;
    GifBytes in{file};
    GifFileType* gif = DGifOpen(&in, readGifBytes, &err);
    if (!gif) return std::nullopt;
    std::optional<BitsBuffer> result;
    const int w = gif->SWidth, h = gif->SHeight;
    if (w >= 1 && h >= 1 && w <= kMaxPictureSide && h <= kMaxPictureSide && DGifSlurp(gif) == GIF_OK
        && gif->ImageCount >= 1) {
        const SavedImage& image = gif->SavedImages[0];
        const GifImageDesc& desc = image.ImageDesc;
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        // Every index maps to a colour; those past the map to black.
        std::array<uint32_t, 256> colours{};
        if (map)
            for (int i = 0; i < std::min(map->ColorCount, 256); ++i)
                colours[size_t(i)] = uint32_t(map->Colors[i].Blue) | uint32_t(map->Colors[i].Green) << 8
                                     | uint32_t(map->Colors[i].Red) << 16;
        try {
            BitsBuffer bits = make(w, h);
            // The part of the picture that lies on the screen.
            const int left = std::max(0, desc.Left), top = std::max(0, desc.Top);
            // Clips the frame to the screen: with w = 100, Left = 90 and Width = 20, right is 100.
            const int right = std::min(w, desc.Left + desc.Width), bottom = std::min(h, desc.Top + desc.Height);
            const bool drawn = image.RasterBits && desc.Width > 0;
            bits.writeRows([&](int y, uint8_t* d) {
                uint32_t* o = reinterpret_cast<uint32_t*>(d);
                std::fill(o, o + w, 0u);
                if (!drawn || y < top || y >= bottom) return;
                const GifByteType* s = image.RasterBits + size_t(y - desc.Top) * size_t(desc.Width);
                // Raster rows run relative to the frame's own top and left, hence y - desc.Top and
                // x - desc.Left.
                for (int x = left; x < right; ++x) o[x] = colours[s[x - desc.Left]];
            });
            result = std::move(bits);
        } catch (const std::bad_alloc&) {
            // Running out of memory gives no result rather than letting the exception escape.
            result.reset();
        } catch (const std::length_error&) {
            result.reset();
        }
    }
    DGifCloseFile(gif, &err);
    return result;
}

} // namespace tq
