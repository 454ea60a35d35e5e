// The format table: one row per file-name extension, saying everything the
// program does with a file of that name. Every list of picture extensions
// in the program is read from it, and every picture is decoded through it
// (decodeByFormats); the other folders ask PictureRouting.h, so this
// header, which names the libraries' checks, stays inside picturefiles/.
// A row holds:
//
// - the reader (routing, the open dialog's preview, the browser, Image
//   Properties) and the writer (saving);
// - where the name shows: whether File > Save writes it back in place, the
//   thumbnail browser's listing, its type pictures and the depth its
//   thumbnails name, the textures window's From File list, the stamps'
//   list;
// - the sides its header claims and the check a file must pass before
//   FreeImage or DevIL reads it by this row, and the leaving out of the
//   metadata it may carry;
// - its decode, when it is not just its reader's (FormatDecodes.h).
//
// The file dialogs' entries and the browser's lists live beside the rows
// (PictureFormatLists.h).
//
// How a picture is decoded: decodeByFormats finds the row of the file's
// extension (or takes the reader the request names) and calls the row's
// decode, or its reader's when the row names none (readerDecode). Every
// decode answers alike: the pixels written into the block the call's
// maker makes, the bits per pixel the file keeps them in, or why not
// (OpenedPixels); the decoder process hands that block to the program.
// Nothing format by format is written anywhere else.
//
// Adding a format:
// 1. A row in PictureFormats.cpp naming its extension, reader, writer and
//    uses (a member a row leaves out is none), and its kin names (such as
//    "jpe" beside "jpg") as rows of their own with the same reader, sides,
//    check, metadata and decode.
// 2. If its library trusts what a file says, a check in the checks/ file
//    of its family (BitmapChecks.h, RareChecks.h... or DevilCheck.h for
//    DevIL's names) named in the row, with the reading of the sides its
//    header claims when the library does not read them first.
// 3. If it has a decode of its own: a FormatDecode in a file of its own
//    beside the table (formats/, its header included by PictureFormats.cpp)
//    named in the row, with the reader mBitmap::Reader::Own when no library
//    reads the format. It reads call.file's bytes only, and writes the
//    pixels into a block of call.make's (its library's glue or pixel
//    routines below it, in decodes/, as BmpPixels.h and TargaPixels.h are).
//    tests/picturefiles/formats/FormatDecodeTableTest.cpp reads a made-up
//    format so. A format that goes its own way on a library's route (a
//    JPEG straight into the block, a Targa the library shows wrong) keeps
//    its library's reader and names the steps it takes its own way
//    (FreeImageSteps in FormatDecodes.cpp). What it does when its block
//    cannot be made is said below.
// 4. If the dialogs offer it: its entry in PictureFormatLists.cpp and its
//    pattern in the first, "All Supported ...", entry.
// 5. Tests: its names in the expected tables of
//    tests/picturefiles/formats/PictureFormatsTest.cpp, which opens a sound
//    file of it under each (made by tests/picturefiles/FormatFixtures.h);
//    for a checked format, its cut-short file in OpenPictureTest.cpp's
//    list; its decode's own test; and a fuzz seed in fuzz/MakeSeeds.cpp
//    (fuzz/FuzzTargets.cpp walks the table's sides and checks itself).
// Nothing in decoder/ changes: the decoder reads by the table.
//
// When the block cannot be made: call.make throws std::length_error for a
// size it refuses (pictureSizeRefusal, DecodedPixels.h: a side past the
// largest, more than the budget or than the decoder's room) and
// std::bad_alloc when the block cannot be had, and in a decoder it notes
// why before it throws (decoder/DecoderServe.cpp). A decode that calls
// make from its own code, no C library's call in between, may let either
// out: the decoder refuses the read for the reason noted. Or it catches it
// and answers refusedPicture(): the decoder puts the reason noted in place
// of that plain refusal (a refusal of another kind the decode gives
// stands). Either way the user is told the maker's reason: a picture too
// large to open, with its size, for a side or the budget; that it needs
// more memory than the program can have otherwise, which the program
// believes only where the limits it runs under leave a decoder too little
// room, and says the load error where they do not (refusalSaid in
// decoder/).
//
// An exception must never cross a C library's frames (libpng, libjpeg,
// giflib, libtiff, FreeImage, DevIL): C code runs no clean-up for it, and
// may not be unwound at all. So a block is made before the library is
// called or after it has returned, as every decode here does (madeBlock in
// FormatDecodes.cpp; the straight decodes are handed theirs made). A make
// that can only be called from a callback the library calls is wrapped in a
// catch of both there; the callback fails by the library's own error path
// (its longjmp, its error return), and the decode answers refusedPicture().
// Any other exception a decode lets out ends its decoder, and the file is
// refused as damaged; outside a decoder (a test's decodePictureFile) what a
// decode lets out reaches the caller.
#pragma once

#include "picturefiles/HandedBytes.h"
#include "picturefiles/PictureFile.h"
#include "picturefiles/PictureRoutes.h"
#include "picturefiles/OpenedPixels.h"
#include "picturefiles/PictureRequest.h"
#include "picturefiles/checks/StructureCheck.h"
#include "picturefiles/decodes/DecodedPixels.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tq {

// What else the program does with a file of the row's name.
enum FormatUse : unsigned {
    // Read by its name: File > Open, the recent list, the open dialog's
    // preview, the browser. A row with a reader but without this is read
    // only to describe it (Image Properties) or, by the platform's loader,
    // as a texture or a stamp.
    kOpens = 1u << 0,
    // File > Save writes the document back to its own file; any other
    // name goes to Save As.
    kSavesInPlace = 1u << 1,
    // The thumbnail browser lists such files.
    kBrowserLists = 1u << 2,
    // The thumbnail browser has a type picture for the name.
    kBrowserIcon = 1u << 3,
    // The textures window's From File list shows such files, and the
    // stamp tool's "User-Defined" list (both read them through the
    // platform's loader, whatever reads them elsewhere).
    kTileSource = 1u << 4,
    kStampSource = 1u << 5,
};

struct PictureFormat;

// What a format's decode is handed: the file (its bytes are read; its name
// only tells the extension), the extension the read asked for, the route
// it goes by, the maker of the block the pixels are written into, and the
// table it was routed by (a read by content is routed again by it).
struct FormatDecodeCall {
    const PictureFile& file;
    std::string_view ext;
    mBitmap::ReadRoute route;
    const PixelsMaker& make;
    std::span<const PictureFormat> formats;
    // The request's box (PictureRequest::fit): a decode that can give a
    // reduced picture cheaply gives the one reductionFor names for it.
    FitBox fit = {};
};
// A format's decode: the pixels written into a block of call.make's (the
// picture's sides are the block's) with the bits per pixel the file keeps
// them in, or why not (refusedPicture). Only call.file's bytes are read.
using FormatDecode = OpenedPixels (*)(const FormatDecodeCall& call);

struct PictureFormat {
    // Lower case, without the dot. Every row names it; every other member
    // left out of a row is none (no reader, no writer, no use, no check...).
    const char* extension;
    // Who reads such a file (Reader::None: no one). format names the
    // FreeImage format (FIF_*) read, or for a read by content the one the
    // name stands for; rows of one FreeImage format share check and
    // metadata.
    mBitmap::ReadRoute read = {};
    mBitmap::WriteRoute write = {};   // Writer::None: not written
    unsigned uses = 0;                // FormatUse bits
    // The depth the browser names for a thumbnail of such a file whatever
    // the file holds; 0: the depth decoded.
    uint8_t thumbnailDepth = 0;
    // The sides a file's header claims, read before its check (a picture
    // larger than the program takes is refused with its size whatever else
    // the file holds), for every row of its FreeImage format or this DevIL
    // name; null when the header says none or a library reads it first
    // (its header-only load, the platform's loader).
    std::optional<PictureSize> (*sides)(ByteView file) = nullptr;
    // The walk a file must pass before FreeImage (for every row of its
    // format) or DevIL (for this name) reads it; null: none. The platform's
    // loader checks what it reads by content.
    bool (*check)(ByteView file) = nullptr;
    // The file without the metadata its format may carry (MetadataStrip.h);
    // null when it carries none a library parses.
    HandedBytes (*withoutMetadata)(ByteView file) = nullptr;
    // The format's own decode (FormatDecodes.h); null: its reader's
    // (readerDecode). Every row of one FreeImage format names the same.
    FormatDecode decode = nullptr;
};

// Every row, in the order the browser lists them.
std::span<const PictureFormat> pictureFormats();
// The row of an extension in any letter case (of formats, or of the
// program's table); null when it has none.
const PictureFormat* pictureFormat(std::string_view ext);
const PictureFormat* pictureFormat(std::span<const PictureFormat> formats, std::string_view ext);
// The first row that reads the FreeImage format fif (FREE_IMAGE_FORMAT);
// null when none does.
const PictureFormat* freeImageFormatRow(int fif);
const PictureFormat* freeImageFormatRow(std::span<const PictureFormat> formats, int fif);

// The picture in file read by the rows of formats, as the request asks:
// by the row that opens a file of its extension, or by the reader it
// names (with the decode of that reader's row for the extension, or for a
// FreeImage read of the row of its format). The decoder reads every
// picture through this, by the program's table; make makes the block.
OpenedPixels decodeByFormats(std::span<const PictureFormat> formats, const PictureRequest& request,
                             const PictureFile& file, const PixelsMaker& make);

// Whether decodeByFormats may read the request through the platform's
// loader (decodes/PictureLoader.h): the decode it would run is the
// loader's, a row's own that turns to it (a GIF's, for a file that is no
// GIF or that it does not decode itself), or a read by content, which may
// find any format. A process that does not hold the loader's reader loads
// it before it decodes such a request (decoder/PlatformReaderModule.h); a
// decode added that turns to the loader belongs here too.
bool mayDecodeThroughPlatformLoader(std::span<const PictureFormat> formats, const PictureRequest& request);

// The sides the header of a file claims, read as the request is decoded by
// the program's table, with the program's own readers only (no library):
// the sides of the row that reads it, or for the formats whose rows leave
// their header to a library (PNG, JPEG, GIF, Windows bitmap, and an icon
// the platform's loader reads by its content) that format's header where
// the file starts with it. A decoder reads them first, before
// it decodes, and tells them to the program, which judges what the decoder
// says after by them; they earn the decode its processor time
// (decoder/ReadLimits.h). Nothing when the request reads nothing, or the
// file holds no such header.
std::optional<PictureSize> headerSides(const PictureRequest& request, ByteView head);

} // namespace tq
