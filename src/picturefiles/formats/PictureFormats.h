// The format table: one row per file-name extension, saying everything the
// program does with a file of that name. Every list of picture extensions
// in the program is read from it; the other folders ask PictureRouting.h,
// so this header, which names the libraries' checks, stays inside
// picturefiles/. A row holds:
//
// - the reader (routing, the open dialog's preview, the browser, Image
//   Properties) and the writer (saving);
// - where the name shows: whether File > Save writes it back in place, the
//   thumbnail browser's listing, its type pictures and the depth its
//   thumbnails name, the textures window's From File list, the stamps'
//   list;
// - the sides its header claims and the check a file must pass before
//   FreeImage or DevIL reads it by this row, and the leaving out of the
//   metadata it may carry.
//
// The file dialogs' entries and the browser's lists live beside the rows
// (PictureFormatLists.h).
//
// Adding a format: a row in PictureFormats.cpp (its kin names, such as
// "jpe" beside "jpg", get rows of their own with the same reader, sides,
// check and metadata), and, if its library trusts what a file says, a check
// in StructureCheck.h or DevilCheck.h named in the row, with the reading of
// the sides its header claims when the library does not read them first.
// A format the dialogs offer gets its entry in PictureFormatLists.cpp and
// its pattern in the first, "All Supported ...", entry.
#pragma once

#include "picturefiles/HandedBytes.h"
#include "picturefiles/PictureFile.h"
#include "picturefiles/PictureRoutes.h"
#include "picturefiles/checks/StructureCheck.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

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

struct PictureFormat {
    const char* extension;   // lower case, without the dot
    // Who reads such a file (Reader::None: no one). format names the
    // FreeImage format (FIF_*) read, or for a read by content the one the
    // name stands for; rows of one FreeImage format share check and
    // metadata.
    mBitmap::ReadRoute read;
    mBitmap::WriteRoute write;   // Writer::None: not written
    unsigned uses;               // FormatUse bits
    // The depth the browser names for a thumbnail of such a file whatever
    // the file holds; 0: the depth decoded.
    uint8_t thumbnailDepth;
    // The sides a file's header claims, read before its check (a picture
    // larger than the program takes is refused with its size whatever else
    // the file holds), for every row of its FreeImage format or this DevIL
    // name; null when the header says none or a library reads it first
    // (its header-only load, the platform's loader).
    std::optional<PictureSize> (*sides)(ByteView file);
    // The walk a file must pass before FreeImage (for every row of its
    // format) or DevIL (for this name) reads it; null: none. The platform's
    // loader checks what it reads by content.
    bool (*check)(ByteView file);
    // The file without the metadata its format may carry (MetadataStrip.h);
    // null when it carries none a library parses.
    HandedBytes (*withoutMetadata)(ByteView file);
};

// Every row, in the order the browser lists them.
std::span<const PictureFormat> pictureFormats();
// The row of an extension in any letter case; null when it has none.
const PictureFormat* pictureFormat(std::string_view ext);
// The first row that reads the FreeImage format fif (FREE_IMAGE_FORMAT);
// null when none does.
const PictureFormat* freeImageFormatRow(int fif);

} // namespace tq
