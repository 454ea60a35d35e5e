#include "picturefiles/formats/OptimisedSaveFiles.h"

#include "picturefiles/decodes/FreeImageBridge.h"
#include "picturefiles/decodes/FreeImageSave.h"

#include <FreeImage.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace tq::mBitmap {

namespace {

struct SaveFormat {
    ReducedFormat format;
    FREE_IMAGE_FORMAT fif;
    int saveFlags;
};

// The TIFF preset says "Uncompressed", and FreeImage's TIFF writer
// compresses with LZW unless told not to.
const SaveFormat kSaveFormats[] = {
    {{"BMP", {Reader::PlatformLoader, -1, 0}}, FIF_BMP, 0},
    {{"PNG", {Reader::FreeImage, FIF_PNG, 0}}, FIF_PNG, 0},
    {{"TGA", {Reader::FreeImage, FIF_TARGA, TARGA_LOAD_RGB888}}, FIF_TARGA, 0},
    {{"TIF", {Reader::FreeImage, FIF_TIFF, 0}}, FIF_TIFF, TIFF_NONE},
};

const SaveFormat* saveFormat(int index)
{
    const int count = int(sizeof kSaveFormats / sizeof kSaveFormats[0]);
    return index >= 0 && index < count ? &kSaveFormats[index] : nullptr;
}

// The picture as a 24-bit FreeImage image (rows bottom-up), in one pass;
// null when it is not a valid bitmap or memory runs out.
FIBITMAP* rgb24Of(const DibRecord& picture)
{
    if (!mFormat::IsValidBitmap(&picture)) return nullptr;
    FIBITMAP* image = FreeImage_Allocate(picture.width, picture.height, 24);
    if (!image) return nullptr;
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* s = picture.row(y);
        uint8_t* d = FreeImage_GetScanLine(image, picture.height - 1 - y);
        for (int x = 0; x < picture.width; ++x, s += 4, d += 3) {
            d[FI_RGBA_BLUE] = s[0];
            d[FI_RGBA_GREEN] = s[1];
            d[FI_RGBA_RED] = s[2];
        }
    }
    return image;
}

} // namespace

std::optional<ReducedFormat> reducedFormat(int index)
{
    const SaveFormat* f = saveFormat(index);
    if (!f) return std::nullopt;
    return f->format;
}

namespace {

// The reducer's result as FreeImage's BMP reader holds the file SaveBmp
// writes of it: the depth of that file (1, 4 or 8 bits with its palette of
// 2^bits entries, black past them; 16 bits of 5-5-5; 24), its rows
// bottom-up, and its 2835 dots per metre; null when it cannot be had.
FIBITMAP* bitmapOfReduced(const ColorReducer& r)
{
    if (!r.converted() || r.width() < 1 || r.height() < 1) return nullptr;
    const int bits = r.bits();
    const int fileBits = bits == 1 ? 1 : bits <= 4 ? 4 : bits <= 8 ? 8 : bits;
    FIBITMAP* image = fileBits == 16 ? FreeImage_Allocate(r.width(), r.height(), 16, FI16_555_RED_MASK,
                                                          FI16_555_GREEN_MASK, FI16_555_BLUE_MASK)
                                     : FreeImage_Allocate(r.width(), r.height(), fileBits);
    if (!image) return nullptr;
    if (fileBits <= 8) {
        RGBQUAD* palette = FreeImage_GetPalette(image);
        const size_t entries = std::min<size_t>(r.palette().size(), size_t(1) << fileBits);
        for (size_t i = 0; i < entries; ++i) {
            palette[i].rgbBlue = r.palette()[i].blue;
            palette[i].rgbGreen = r.palette()[i].green;
            palette[i].rgbRed = r.palette()[i].red;
            palette[i].rgbReserved = 0;
        }
    }
    const size_t w = size_t(r.width());
    for (int y = 0; y < r.height(); ++y) {
        uint8_t* d = FreeImage_GetScanLine(image, r.height() - 1 - y);
        std::fill(d, d + FreeImage_GetPitch(image), uint8_t(0));
        const size_t first = size_t(y) * w;
        if (fileBits == 1) {
            const uint8_t* s = r.indices().data() + first;
            for (size_t x = 0; x < w; ++x) d[x >> 3] = uint8_t(d[x >> 3] | ((s[x] & 1) << (7 - (x & 7))));
        } else if (fileBits == 4) {
            const uint8_t* s = r.indices().data() + first;
            for (size_t x = 0; x < w; ++x) d[x >> 1] = uint8_t(d[x >> 1] | ((s[x] & 15) << ((x & 1) ? 0 : 4)));
        } else if (fileBits == 8) {
            std::copy(r.indices().data() + first, r.indices().data() + first + w, d);
        } else if (fileBits == 16) {
            const uint16_t* s = r.pixels555().data() + first;
            for (size_t x = 0; x < w; ++x) {
                d[2 * x] = uint8_t(s[x]);
                d[2 * x + 1] = uint8_t(s[x] >> 8);
            }
        } else {
            const uint8_t* s = r.pixels32().data() + 4 * first;
            for (size_t x = 0; x < w; ++x, s += 4, d += 3) {
                d[FI_RGBA_BLUE] = s[0];
                d[FI_RGBA_GREEN] = s[1];
                d[FI_RGBA_RED] = s[2];
            }
        }
    }
    // 72 dots per inch, as SaveBmp writes it: a PNG or a TIFF carries it.
    FreeImage_SetDotsPerMeterX(image, 2835);
    FreeImage_SetDotsPerMeterY(image, 2835);
    return image;
}

} // namespace

OptimisedWrite saveReduced(const ColorReducer& reduced, int index, const std::string& path)
{
    const SaveFormat* f = saveFormat(index);
    if (!f) return OptimisedWrite::NotMade;
    mFormat::InitFreeImage();
    FIBITMAP* image = bitmapOfReduced(reduced);
    if (!image) return OptimisedWrite::NotMade;
    // Written at the depth the reducer gave it; nothing is converted.
    const bool saved = saveFreeImageSafely(f->fif, image, path, f->saveFlags);
    const int error = errno;
    FreeImage_Unload(image);
    errno = error;
    return saved ? OptimisedWrite::Written : OptimisedWrite::NotWritten;
}

OptimisedWrite saveJpegOfQuality(const DibRecord& picture, const std::string& path, int quality)
{
    mFormat::InitFreeImage();
    FIBITMAP* image = rgb24Of(picture);
    if (!image) return OptimisedWrite::NotMade;
    const bool saved = saveFreeImageSafely(FIF_JPEG, image, path, quality);
    const int error = errno;
    FreeImage_Unload(image);
    errno = error;
    return saved ? OptimisedWrite::Written : OptimisedWrite::NotWritten;
}

ReadRoute jpegReadBack() { return {Reader::FreeImage, FIF_JPEG, 0}; }

} // namespace tq::mBitmap
