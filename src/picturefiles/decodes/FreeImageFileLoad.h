// FreeImage's read of a picture file from its bytes: the bytes the program
// hands the library (a file whose metadata has been left out of them, see
// MetadataStrip.h), never the file by its name.
#pragma once

#include "picturefiles/HandedBytes.h"

struct FIBITMAP;

namespace tq {

// The library's load as format fif (a FREE_IMAGE_FORMAT) with flags as
// FreeImage_Load takes them (FIF_LOAD_NOPIXELS for the header alone). The
// caller unloads the result.
FIBITMAP* freeImageLoad(int fif, const HandedBytes& bytes, int flags);
FIBITMAP* freeImageLoadBytes(int fif, ByteView bytes, int flags);

// The format the library takes the bytes for, by their content (a
// FREE_IMAGE_FORMAT; FIF_UNKNOWN when none).
int freeImageFileType(ByteView bytes);

} // namespace tq
