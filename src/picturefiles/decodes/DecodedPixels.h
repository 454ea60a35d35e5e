// What every decode makes and answers, whichever library or decode of our
// own reads the file: the buffer its pixels go into, the judgement of the
// size a file claims, and the result handed back as the way in tells it
// (OpenedPixels.h).
#pragma once

#include "core/BitsBuffer.h"
#include "picturefiles/OpenedPixels.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace tq {

// Makes the buffer a w x h picture is decoded into (bytes as the memory
// held them: the decode writes every one); a decoder process makes it in
// memory it shares with the program. Throws std::bad_alloc or
// std::length_error when it cannot.
using PixelsMaker = std::function<BitsBuffer(int w, int h)>;

// A buffer of the heap's (BitsBuffer::forOverwrite).
BitsBuffer heapPixels(int w, int h);

// Why a w x h picture is not decoded here, judged as soon as its size is
// known (from a file's header, or a library's read of it): a side past the
// largest or more memory than the budget (TooLarge, with the size), or more than the address space of this process leaves a
// decode room for (OutOfMemory, with the size too: the program believes a
// decoder's claim only where its own limit leaves that little room);
// nothing when nothing stands against it.
// The same file under the same limits gets the same answer every time.
std::optional<PictureRefusal> pictureSizeRefusal(int64_t w, int64_t h);
// The picture memory (as the budget counts it) the address space of this
// process has room for, when a limit it runs under leaves less than the
// budget (a decoder's, DecoderSandbox.h); 0: the budget is the limit.
void setDecodeRoom(uint64_t pictureBytes);

// A decode handed back as the way in tells it: a picture of at least one
// pixel, or the refusal (Unreadable when nothing more precise is known).
OpenedPixels openedPixels(std::optional<BitsBuffer> pixels, int16_t bitsPerPixel, PictureRefusal refusal);
// A read refused, with its message.
OpenedPixels refusedPicture(PictureRefusal refusal = {});

} // namespace tq
