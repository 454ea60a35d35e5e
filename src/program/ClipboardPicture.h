// The picture on the clipboard, read as this program reads any picture: the
// clipboard port hands over the bytes the program that put it there encoded
// (this program's own pictures as a BMP file), and a decoder process decodes
// them as it decodes a file, never the program, which a window waits for
// as for any read (PictureWait.h). It comes in as a picture from a file
// does, with 0 in every marker byte.
#pragma once

#include "core/BitsBuffer.h"

#include <optional>

namespace tq {

// The clipboard's picture; nothing when the clipboard holds no picture of a
// type the program reads, the user cancelled the wait, or the picture could
// not be read. A picture too large for the budget is said so, as any
// picture the program would make of that size.
std::optional<DibRecord> readClipboardPicture();

} // namespace tq
