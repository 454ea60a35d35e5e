// Header checks in front of DevIL's readers, which take the sizes in a file
// on trust: a damaged DirectDraw surface that claims a height of two
// thousand million rows keeps the reader busy for a minute. The format
// table (PictureFormats.h) names each name's check: formats without one go
// to DevIL as they are; multi-page PCX ("dcx") files never go, since
// DevIL's reader of them works on unread header fields. Alias pix,
// Softimage pic, Quake II wal, Pixar, Half-Life model and Silicon Graphics
// files are walked whole (StructureCheck.h).
#pragma once

#include "picturefiles/PictureFile.h"
#include "picturefiles/checks/StructureCheck.h"

#include <optional>

#include <string>

namespace tq {

// The sides a DirectDraw surface's header claims; nothing when the file
// does not start with one (StructureCheck.h says why they are read first).
std::optional<PictureSize> ddsSides(ByteView file);

// DirectDraw surface: "DDS ", its header, sides inside 1..kMaxPictureSide,
// rows without padding, a linear size that covers the pixels, a cube
// map's faces a run from +X on, and pixel data for every level and face it
// announces.
bool ddsHeaderSound(ByteView file);
// Multi-page PCX: never sound. DevIL's reader never reads a page's depth or
// plane count from the file: it decodes every page with whatever its stack
// held, so no such file comes out right and any of them may crash it.
bool dcxSound(ByteView file);

} // namespace tq
