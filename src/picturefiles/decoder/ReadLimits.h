// What a read may take, from what the program knows of its file before any
// decoder sees it: the sides its header claims, read by the program's own
// readers (no library) from the file's first bytes, and the processor time
// a decode of such a picture may take. The figures are in the limits' table
// (DecoderProcess.h); the pool sends the processor time with the request,
// and its decoder sets it as a limit it cannot lift before it reads a byte.
#pragma once

#include "picturefiles/PictureFile.h"
#include "picturefiles/PictureRequest.h"
#include "picturefiles/checks/StructureCheck.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tq::decoders {

// The bytes of a file the program reads its header from: room for a JPEG's
// frame header behind the metadata a camera writes before it (EXIF with
// its thumbnail, an ICC profile), a read from the system's cache that costs
// next to nothing beside the decode.
inline constexpr size_t kHeaderBytes = 256 * 1024;

// The sides the header of file claims, read as request would be decoded
// (headerSides, formats/PictureFormats.h) from its first kHeaderBytes
// (and, for a TIFF whose first directory lies past them, kHeaderBytes from
// the directory's offset); nothing when the program cannot tell (no reader
// of its own for the format, a header past those bytes, a file that
// cannot be read).
std::optional<PictureSize> claimedSides(const PictureFile& file, const PictureRequest& request);

// The processor time a decode of a file of fileBytes may take: for the
// pixels of claimed, or where the program could not read them (or they are
// more than the budget holds) for the most a picture within budget has;
// whole seconds, as the system counts a limit.
std::chrono::seconds processorTimeFor(const std::optional<PictureSize>& claimed, uint64_t budget,
                                      uint64_t fileBytes);

} // namespace tq::decoders
