// The checks of the plain bitmaps: Windows bitmaps, PCX, Targa, Sun
// raster, wireless bitmap, Pixar, binary PNM.
#pragma once

#include "picturefiles/checks/StructureCheck.h"

#include <cstdint>
#include <optional>

namespace tq {

// The sides each header claims (StructureCheck.h).
std::optional<PictureSize> pcxSides(ByteView bytes);
std::optional<PictureSize> pnmSides(ByteView bytes);    // text and binary
std::optional<PictureSize> tgaSides(ByteView bytes);
std::optional<PictureSize> rasSides(ByteView bytes);
std::optional<PictureSize> wbmpSides(ByteView bytes);
std::optional<PictureSize> pxrSides(ByteView bytes);
std::optional<PictureSize> rawSides(ByteView bytes);   // DevIL's raw data
// A Windows bitmap's ("BM"): its info header's (of a size a version of the
// header has: 40, 52, 56, 64, 108 or 124 bytes), a height below zero (rows
// top-down) taken as its size; an OS/2 core header's 16-bit sides.
std::optional<PictureSize> bmpSides(ByteView bytes);
// A Windows icon's (reserved 0, type 1, at least one picture): the widest
// and the tallest of the pictures its directory lists (a side of 0 is 256;
// a picture kept as a PNG, the sides of its header chunk), every entry and
// each picture's start inside the file; nothing otherwise (a cursor too).
std::optional<PictureSize> icoSides(ByteView bytes);

// ZSoft PCX: header, and run-length scan lines that each decode inside
// their own line and the file (the reader reads past its buffer otherwise);
// a 256-colour picture of version 5 ends in its palette mark and palette.
bool pcxStructureSound(ByteView bytes);

// Uncompressed formats whose readers take a cut-short file for a picture
// (and fill the missing part with whatever the buffer held): the header's
// sides and depth, and every byte of pixels they call for.
bool rasLengthSound(ByteView bytes);    // Sun raster
bool wbmpLengthSound(ByteView bytes);   // wireless bitmap
bool pxrLengthSound(ByteView bytes);    // Pixar picture
bool pnmLengthSound(ByteView bytes);    // binary pbm, pgm, ppm; the text ones' sides only
// DevIL's raw data: width, height and depth (32-bit little-endian), bytes
// a pixel and bytes a channel, then every byte they call for. Its reader
// takes the header's word for the work it does, so a file of a few bytes
// claiming billions of pixels would keep it busy for minutes.
bool rawLengthSound(ByteView bytes);
// Targa: header, colour map and pixels, run-length packets walked to
// exactly w x h pixels.
bool tgaStructureSound(ByteView bytes);

// Windows bitmap ("BM"): every line of an uncompressed picture, or
// run-length codes that reach the end of the picture inside the file, each
// run and literal inside its line and each jump inside the picture. An OS/2
// core header's palette is what its pixel offset leaves room for.
bool bmpStructureSound(ByteView bytes);

} // namespace tq
