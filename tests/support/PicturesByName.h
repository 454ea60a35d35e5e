// The picture readers' by-name forms, for tests and benchmarks only: the
// program opens a file itself (a regular one, never waiting on a FIFO) and
// hands a decoder its descriptor, so nothing shipped reads a picture by its
// name. Each opens the file at path as the program would and runs the
// bytes form of the reader it is named after; a file that cannot be opened
// reads as one that cannot be decoded.
#pragma once

#include "picturefiles/checks/StructureCheck.h"
#include "picturefiles/decodes/DecodedPixels.h"
#include "picturefiles/PictureFile.h"
#include "picturefiles/decoder/ReadPicture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tq {

// The platform's loader (decodes/PictureLoader.h) on the file at path:
// loadPlatformPixels and platformPictureSize; loadPlatformPicture, the
// same picture margin-less (32 bits, blue, green, red, fourth byte 0, rows
// top-down); loadThroughPlatformLoader, decodeThroughPlatformLoader's
// picture margin-less, with its depth and why it was refused.
std::optional<DibRecord> loadPlatformPicture(const std::string& path, int* depth = nullptr);
std::optional<BitsBuffer> loadPlatformPixels(const std::string& path, int* depth, const PixelsMaker& make);
std::optional<PictureSize> platformPictureSize(const std::string& path);
std::optional<DibRecord> loadThroughPlatformLoader(const std::string& path, int* depth = nullptr,
                                                   PictureRefusal* refusal = nullptr);

// loadGifPixels (decodes/GifPicture.h) of the file at path, margin-less.
std::optional<DibRecord> loadGifPicture(const std::string& path);

// psdStructureSound (checks/PsdCheck.h) of the file at path; false when it
// cannot be read.
bool psdFileStructureSound(const std::string& path);

// The whole regular file at path in one read (false when it cannot be read).
bool readFileBytes(const std::string& path, std::vector<uint8_t>& bytes);

// decodePictureFile (decoder/PictureDecode.h) of the file at request.path,
// in the calling process.
OpenedPixels decodePictureHere(const PictureRequest& request, const PixelsMaker& make = {});

} // namespace tq
