// The program shows no picture metadata, so no library parses any: before a
// library reads a file, every segment, chunk, tag or resource that carries
// only metadata is left out of the bytes it is handed. The picture
// library's metadata readers trust the offsets and counts of a block they
// parse and read outside their buffers on a damaged one, wherever it lies
// in the file; leaving the blocks out is simpler and surer than judging
// each block sound, and the pixels never depend on them.
//
// What goes, by format:
// - a JPEG stream, before and after any scan: APP1 to APP13, APP15 and
//   comments (EXIF, XMP, IPTC, ICC profiles, embedded thumbnails, makers'
//   blocks). APP0 (JFIF) and APP14 (which says how the colours are stored)
//   stay; everything after the end of the picture goes.
// - a JNG, or an MNG whose pictures are JNGs: the JPEG streams of its JDAT
//   and JDAA chunks as above, and its text, EXIF and time chunks.
// - a PNG: its text (tEXt, zTXt, iTXt), EXIF (eXIf) and time (tIME) chunks.
// - a Photoshop file: the image resources that hold IPTC (1028), EXIF (1058,
//   1059), XMP (1060) and thumbnails (1033, 1036).
// - a TIFF (classic layout): in every directory of its chain, the XMP (700),
//   IPTC (33723), Photoshop (34377), EXIF (34665), GPS (34853),
//   interoperability (40965) and image source (37724) entries. The
//   directories are written anew after the file's own bytes, which go on
//   unchanged (an edit in place could change other bytes that lie there,
//   after the checks walked them): only the header's link is new.
// A part the walk cannot follow (a length past the end) is left out with
// everything after it: what the walk did not see, the library is not given.
#pragma once

#include "picturefiles/HandedBytes.h"

#include <cstdint>

namespace tq {

// Each hands back the file's bytes without their metadata, as pieces of
// the file with what is made anew between them (a Photoshop file's section
// length, a TIFF's header link and directories, a JNG's re-chunked
// streams); nothing when the bytes are not of its format.
HandedBytes jpegWithoutMetadata(ByteView bytes);
HandedBytes jngWithoutMetadata(ByteView bytes);
HandedBytes pngWithoutMetadata(ByteView bytes);
HandedBytes psdWithoutMetadata(ByteView bytes);
HandedBytes tiffWithoutMetadata(ByteView bytes);

} // namespace tq
