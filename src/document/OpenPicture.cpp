#include "document/OpenPicture.h"

#include "document/ProgramContext.h"

#include <optional>
#include <utility>

namespace tq {

void preloadForOpening(const std::string& path, OpenedPicture opened)
{
    if (!opened.ok) {
        PreloadedBitmap().reset();
        return;
    }
    auto loaded = std::make_shared<LoadedBitmap>();
    loaded->sourcePath = path;
    loaded->dib = std::move(opened.picture);
    loaded->bitsPerPixel = opened.bitsPerPixel;
    PreloadedBitmap() = std::move(loaded);
}

OpenedPixels pixelsForOpening(const std::string& fileName, const std::string& ext)
{
    // The platform loader's formats are never read ahead.
    if (opensThroughPlatformLoader(ext)) return decodePixelsForOpening(fileName, ext);
    // A picture read ahead from this very file is taken; any other is
    // dropped, and the file read straight into the buffer the document keeps.
    const BitmapHandle preloaded = std::exchange(PreloadedBitmap(), nullptr);
    if (!preloaded || preloaded->sourcePath != fileName) return decodePixelsForOpening(fileName, ext);
    OpenedPixels result;
    std::optional<BitsBuffer> pixels = mBitmap::bitsFromRecord(preloaded->dib);
    if (!pixels || pixels->width() < 1 || pixels->height() < 1) {
        result.errorText = kLoadErrorText;
        return result;
    }
    result.pixels = std::move(*pixels);
    result.bitsPerPixel = preloaded->bitsPerPixel;
    result.ok = true;
    return result;
}

} // namespace tq
