// FreeImage's read of a picture file, with the metadata the library must
// not parse left out of what it reads (see ExifCheck.h).
#pragma once

#include <string>

struct FIBITMAP;

namespace tq {

// The library's load of the file at path as format fif (a
// FREE_IMAGE_FORMAT) with flags as FreeImage_Load takes them
// (FIF_LOAD_NOPIXELS for the header alone); the caller unloads the result.
// A JPEG, JNG or MNG file is read by the library as it is unless a JPEG
// stream in it holds an unsound EXIF block: then the library reads the
// file's bytes from memory, without that block.
FIBITMAP* freeImageLoadFile(int fif, const std::string& path, int flags);

} // namespace tq
