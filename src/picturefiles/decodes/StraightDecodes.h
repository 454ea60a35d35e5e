// The common kinds of PNG, JPEG and TIFF decoded row by row straight into the
// buffer a document keeps, by the libraries FreeImage calls, with the
// settings it gives them: the same pixels, without the library's picture in
// between (a photograph's worth of memory, written once and read again).
// Every other kind goes to FreeImage as before.
//
// Taken straight: 8-bit RGB and RGBA PNGs, interlaced or not, with the
// gamma correction FreeImage asks for, and without a transparent colour
// (FreeImage keeps it); PNGs of 16 bits a sample, of every colour type
// (StraightPng16.cpp); JPEGs of one component or three (grey, YCbCr,
// RGB); TIFFs of 8-bit colour in strips (StraightTiff.cpp). A JPEG whose
// coded data stops early is refused, as FreeImage's is by its message.
//
// A PNG's image data is taken whole when its stream is clean and zlib
// would take it (see the source and ZlibInflate.h): inflated straight out
// of its chunks into the buffer's tail by an inflate that judges it as
// zlib does, and unfiltered forward in place behind the inflate. Any other stream goes through the PNG library row by
// row, and gets that decode's answer.
//
// The sources, by path: StraightJpeg.cpp, StraightPngRows.cpp (the choice
// between the PNG ways, and the rows), StraightPngWhole.cpp,
// StraightPng16.cpp, StraightTiff.cpp, and what
// they share, StraightPngReader.h and StraightDecodeParts.h.
#pragma once

#include "core/BitsBuffer.h"
#include "picturefiles/HandedBytes.h"

#include <cstdint>
#include <optional>

namespace tq {

enum class StraightDecode {
    Declined,   // a kind left to FreeImage; nothing read into the buffer (a
                // TIFF's may have been, see decodeTiffStraight)
    Decoded,    // into holds the picture
    Failed,     // the library refused the data
};

// Decodes input (a JPEG or PNG as its reader is handed it) into `into`, a
// buffer of the picture's size made before (for a JPEG, or of its sides
// halved, quartered or divided by eight and rounded up: it is then decoded
// scaled to that size, for a read that asked for a reduced picture); depth
// receives the bits per pixel FreeImage would have given the picture. file,
// when given, is the
// file input's pieces lie in: its pages are let go behind the read.
StraightDecode decodeJpegStraight(const HandedBytes& input, const PictureFile* file, BitsBuffer& into,
                                  int16_t& depth);
StraightDecode decodePngStraight(const HandedBytes& input, const PictureFile* file, BitsBuffer& into,
                                 int16_t& depth);
// The two ways decodePngStraight takes: the image data whole, with nothing
// for a stream it leaves to the rows (`into` may then hold anything), and
// the PNG library's decode row by row, whose answer every such stream gets.
// `left`, when given, receives why a PNG went to the rows, which the user
// cannot tell from the picture: the fuzz targets judge the path by it.
enum class PngWholeLeft {
    No,
    ForTheFile,     // its kind, its header or its chunks are not what the whole decode takes
    ForTheStream,   // the inflate refused the stream (as zlib, fed as the library feeds it, would)
    ForTheRows,     // a row's filter type is none PNG has
};
std::optional<StraightDecode> decodePngWhole(const HandedBytes& input, const PictureFile* file, BitsBuffer& into,
                                             int16_t& depth, PngWholeLeft* left = nullptr);
StraightDecode decodePngByRows(const HandedBytes& input, const PictureFile* file, BitsBuffer& into,
                               int16_t& depth);
// A TIFF of 8-bit colour in strips (StraightTiff.cpp says which) decoded
// into `into`, a buffer of its size made before, with the depth FreeImage
// gives it. A file on which the TIFF library reports an error is declined
// after rows may have been written: FreeImage's read, which gives its
// answer, writes every byte of the buffer.
StraightDecode decodeTiffStraight(const HandedBytes& input, const PictureFile* file, BitsBuffer& into,
                                  int16_t& depth);
// A 16-bit PNG's image data taken whole (StraightPngWhole.cpp): inflated
// by the program's own inflate, its rows undone and placed straight into
// the block; nothing for a stream that goes to the rows (gamma, interlace,
// or anything the whole decode of an 8-bit PNG leaves to them), which
// give their own answer.
std::optional<StraightDecode> decodePng16Whole(const HandedBytes& input, const PictureFile* file, BitsBuffer& into,
                                               int16_t& depth);
// Whether input's header says 16 bits a sample, and the decode of such a
// PNG, which decodePngStraight takes for it.
bool png16Bits(const HandedBytes& input);
StraightDecode decodePng16Straight(const HandedBytes& input, const PictureFile* file, BitsBuffer& into,
                                   int16_t& depth);

} // namespace tq
