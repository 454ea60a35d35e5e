// DevIL, for the formats FreeImage lacks: a picture comes in through DevIL's
// reader and is handed to FreeImage as a BMP made in memory (a decoder
// process may not write files; DevilGlue.cpp), and goes out through a
// temporary BMP that DevIL reads and writes in its own format (DevilSave.cpp,
// which the decoders' launcher does not link). DevIL is started once and its
// errors are never left to pile up.
#pragma once

#include "picturefiles/OpenedPixels.h"
#include "picturefiles/PictureFile.h"

#include <cstdint>
#include <string>

struct FIBITMAP;

namespace tq {

// The picture of file, named name, as DevIL reads it (by the name's
// extension, or by content where the name tells nothing), as a FreeImage
// image (the caller unloads it); null when DevIL cannot read it, or it has
// a side past kMaxPictureSide or is too large for the memory budget, which
// refusal then names with the picture's size. DevIL reads the bytes, never
// the file.
FIBITMAP* loadThroughDevIL(ByteView file, const std::string& name, PictureRefusal& refusal);

// Starts DevIL, once.
void initDevIL();

// Empties DevIL's stack of errors, so that old errors never pile up.
void drainDevILErrors();

namespace mBitmap {

// The fixed name of the temporary conversion file a save through DevIL
// passes its picture in; each use adds a number of its own (see
// uniquePictureTempName). A load through DevIL hands its picture over in
// memory.
inline constexpr const char* kDevilSaveTempName = "t65s8s98";

// The FreeImage image through DevIL to path, in DevIL's image type; true
// when path holds the complete new file, else errno says why (0: no reason
// the system gave).
bool SaveThroughDevIL(FIBITMAP* dib, const std::string& path, uint32_t devilType);

} // namespace mBitmap
} // namespace tq
