// The decode of a picture file in the process that calls it: what a
// decoder process runs for each request (DecoderProcess.h). The rest of
// the program reads pictures through readPicture (ReadPicture.h) and never
// includes this header (the build refuses it outside picturefiles/).
#pragma once

#include "core/BitsBuffer.h"
#include "picturefiles/decodes/DecodedPixels.h"
#include "picturefiles/PictureFile.h"
#include "picturefiles/decoder/ReadPicture.h"

#include <functional>
#include <optional>
#include <string>

namespace tq {

// The picture in file, which the request names (its extension, or the
// reader it asks for), checked and decoded here by the format table's rows
// (decodeByFormats, PictureFormats.h) into a buffer that make makes (the
// heap's when none is given). Only file's bytes are read.
OpenedPixels decodePictureFile(const PictureRequest& request, const PictureFile& file, const PixelsMaker& make = {});

// Loads now what the libraries would load at their first decode (their
// plugins and tables): a decoder confines itself before it decodes, and may
// open nothing then.
void preparePictureLibraries();

} // namespace tq
