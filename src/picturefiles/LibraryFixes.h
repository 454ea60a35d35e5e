// What the program puts right in a picture a library hands back, so that
// the picture is taken in the meaning its file states, or refused.
#pragma once

#include "picturefiles/HandedBytes.h"

struct FIBITMAP;

namespace tq {

namespace mFormat {
class ReaderMessages;
}

// Whether the reader of format fif (a FREE_IMAGE_FORMAT) read the picture
// whole, by what it said (said watched its load): the TIFF and JPEG readers
// hand back a picture whose missing part they made up, and say so. Other
// readers are taken at their word.
bool readWhole(int fif, const mFormat::ReaderMessages& said);

// Marks a TIFF picture of inks kept in tiles as inks, as the reader marks
// one kept in strips, so that it is coloured when taken over.
void markTiledInks(FIBITMAP* dib, const HandedBytes& file);

// The picture the reader of format fif (a FREE_IMAGE_FORMAT) made of
// file, put right where the reader takes the file otherwise than it
// means (a Photo CD upside down, a colour-mapless 1-bit Sun raster's
// colours); false when it cannot be put right.
bool takeAsTheFileMeans(int fif, ByteView file, FIBITMAP* dib);

} // namespace tq
