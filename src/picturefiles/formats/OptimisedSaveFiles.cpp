#include "picturefiles/formats/OptimisedSaveFiles.h"

#include "picturefiles/decodes/FreeImageBridge.h"
#include "picturefiles/decodes/FreeImageSave.h"

#include <FreeImage.h>

#include <cerrno>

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

OptimisedWrite resaveReducedBitmap(const std::string& bmpPath, int index, const std::string& path)
{
    const SaveFormat* f = saveFormat(index);
    if (!f) return OptimisedWrite::NotMade;
    mFormat::InitFreeImage();
    // The program's own file, made a moment ago: read here, not by a
    // decoder, as part of the save.
    FIBITMAP* image = FreeImage_Load(FIF_BMP, bmpPath.c_str(), 0);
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
