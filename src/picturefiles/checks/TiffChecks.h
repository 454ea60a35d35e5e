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
// garbage), and every strip or tile read, where several share their bytes,
// no more than kMostSharedPartBytes times the file's length.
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

// How many times the file's length the strips or tiles may read in all,
// where several share their bytes. Strips pointing at one another's bytes
// are sound (a writer of a flat picture may write one strip and name it for
// each), and each is decoded only as far as its rows; but each reads its
// whole byte count again, and a compressed strip's stream may hold any
// length of blocks that make nothing before its rows, or make a strip of a
// flat picture of any width from a few hundred bytes: a file of 7 KB whose
// thousand strips all name one stream of 770 bytes reads 770 KB and
// inflates a picture of 28000 x 28000. So what they read again is bounded
// by the file, not by the picture it claims: the work of a file's strips is
// what its bytes can hold. A writer that names one strip for many names it
// from a table of 8 bytes a strip (its offset and its count), so that its
// strips read some two or three times its length (a blank page's strips
// of one row); past this, the file is damaged.
inline constexpr uint64_t kMostSharedPartBytes = 4;

} // namespace tq
