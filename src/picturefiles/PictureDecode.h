// The decode of a picture file in the process that calls it: what a
// decoder process runs for each request (DecoderProcess.h). The rest of
// the program reads pictures through readPicture (ReadPicture.h) and never
// includes this header (the build refuses it outside picturefiles/).
#pragma once

#include "core/BitsBuffer.h"
#include "picturefiles/PictureFile.h"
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

// The picture in file, which the request names (its extension, or the
// reader it asks for), checked and decoded here into a buffer that make
// makes (the heap's when none is given). Only file's bytes are read.
OpenedPixels decodePictureFile(const PictureRequest& request, const PictureFile& file, const PixelsMaker& make = {});

// The same for the file at request.path, opened here (a file that is not a
// regular file is refused without waiting on it).
OpenedPixels decodePictureHere(const PictureRequest& request, const PixelsMaker& make = {});

// Loads now what the libraries would load at their first decode (their
// plugins and tables): a decoder confines itself before it decodes, and may
// open nothing then.
void preparePictureLibraries();

// A decode handed back as the way in tells it: a picture of at least one
// pixel, or the refusal (Unreadable when nothing more precise is known).
OpenedPixels openedPixels(std::optional<BitsBuffer> pixels, int16_t bitsPerPixel, PictureRefusal refusal);
// A read refused, with its message.
OpenedPixels refusedPicture(PictureRefusal refusal = {});

// Why a picture of the size a file claims cannot be opened (a side past
// kMaxPictureSide, or more memory than the budget): the "too large"
// refusal that names its size; nothing when neither stands against it.
std::optional<PictureRefusal> claimedSizeRefusal(int64_t w, int64_t h);

} // namespace tq
