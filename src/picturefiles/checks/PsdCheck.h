// A structural check of Photoshop files before they reach the library's
// decoder, which trusts the counts and sizes in a file and overruns its
// buffers on a damaged one. The check walks the file's sections and the
// run-length rows of its picture and accepts only what adds up.
#pragma once

#include "picturefiles/PictureFile.h"
#include "picturefiles/checks/StructureCheck.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tq {

// The sides a Photoshop file's header claims; nothing when the file does
// not start with one (StructureCheck.h says why they are read first).
std::optional<PictureSize> psdSides(ByteView bytes);

// True when bytes hold a Photoshop picture (version 1) whose header values
// are in range and whose sections, resource blocks and picture rows all lie
// inside the file.
bool psdStructureSound(ByteView bytes);

} // namespace tq
