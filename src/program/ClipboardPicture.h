// The picture on the clipboard, read as this program reads any picture: the
// clipboard port hands over the bytes the program that put it there encoded
// (this program's own pictures as a BMP file), and a decoder process decodes
// them as it decodes a file, never the program, which a window waits for
// as for any read (PictureWait.h). It comes in as a picture from a file
// does, with 0 in every marker byte, and costs what opening that file
// costs: the decoder's block becomes the picture, nothing copied.
#pragma once

#include "core/BitsBuffer.h"

#include <optional>

namespace tq {

// The clipboard's picture as a document keeps it (bordered, margin and
// marker bytes 0), on the block the decoder decoded into. Nothing when the
// clipboard holds no picture of a type the program reads or the user
// cancelled the wait; a picture that could not be read (damaged, too large
// for the budget, a side past the limit, more memory than the program may
// have) is told to the user as opening it from a file would tell it
// (tellPictureNotRead), and nothing comes back.
std::optional<BitsBuffer> readClipboardPixels();

// The same picture as a margin-less record, for those that keep one.
std::optional<DibRecord> readClipboardPicture();

} // namespace tq
