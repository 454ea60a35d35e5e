// The TIFF check: what the library reads of a file's first directory lies
// inside the file and is whole.
#pragma once

#include "picturefiles/checks/StructureCheck.h"

#include <cstdint>
#include <optional>

namespace tq {

// TIFF (classic layout, first directory, the one the reader takes): every
// tag's values inside the file (the reader drops one it cannot read, a
// colour map included), a strip or tile for every part of the picture,
// every one inside the file, each uncompressed one holding all its rows
// (the reader reads a short one on past its end), and each JPEG-compressed
// one a whole JPEG stream (cut or misplaced ones decode as garbage).
bool tiffStructureSound(ByteView bytes);

} // namespace tq
