// FreeImage's read of a picture file, from the file or from its bytes (a
// file whose metadata has been left out of them, see MetadataStrip.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FIBITMAP;

namespace tq {

// The library's load as format fif (a FREE_IMAGE_FORMAT) with flags as
// FreeImage_Load takes them
// (FIF_LOAD_NOPIXELS for the header alone): of bytes when there are any,
// else of the file at path. The caller unloads the result.
FIBITMAP* freeImageLoad(int fif, const std::string& path, const std::vector<uint8_t>& bytes, int flags);

// The library's load as format fif, with flags, of the size bytes at bytes.
FIBITMAP* freeImageLoadBytes(int fif, const uint8_t* bytes, size_t size, int flags);

} // namespace tq
