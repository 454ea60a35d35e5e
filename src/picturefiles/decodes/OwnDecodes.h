// The pictures on the libraries' routes whose pixels the program decodes
// itself, because the library that would read them shows them wrong or
// not at all: colour-mapped and 16-bit grey Targas (TargaPixels.h) and
// 8-bit luminance DirectDraw surfaces (DdsPixels.h). Each comes back as an 8-bit FreeImage image with
// its palette, so it goes on the way every picture a library decoded goes,
// whichever road (a document, a thumbnail, the properties) read it.
#pragma once

#include "picturefiles/PictureFile.h"

struct FIBITMAP;

namespace tq {

// For a colour-mapped or 16-bit grey Targa: true, with dib its picture (the
// palette the file's own map, or a grey ramp; the caller unloads it), or
// null when the file cannot be read, and storedDepth the bits a pixel the
// file keeps (8 of index, or 16 of grey and alpha, which the picture holds
// in 8). False, dib and storedDepth untouched, for any other file, which
// the library reads.
bool decodeTargaHere(ByteView file, FIBITMAP*& dib, int& storedDepth);

// For an 8-bit luminance DirectDraw surface: true, with dib its picture
// over a grey palette, or null when it cannot be read. False, dib
// untouched, for any other surface, which DevIL reads.
bool decodeLuminanceSurface(ByteView file, FIBITMAP*& dib);

} // namespace tq
