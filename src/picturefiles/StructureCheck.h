// Structural checks in front of library readers that trust the counts and
// sizes in a file: on a damaged file FreeImage's Amiga IFF reader loops for
// ever, its Dr. Halo reader writes above its picture, and DevIL's Alias,
// Softimage and Quake II readers overrun or free their buffers twice. Each
// check walks the file the way its reader will and accepts only what adds
// up, so a damaged file gets the routing's normal refusal.
#pragma once

#include "picturefiles/PictureFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tq {

// One PackBits (ByteRun1) row starting at pos: exactly rowBytes out, every
// byte read inside [pos, end). Moves pos past the row.
bool packBitsRowSound(ByteView b, std::size_t& pos, std::size_t end, std::size_t rowBytes);

// The size a picture file's header claims (whatever it is: a claim past
// any side the program takes is still named as it was made).
struct PictureSize {
    int64_t width = 0;
    int64_t height = 0;
};

// The whole file (false when it cannot be read).
bool readFileBytes(const std::string& path, std::vector<uint8_t>& bytes);

// The sides the header of a file of each format claims, read before
// anything else: a picture larger than the program takes is refused with
// its size, whatever the rest of the file holds (PictureFormats.h names the
// reader of each format). Nothing when the file does not start with such a
// header, or is cut short inside it.
std::optional<PictureSize> iffSides(ByteView bytes);    // "BMHD" chunk
std::optional<PictureSize> cutSides(ByteView bytes);
std::optional<PictureSize> pixSides(ByteView bytes);
std::optional<PictureSize> picSides(ByteView bytes);
std::optional<PictureSize> walSides(ByteView bytes);
std::optional<PictureSize> mdlSides(ByteView bytes);    // the first texture's, the one shown
std::optional<PictureSize> pcxSides(ByteView bytes);
std::optional<PictureSize> pnmSides(ByteView bytes);    // text and binary
std::optional<PictureSize> tgaSides(ByteView bytes);
std::optional<PictureSize> rasSides(ByteView bytes);
std::optional<PictureSize> wbmpSides(ByteView bytes);
std::optional<PictureSize> pxrSides(ByteView bytes);
std::optional<PictureSize> sgiSides(ByteView bytes);
std::optional<PictureSize> xpmSides(ByteView bytes);    // the header string's first two numbers
std::optional<PictureSize> mngSides(ByteView bytes);    // MNG's frame, or JNG's picture

// Amiga interleaved bitmap or chunky "PBM " picture ("iff", "lbm").
bool iffStructureSound(ByteView bytes);
// Dr. Halo cut picture.
bool cutStructureSound(ByteView bytes);
// Koala Painter picture: exactly its fixed length, with or without the
// two-byte load address.
bool koalaStructureSound(ByteView bytes);
// Kodak Photo CD: long enough to hold the base picture the reader takes.
bool pcdLengthSound(uint64_t fileSize);
// Alias pix: header, and runs that fill the picture exactly.
bool pixStructureSound(ByteView bytes);
// Softimage picture: header, channel packets and every scan line's runs;
// only run-length pictures with an alpha channel, the only kind DevIL's
// reader decodes inside its buffer.
bool picStructureSound(ByteView bytes);
// Quake II texture: header and four mipmap levels inside the file.
bool walStructureSound(ByteView bytes);
// Half-Life model: the texture table, and every texture's indices and
// palette, inside the file (DevIL reads the records the count asks for).
bool mdlStructureSound(ByteView bytes);

// ZSoft PCX: header, and run-length scan lines that each decode inside
// their own line and the file (the reader reads past its buffer otherwise);
// a 256-colour picture of version 5 ends in its palette mark and palette.
bool pcxStructureSound(ByteView bytes);

// Uncompressed formats whose readers take a cut-short file for a picture
// (and fill the missing part with whatever the buffer held): the header's
// sides and depth, and every byte of pixels they call for.
bool rasLengthSound(ByteView bytes);    // Sun raster
bool wbmpLengthSound(ByteView bytes);   // wireless bitmap
bool pxrLengthSound(ByteView bytes);    // Pixar picture
bool pnmLengthSound(ByteView bytes);    // binary pbm, pgm, ppm
// Targa: header, colour map and pixels, run-length packets walked to
// exactly w x h pixels.
bool tgaStructureSound(ByteView bytes);

// Windows bitmap ("BM"): every line of an uncompressed picture, or
// run-length codes that reach the end of the picture inside the file, each
// run and literal inside its line and each jump inside the picture. An OS/2
// core header's palette is what its pixel offset leaves room for.
bool bmpStructureSound(ByteView bytes);
// GIF: blocks walked to the end of the first picture's data (the only
// picture the reader takes), whose codes must give every pixel of that
// picture's own width x height (the platform's reader fills the rest with a
// colour of its own); extensions before it must be whole too.
bool gifStructureSound(ByteView bytes);
// The bits per pixel a Windows bitmap, a GIF or an icon or cursor file
// keeps its (first) picture in, read from its headers: the bitmap's bit
// count, the size in bits of the GIF picture's colour table, the first
// icon's own bitmap or PNG depth. 0 for other files, or when the headers
// say nothing.
int storedBitsPerPixel(ByteView bytes);
// JPEG: marker segments walked from the start of image to an end-of-image
// marker after a scan (bytes after it are allowed); in a progressive JPEG,
// after the scans that bring every coefficient of every component to full
// precision (the decoder shows what earlier scans held, blurred).
bool jpegStructureSound(ByteView bytes);
// The sides a JPEG's frame header (its first start-of-frame segment)
// claims, read without a scan; nothing when there is none before the first
// scan or it is cut short.
std::optional<PictureSize> jpegFrameSize(ByteView bytes);
// Silicon Graphics image of 8-bit samples (DevIL decodes 16-bit ones
// wrongly): header, and every pixel byte (plain) or the offset and length
// tables and every row's runs, each row exactly the picture's width
// (run-length).
bool sgiStructureSound(ByteView bytes);

// X pixmap: the colour names its colour table holds, read as the
// platform's reader reads the table (the quoted strings in order: the
// header "width height colours characters-per-pixel", then a line per
// colour, whose colour is the value of its c key, else of its g, g4 or m
// key), each in lower case without its spaces, for the reader to say
// whether it knows them (it shows a name it does not know as black).
// Nothing when the table cannot be read whole, an entry has no colour, or a
// colour is neither "None", a name, nor a hex colour of 3, 6, 9 or 12
// digits (4, 8 or 16 with an alpha the reader drops).
std::optional<std::vector<std::string>> xpmColourNames(ByteView bytes);

// TIFF (classic layout, first directory, the one the reader takes): every
// tag's values inside the file (the reader drops one it cannot read, a
// colour map included), a strip or tile for every part of the picture,
// every one inside the file, each uncompressed one holding all its rows
// (the reader reads a short one on past its end), and each JPEG-compressed
// one a whole JPEG stream (cut or misplaced ones decode as garbage).
bool tiffStructureSound(ByteView bytes);

// MNG or JNG: the signature, the header chunk first, and chunks walked,
// each with its data and check value inside the file, to the end of the
// first picture ("IEND") or of the stream ("MEND"); what follows may be
// missing. The reader loops for ever on a file that ends before those (even
// one of just its signature, or one ending in a chunk without data whose
// check value is zero).
bool mngStructureSound(ByteView bytes);

} // namespace tq
