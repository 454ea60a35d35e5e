// The common kinds of PNG and JPEG decoded row by row straight into the
// buffer a document keeps, by the libraries FreeImage calls, with the
// settings it gives them: the same pixels, without the library's picture in
// between (a photograph's worth of memory, written once and read again).
// Every other kind goes to FreeImage as before.
//
// Taken straight: 8-bit RGB and RGBA PNGs, interlaced or not, with the
// gamma correction FreeImage asks for, and without a transparent colour
// (FreeImage keeps it); JPEGs of one component or three (grey, YCbCr,
// RGB). A JPEG whose coded data stops early is refused, as FreeImage's is
// by its message.
//
// A PNG's image data is taken whole when its stream is clean and zlib
// would take it (see the source and ZlibWalk.h): inflated straight out of
// its chunks into the buffer's tail by the walk that judges it, and
// unfiltered forward in place behind the inflate. Any other stream goes through the PNG library row by
// row, and gets that decode's answer.
//
// The sources, by path: StraightJpeg.cpp, StraightPngRows.cpp (the choice
// between the two PNG ways, and the rows), StraightPngWhole.cpp, and what
// they share, StraightPngReader.h and StraightDecodeParts.h.
#pragma once

#include "core/BitsBuffer.h"
#include "picturefiles/HandedBytes.h"

#include <cstdint>
#include <optional>

namespace tq {

enum class StraightDecode {
    Declined,   // a kind left to FreeImage; nothing read into the buffer
    Decoded,    // into holds the picture
    Failed,     // the library refused the data
};

// Decodes input (a JPEG or PNG as its reader is handed it) into `into`, a
// buffer of the picture's size made before; depth receives the bits per
// pixel FreeImage would have given the picture. file, when given, is the
// file input's pieces lie in: its pages are let go behind the read.
StraightDecode decodeJpegStraight(const HandedBytes& input, const PictureFile* file, BitsBuffer& into,
                                  int16_t& depth);
StraightDecode decodePngStraight(const HandedBytes& input, const PictureFile* file, BitsBuffer& into,
                                 int16_t& depth);
// The two ways decodePngStraight takes: the image data whole, with nothing
// for a stream it leaves to the rows (`into` may then hold anything), and
// the PNG library's decode row by row, whose answer every such stream gets.
std::optional<StraightDecode> decodePngWhole(const HandedBytes& input, const PictureFile* file, BitsBuffer& into,
                                             int16_t& depth);
StraightDecode decodePngByRows(const HandedBytes& input, const PictureFile* file, BitsBuffer& into,
                               int16_t& depth);

} // namespace tq
