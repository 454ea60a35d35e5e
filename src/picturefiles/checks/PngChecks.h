// The checks of PNG and of its kin that a library reads whole: MNG and
// JNG.
#pragma once

#include "picturefiles/checks/StructureCheck.h"

#include <cstdint>
#include <optional>

namespace tq {

// The sides each header claims (StructureCheck.h).
std::optional<PictureSize> mngSides(ByteView bytes);    // MNG's frame, or JNG's picture
std::optional<PictureSize> pngSides(ByteView bytes);    // the header chunk's, which opens every PNG

// PNG: the signature, then chunks whose data and check value lie inside
// the file, to the end of the picture ("IEND"); what follows is not read.
// The readers decode a file cut short row by row until its stream runs
// out, then refuse it: a cut picture of 16-bit samples costs its whole
// decode first (seconds, and its picture's memory). Walking the chunks'
// heads finds the cut before a row is made.
bool pngChunksWhole(ByteView bytes);

// MNG or JNG: the signature, the header chunk first, and chunks walked,
// each with its data and check value inside the file, to the end of the
// first picture ("IEND") or of the stream ("MEND"); what follows may be
// missing. The reader loops for ever on a file that ends before those (even
// one of just its signature, or one ending in a chunk without data whose
// check value is zero). A JNG picture's JPEG streams (its JDAT chunks', and
// its JDAA chunks' for its alpha) pass the JPEG check (JpegChecks.h).
bool mngStructureSound(ByteView bytes);

} // namespace tq
