// The EXIF blocks of a JPEG stream, checked before the picture library
// reads them. The library's metadata reader trusts the block's offsets and
// counts: on a block cut inside its header, or whose directory, entry count
// or value points past the segment's end, it reads outside its buffer while
// it loads a picture whose pixels are sound. Such a block is left out of
// the stream the library reads, so the picture opens and the block is never
// parsed; a sound block stays, and the file is read as it is.
//
// The library reads the APP1 segments before the first scan (later ones
// are never parsed) and, in a JNG picture, the JPEG streams of its JDAT
// (colour) and JDAA (alpha) chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tq {

// The data of an APP1 segment (after its length field) as the metadata
// reader sees it. Data that does not begin with "Exif\0\0" is not an EXIF
// block and is sound, unless it is too short for the reader to compare
// that mark. An EXIF block is sound when its TIFF header (byte order, 42,
// first directory) is whole and every directory it reaches (the first, the
// next-directory links, the EXIF, GPS and interoperability directories)
// holds its entry count, its entries and its next link inside the block,
// every value longer than 4 bytes lies inside the block, a maker's note
// leaves the library the 22 bytes it compares with the makers' marks, and
// a thumbnail (its JPEG offset and length) lies inside the block and is
// itself sound. Directories that link in a loop are walked once.
bool exifBlockSound(const uint8_t* data, std::size_t size);

// Whether an APP1 segment before the first scan of the JPEG stream holds
// an EXIF block that is not sound. reachedScan (when given) tells whether
// the walk reached the first scan or the end of the image inside bytes:
// when it did not, bytes may be a prefix of the stream too short to tell.
bool jpegHasUnsoundExif(const std::vector<uint8_t>& bytes, bool* reachedScan = nullptr);

// The JPEG stream without the APP1 segments whose EXIF block is not sound;
// empty when it has none (read the stream as it is).
std::vector<uint8_t> jpegWithoutUnsoundExif(const std::vector<uint8_t>& bytes);

// A JNG file, or an MNG file whose first picture is a JNG, whose JPEG
// streams (JDAT, JDAA) up to the end of the first picture leave out their
// unsound EXIF blocks: each such stream is written whole in the place of
// its first chunk, the rest of the file as it was. Empty when no stream
// holds an unsound block (read the file as it is).
std::vector<uint8_t> jngWithoutUnsoundExif(const std::vector<uint8_t>& bytes);

} // namespace tq
