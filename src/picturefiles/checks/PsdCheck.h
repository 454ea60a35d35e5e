// A structural check of Photoshop files before they reach the library's
// decoder, which trusts the counts and sizes in a file and overruns its
// buffers on a damaged one. The check walks the file's sections and the
// run-length rows of its picture and accepts only what adds up.
//
// It takes only the headers the format defines: a colour mode with the
// sample depths and the least channels the format gives it (a channel
// beyond those is an alpha or spot channel):
//
//   mode             depths      channels
//   bitmap (0)       1           1 to 56
//   grey (1)         8 16 32     1 to 56
//   indexed (2)      8           1 to 56, with its 256-entry palette
//   RGB (3)          8 16 32     3 to 56
//   CMYK (4)         8 16        4 to 56
//   multichannel (7) 8 16        1 to 56
//   duotone (8)      8 16        1 to 56
//   Lab (9)          8 16        3 to 56
//
// The reader shows any other header as a picture the file does not hold
// (a 1-bit grey file all black, a 1-bit RGB one as grey, an indexed one of
// 16 or 32 bits without its palette, a CMYK file of three channels as RGB,
// 32-bit CMYK and Lab as noise), so such a file is refused as a damaged
// one is.
#pragma once

#include "picturefiles/HandedBytes.h"
#include "picturefiles/PictureFile.h"
#include "picturefiles/checks/StructureCheck.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tq {

// The sides a Photoshop file's header claims; nothing when the file does
// not start with one (StructureCheck.h says why they are read first).
std::optional<PictureSize> psdSides(ByteView bytes);

// True when bytes hold a Photoshop picture (version 1) of a header the
// format defines (above), whose sections, resource blocks and picture rows
// all lie inside the file.
bool psdStructureSound(ByteView bytes);

// The bytes the library is handed for a Photoshop file: the file without
// its metadata (psdWithoutMetadata), with a 32-bit picture's run-length
// rows decoded into the raw rows the library reads (it refuses run-length
// rows of 32-bit samples, though it reads the same picture raw). Nothing
// when a section, the table of row lengths or a row does not add up: a
// run that crosses its row's end or runs past its stated length, a row
// that stops short of its width. What the rows are decoded into is never
// more than 64 times the file's length (a run of two bytes gives at most
// 128). Throws std::bad_alloc when that memory cannot be had.
HandedBytes psdWithRawRows(ByteView bytes);

// An indexed file's palette as its colour mode data holds it (256 reds,
// 256 greens, 256 blues), which the library does not apply; empty for a
// file of another mode or without one.
ByteView psdPalette(ByteView bytes);

} // namespace tq
