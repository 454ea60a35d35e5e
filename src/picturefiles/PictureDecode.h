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

// Why a w x h picture is not decoded here, judged as soon as its size is
// known (from a file's header, or a library's read of it): a side past the largest or more memory than the budget (TooLarge,
// with the size), or more than the address space of this process leaves a
// decode room for (OutOfMemory); nothing when nothing stands against it.
// The same file under the same limits gets the same answer every time.
std::optional<PictureRefusal> pictureSizeRefusal(int64_t w, int64_t h);
// The picture memory (as the budget counts it) the address space of this
// process has room for, when a limit it runs under leaves less than the
// budget (a decoder's, DecoderSandbox.h); 0: the budget is the limit.
void setDecodeRoom(uint64_t pictureBytes);

// Loads now what the libraries would load at their first decode (their
// plugins and tables): a decoder confines itself before it decodes, and may
// open nothing then.
void preparePictureLibraries();

// A decode handed back as the way in tells it: a picture of at least one
// pixel, or the refusal (Unreadable when nothing more precise is known).
OpenedPixels openedPixels(std::optional<BitsBuffer> pixels, int16_t bitsPerPixel, PictureRefusal refusal);
// A read refused, with its message.
OpenedPixels refusedPicture(PictureRefusal refusal = {});

} // namespace tq
