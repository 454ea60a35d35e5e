#include "program/OpenPicture.h"

#include "picturefiles/formats/PictureRouting.h"
#include "program/ProgramContext.h"

#include <utility>

namespace tq {

void preloadForOpening(const std::string& path, const OpenedPixels& opened)
{
    if (!opened.ok) {
        PreloadedBitmap().reset();
        return;
    }
    auto loaded = std::make_shared<LoadedBitmap>();
    loaded->sourcePath = path;
    loaded->pixels = opened.pixels.share();
    loaded->bitsPerPixel = opened.bitsPerPixel;
    PreloadedBitmap() = std::move(loaded);
}

std::optional<OpenedPixels> takePreloadedFor(const std::string& fileName, const std::string& ext)
{
    // The platform loader's formats are never read ahead.
    if (opensThroughPlatformLoader(ext)) return std::nullopt;
    // A picture read ahead from this very file is taken; any other is
    // dropped, and the file read now.
    const BitmapHandle preloaded = std::exchange(PreloadedBitmap(), nullptr);
    if (!preloaded || preloaded->sourcePath != fileName) return std::nullopt;
    OpenedPixels result;
    if (!preloaded->pixels.allocated() || preloaded->pixels.width() < 1 || preloaded->pixels.height() < 1) {
        result.errorText = kLoadErrorText;
        return result;
    }
    // Shared with the handle, which goes when this returns: the document's
    // first change in place then finds the block its own.
    result.pixels = preloaded->pixels.share();
    result.bitsPerPixel = preloaded->bitsPerPixel;
    result.ok = true;
    return result;
}

} // namespace tq
