// The checks of the rarer formats DevIL and FreeImage read: Amiga IFF,
// Dr. Halo, Koala, Photo CD, Alias pix, Softimage, Quake II, Half-Life
// model, Silicon Graphics, and the X pixmap's colour names the platform's
// reader is asked about.
#pragma once

#include "picturefiles/checks/StructureCheck.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tq {

// The sides each header claims (StructureCheck.h).
std::optional<PictureSize> iffSides(ByteView bytes);    // "BMHD" chunk
std::optional<PictureSize> cutSides(ByteView bytes);
std::optional<PictureSize> pixSides(ByteView bytes);
std::optional<PictureSize> picSides(ByteView bytes);
std::optional<PictureSize> walSides(ByteView bytes);
std::optional<PictureSize> mdlSides(ByteView bytes);    // the first texture's, the one shown
std::optional<PictureSize> sgiSides(ByteView bytes);
std::optional<PictureSize> xpmSides(ByteView bytes);    // the header string's first two numbers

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

} // namespace tq
