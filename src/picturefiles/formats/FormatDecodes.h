// The decodes the format table's rows name (PictureFormats.h), and the
// decode of each reader a row without one of its own reads by. Each is
// handed a FormatDecodeCall and answers in the one form every decode
// answers in: the pixels written into the block the call's maker makes
// (their sides the block's), the bits per pixel the file keeps them in, or
// why not (OpenedPixels).
#pragma once

#include "picturefiles/formats/PictureFormats.h"

#include <cstdint>

namespace tq {

// The most pixels a byte of compressed data is taken to hold, before the
// file is read: no compression the readers know packs more than a few
// thousand pixels into a byte, so a file that claims more for its length
// is refused before a library fills it with black for a minute. A one-bit
// picture may claim a row's bits per byte. One of the decoder's limits
// (DecoderProcess.h), defined here because the decodes below apply it.
inline constexpr uint64_t kMostPixelsPerByte = 65536;

// The decode of each reader, for a row that names none of its own (or a
// request that names the reader): Reader::None and Reader::Own (a row
// without its decode) refuse.
FormatDecode readerDecode(mBitmap::Reader reader);

// The platform's picture loader (PictureLoader.h).
OpenedPixels decodeByPlatformLoader(const FormatDecodeCall& call);
// giflib's read of a GIF's first picture (GifPicture.h).
OpenedPixels decodeByGiflib(const FormatDecodeCall& call);
// DevIL, after the sides and the check of the extension's row.
OpenedPixels decodeByDevil(const FormatDecodeCall& call);
// FreeImage as the route's format, after the sides and the check of that
// format's rows, handed the file without its metadata.
OpenedPixels decodeByFreeImage(const FormatDecodeCall& call);
// FreeImage as the format the file's content shows: a format the table
// reads by FreeImage is read as such (its row's decode); any other as a
// file named for it is (a GIF, a Windows bitmap, an X pixmap).
OpenedPixels decodeByContent(const FormatDecodeCall& call);

// The formats whose decode is their own, or goes its own way on the
// library's route: a JPEG's, a PNG's and a TIFF's pixels straight into the block
// (StraightDecodes.h), a colour-mapped or 16-bit grey Targa and an 8-bit
// luminance DirectDraw surface decoded here (OwnDecodes.h), a TIFF's
// samples as it stores them (LibraryFixes.h), a Photoshop file's 32-bit
// run-length rows handed to the library raw (PsdCheck.h); and an X
// pixmap, which DevIL's reader crashes on, through the platform's loader.
OpenedPixels decodeJpeg(const FormatDecodeCall& call);
OpenedPixels decodePng(const FormatDecodeCall& call);
OpenedPixels decodeTarga(const FormatDecodeCall& call);
OpenedPixels decodePsd(const FormatDecodeCall& call);
OpenedPixels decodeTiff(const FormatDecodeCall& call);
// A TIFF read by FreeImage alone, without decodeTiff's straight decode of
// the common kinds, whose answer that decode must give: its tests and fuzz
// target hold the two together.
OpenedPixels decodeTiffByLibrary(const FormatDecodeCall& call);
OpenedPixels decodeDds(const FormatDecodeCall& call);
// A GIF by the platform's loader's route, the common kind's rows written
// straight into the block by giflib (GifPicture.h) after the loader's
// checks; the loader decodes the rest.
OpenedPixels decodeGif(const FormatDecodeCall& call);

} // namespace tq
