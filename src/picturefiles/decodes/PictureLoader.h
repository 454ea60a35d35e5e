// The platform's own picture loader: reads a picture file by its content
// into a bitmap (32 bits, blue, green, red, fourth byte 0, rows top-down, no
// margin). It reads what the desktop's image reader reads (BMP and DIB, GIF
// and others); metafiles ("wmf", "emf") have no reader here and fail. The
// Windows bitmaps that reader gets wrong (16 bits, bit-field masks, OS/2
// palettes) are decoded by the program itself (BmpPixels.h). The reader is
// handed the file's bytes, never its name. It is reached through
// PlatformReader.h: a process that holds no reader (a decoder whose
// request was not expected to need one) reads nothing through it.
#pragma once

#include "core/BitsBuffer.h"
#include "picturefiles/decodes/DecodedPixels.h"
#include "picturefiles/PictureFile.h"
#include "picturefiles/checks/StructureCheck.h"

#include <optional>
#include <string>

namespace tq {

// The picture in the file as a bordered buffer that make makes (margin and
// marker bytes 0), or nothing when it cannot be read, is empty or has a
// side above kMaxPictureSide. A transparent pixel keeps its colour. depth,
// when given, receives the bits per pixel of the picture as stored (before
// the conversion to 32 bits). A picture that needs more memory than the
// budget (PictureMemory.h) is refused before it is decoded. A GIF's screen
// is black (0) where its first picture does not cover it, as the GIF
// decode (GifPicture.h) leaves it.
std::optional<BitsBuffer> loadPlatformPixels(ByteView file, int* depth, const PixelsMaker& make);

// The size the file's header claims, read without decoding; nullopt when
// the reader cannot tell.
std::optional<PictureSize> platformPictureSize(ByteView file);

// Loads now what the reader loads at its first read (its plugins): a
// decoder confined before its first read could not open them.
void preparePlatformLoader();

// The platform loader's decode of a picture file after the checks every
// read makes (a cut-short Windows bitmap or GIF is refused, and so is a
// picture too large for the memory, with its size), into a buffer that
// make makes, as the way in hands it back; its depth the bits per pixel the
// file stores its picture in.
OpenedPixels decodeThroughPlatformLoader(ByteView file, const PixelsMaker& make);

} // namespace tq
