// FreeImage's read of a picture file, with the metadata the library must not
// parse left out of what it reads (see MetadataStrip.h).
#pragma once

#include <string>

struct FIBITMAP;

namespace tq {

// The library's load of the file at path as format fif (a
// FREE_IMAGE_FORMAT) with flags as FreeImage_Load takes them
// (FIF_LOAD_NOPIXELS for the header alone); the caller unloads the result.
// A file of a format that carries metadata is read into memory and handed
// to the library without it; any other is read by the library itself.
FIBITMAP* freeImageLoadFile(int fif, const std::string& path, int flags);

} // namespace tq
