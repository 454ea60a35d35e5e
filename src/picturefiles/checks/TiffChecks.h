// The TIFF check: what the library reads of a file's first directory lies
// inside the file and is whole; and the sides and the strip bytes that
// directory claims.
#pragma once

#include "picturefiles/checks/StructureCheck.h"

#include <cstdint>
#include <optional>

namespace tq {

// TIFF (classic layout or BigTIFF, first directory, the one the reader
// takes): every tag's values inside the file (the reader drops one it
// cannot read, a colour map included), a strip or tile for every part of
// the picture, every one inside the file, each uncompressed one holding
// all its rows (the reader reads a short one on past its end), each
// JPEG-compressed one a whole JPEG stream (cut or misplaced ones decode as
// garbage), and the strips or tiles read again, where several share their
// bytes, no more than twice the picture's own (kMostSharedPartBytes).
bool tiffStructureSound(ByteView bytes);

// The sides a TIFF's first directory claims (ImageWidth, ImageLength), in
// either byte order and either layout; nothing when the directory lies
// outside the bytes, or the two tags are missing, repeated with other
// values or not single whole numbers, as the library would not read them.
std::optional<PictureSize> tiffSides(ByteView bytes);

// The bytes the reader reads for the first directory's pixels: every
// strip's or tile's byte count, summed, so that bytes several of them share
// count once for each; 0 when the directory cannot be read.
uint64_t tiffPartBytes(ByteView bytes);

// How many times the picture's own bytes (its strips or tiles as they are
// decoded) the strips or tiles that share their bytes may read again,
// beyond the file's length. Strips pointing at one another's bytes are
// sound (one strip of a flat picture written once and named by each), and
// each is decoded only as far as its rows; but each reads its whole byte
// count again, and a compressed strip's stream may hold any length of
// blocks that make nothing before its rows, so 256 strips naming one
// megabyte would read and inflate 256 megabytes for a picture of any size.
// No compression a TIFF takes makes a part larger than about one and a half
// times its pixels (LZW at its worst, a JPEG of noise at full quality).
inline constexpr uint64_t kMostSharedPartBytes = 2;

} // namespace tq
