// The decode of a picture file in the process that calls it: what a
// decoder process runs for each request (DecoderProcess.h). The rest of
// the program reads pictures through readPicture (ReadPicture.h) and never
// includes this header (the build refuses it outside picturefiles/).
#pragma once

#include "core/BitsBuffer.h"
#include "picturefiles/ReadPicture.h"

#include <functional>
#include <optional>
#include <string>

namespace tq {

// Makes the buffer a w x h picture is decoded into (bytes as the memory
// held them: the decode writes every one); a decoder process makes it in
// memory it shares with the program. Throws std::bad_alloc or
// std::length_error when it cannot.
using PixelsMaker = std::function<BitsBuffer(int w, int h)>;

// A buffer of the heap's (BitsBuffer::forOverwrite).
BitsBuffer heapPixels(int w, int h);

// The file the request names, checked and decoded here, into a buffer that
// make makes (the heap's when none is given).
OpenedPixels decodePictureHere(const PictureRequest& request, const PixelsMaker& make = {});

// The platform loader's decode of a picture file after the checks the way
// in makes (a cut-short Windows bitmap or GIF is refused, and so is a
// picture too large for the memory), margin-less; depth, when given,
// receives the bits per pixel the file stores its picture in, and refusal,
// when given, the message for a picture too large (empty otherwise).
// Nothing when refused or unreadable.
std::optional<DibRecord> loadThroughPlatformLoader(const std::string& path, int* depth = nullptr,
                                                   std::string* refusal = nullptr);

} // namespace tq
