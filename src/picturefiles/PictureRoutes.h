// A route: which library reads or writes a file, with the library's own
// codes and flags, as a row of the format table (PictureFormats.h) names
// it. The read (ReadPicture.h) takes a read route when a caller names the
// reader; the routing (PictureRouting.h) answers a file's routes by its
// extension.
#pragma once

#include <cstdint>

namespace tq::mBitmap {

// PlatformLoader: the platform's picture loader, after the same checks as
// for the extensions it reads, so a file gives the same picture by
// whichever route it is read (the table sends the bitmaps to it, since
// FreeImage's reader refuses the longer headers, version 4 and 5 and OS/2
// 2.x, that common tools write for a picture with alpha, and ignores
// bit-field masks other than its own). Gif: giflib's read of a GIF's first picture,
// which no extension names (the optimised save reads its own GIFs back with
// it, several times faster than the platform's loader on a large picture).
// Own: the decode the format table's row names, through no library's
// route (PictureFormats.h).
enum class Reader { None, DevIL, FreeImage, FreeImageByFileType, PlatformLoader, Gif, Own };
struct ReadRoute {
    Reader reader = Reader::None;
    // FreeImage format code (FIF_*); for FreeImageByFileType, the format the
    // name stands for (the file's content says which format is read).
    int format = -1;
    int flags = 0;       // FreeImage load flags
};
enum class Writer { None, ColorReducer, FreeImage, DevIL };
enum class WriteConversion { None, To8BitsUnless1, To8BitsUnless8, To24BitsUnless24 };
struct WriteRoute {
    Writer writer = Writer::None;
    int format = -1;     // FreeImage format code for FreeImage writers
    int flags = 0;       // FreeImage save flags
    WriteConversion conversion = WriteConversion::None;
    uint32_t devilType = 0;   // DevIL image type for DevIL writers
};

} // namespace tq::mBitmap
