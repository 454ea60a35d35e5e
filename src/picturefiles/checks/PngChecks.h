// The checks of PNG's kin that a library reads whole: MNG and JNG.
#pragma once

#include "picturefiles/checks/StructureCheck.h"

#include <cstdint>
#include <optional>

namespace tq {

// The sides each header claims (StructureCheck.h).
std::optional<PictureSize> mngSides(ByteView bytes);    // MNG's frame, or JNG's picture
std::optional<PictureSize> pngSides(ByteView bytes);    // the header chunk's, which opens every PNG

// MNG or JNG: the signature, the header chunk first, and chunks walked,
// each with its data and check value inside the file, to the end of the
// first picture ("IEND") or of the stream ("MEND"); what follows may be
// missing. The reader loops for ever on a file that ends before those (even
// one of just its signature, or one ending in a chunk without data whose
// check value is zero). A JNG picture's JPEG streams (its JDAT chunks', and
// its JDAA chunks' for its alpha) pass the JPEG check (JpegChecks.h).
bool mngStructureSound(ByteView bytes);

} // namespace tq
