// Opening a picture file as a new document, before its window is made: the
// picture that the open dialog's preview or the thumbnail browser read
// ahead from this very file, or else the file read now. The window code
// (fMain.loadBitmap) asks this first and makes a document window only when
// it succeeds, so a failed decode never leaves a half-made window.
#pragma once

#include "core/BitsBuffer.h"
#include "picturefiles/decoder/ReadPicture.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tq {

// Messages of opening a file (text, title); the program name titles the rest.
inline constexpr const char* kFileAlreadyOpenedText = "File Already Opened!";
inline constexpr const char* kFileAlreadyOpenedTitle = "Opened";

// A picture read ahead of its opening (PreloadedBitmap()): its pixels as a
// document keeps them, the file it was read from and the depth the file
// keeps it in.
struct LoadedBitmap {
    std::string sourcePath;
    BitsBuffer pixels;
    int16_t bitsPerPixel = 0;
};
// Null stands for "nothing read ahead".
using BitmapHandle = std::shared_ptr<const LoadedBitmap>;

// Keeps the picture read from path for the opening of that file; a picture
// that was not read keeps nothing, and whatever was kept before is dropped
// either way. The pixels are shared, not copied.
void preloadForOpening(const std::string& path, const OpenedPixels& opened);

// The picture read ahead for the opening of fileName: for a library format
// the picture PreloadedBitmap() holds is taken (and PreloadedBitmap()
// emptied) when it was read from this very path, and any other dropped.
// nullopt when the file is still to be read (the platform loader's formats
// always are), which the window reads with the windows answering
// (PictureWait.h).
std::optional<OpenedPixels> takePreloadedFor(const std::string& fileName, const std::string& ext);

} // namespace tq
