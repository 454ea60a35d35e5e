/*
 * Keeps the decode room in a file-level value that setDecodeRoom sets and pictureSizeRefusal
 * reads, and wraps a decode's buffer or refusal into the OpenedPixels handed back.
 */
#include "picturefiles/decodes/DecodedPixels.h"

#include "core/PictureMemory.h"
#include "picturefiles/PictureBudget.h"

#include <string>
#include <utility>

namespace tq {

BitsBuffer heapPixels(int w, int h) { return BitsBuffer::forOverwrite(w, h); }

namespace {
uint64_t decodeRoom = 0;
} // namespace

void setDecodeRoom(uint64_t pictureBytes) { decodeRoom = pictureBytes; }

std::optional<PictureRefusal> pictureSizeRefusal(int64_t w, int64_t h)
{
    // A side over the program's largest is a picture too large as well.
    if (w > kMaxPictureSide || h > kMaxPictureSide || !pictureFitsMemory(w, h)) return PictureRefusal::tooLarge(w, h);
    // The room is tested only after the side and memory tests, so a picture too large for both is
    // reported as TooLarge.
    if (decodeRoom > 0 && pictureMemoryNeed(w, h) > decodeRoom)
        return PictureRefusal{PictureRefusal::Kind::OutOfMemory, w, h};
    return std::nullopt;
}

OpenedPixels openedPixels(std::optional<BitsBuffer> pixels, int16_t bitsPerPixel, PictureRefusal refusal)
{
    // A missing, unallocated or empty buffer becomes the given refusal.
    if (!pixels || !pixels->allocated() || pixels->width() < 1 || pixels->height() < 1) return refusedPicture(refusal);
    OpenedPixels result;
    result.pixels = std::move(*pixels);
    result.bitsPerPixel = bitsPerPixel;
    result.ok = true;
    return result;
}

OpenedPixels refusedPicture(PictureRefusal refusal)
{
    OpenedPixels result;
    result.refusal = refusal;
    result.errorText = refusalText(refusal);
    return result;
}

} // namespace tq
