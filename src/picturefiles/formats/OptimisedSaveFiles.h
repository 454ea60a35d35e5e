// What the optimised save writes through the picture library, and the
// readers its previews read the written files back with (through
// readPicture, like every other read of a picture file).
#pragma once

#include "colorreducer/ColorReducer.h"
#include "core/BitsBuffer.h"
#include "picturefiles/PictureRoutes.h"

#include <optional>
#include <string>

namespace tq::mBitmap {

// A format the colour reducer's picture is saved in, by the optimised
// save's format index (0 BMP, 1 PNG, 2 TGA, 3 TIFF): its type text, and
// the reader its file is read back with for the preview.
struct ReducedFormat {
    const char* type;
    ReadRoute readBack;
};
std::optional<ReducedFormat> reducedFormat(int index);

// How a write below went: Written when path holds the complete new file;
// otherwise whatever was at path is as it was, and the picture could not
// be had (NotMade: unreadable, invalid, or no memory) or not written
// (NotWritten; errno then says why, 0 when the system gave no reason).
enum class OptimisedWrite { Written, NotMade, NotWritten };

// The colour reducer's converted picture written, at the depth it has, in
// the format of index at path: as FreeImage holds the BMP the reducer
// would write of it (ColorReducer::SaveBmp), made here from the reducer's
// result rather than read back from such a file, so that the program's own
// process reads no picture file.
OptimisedWrite saveReduced(const ColorReducer& reduced, int index, const std::string& path);

// The picture as a 24-bit JPEG of the given quality (FreeImage's save
// flags: 1 to 100) at path.
OptimisedWrite saveJpegOfQuality(const DibRecord& picture, const std::string& path, int quality);

// The reader of a JPEG the optimised save wrote (FreeImage's, which reads
// it faster than the platform's loader).
ReadRoute jpegReadBack();

} // namespace tq::mBitmap
