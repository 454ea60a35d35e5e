// Which library reads or writes a file, chosen by the file's extension in
// any letter case from the format table (PictureFormats.h), and the rest of
// what the table answers other folders by a name: the routes
// (PictureRoutes.h), the names saved in place, the textures window's and
// the stamps' lists, the depth the browser's thumbnails name, and the one
// way a file's extension is taken (lowerExtensionOf). Which format goes
// where is the table's rows; nothing here lists them again.
//
// The way in is readPicture (decoder/ReadPicture.h), which decodes in a
// decoder process by the reader this routing names; the way out is
// mBitmap::SaveImageFile (SavePicture.h), by the writer it names. The file
// dialogs' entries and the browser's lists are kept beside the table
// (PictureFormatLists.h).
#pragma once

#include "picturefiles/PictureRoutes.h"

#include <string>
#include <string_view>

namespace tq {

// The extension of a file: the text after the last "." of the last element
// of a path or a name, in lower case (ASCII letters); "" when it has no
// ".". "/a.b/Photo.JPG" gives "jpg", "/a.b/photo" gives "". The one way the
// program takes a file's extension; the name itself is never rewritten.
std::string lowerExtensionOf(std::string_view pathOrName);

// True for the extensions (in any letter case) whose row opens them through
// the platform's picture loader. Every other extension goes to the reader
// its row names.
bool opensThroughPlatformLoader(const std::string& ext);

// Whether File > Save writes a document back to its own file of this
// extension (its row has kSavesInPlace); any other goes to Save As.
bool savesInPlace(std::string_view ext);
// Whether the textures window's From File list shows files of this
// extension (kTileSource), and the stamp tool's "User-Defined" list
// (kStampSource).
bool isTileSource(std::string_view ext);
bool isStampSource(std::string_view ext);
// The depth the browser's thumbnail of a file of this extension names
// whatever the file holds, as its row says; 0 for an extension whose
// thumbnail names the depth decoded.
int thumbnailDepth(std::string_view ext);

namespace mBitmap {

// ext without the dot, in any letter case. The reader of a file opened by
// its name; Reader::None for a name no reader opens.
ReadRoute readRoute(const std::string& ext);
// The reader Image Properties describes a file with: the one that opens
// it, and for a few names that are not opened (icons, cursors, rarer JPEG
// names) the one that reads them all the same.
ReadRoute describeRoute(const std::string& ext);
// True for JNG, and for the formats (FREE_IMAGE_FORMAT) a row of the table
// reads by FreeImage: what a file read by its content may turn out to be,
// read as that format by FreeImage.
bool readsByName(int fif);
// For a file read by its content that turns out to be another format
// (fif) the program opens under the format's own name: that name ("gif",
// "bmp", "xpm", "pbm" for a raw bitmap...), whose reader reads the file as
// one so named. Empty when no name of the format opens.
std::string openingNameOf(int fif);
WriteRoute writeRoute(const std::string& ext);

// Lower-case copy of an extension already taken (ASCII): the table's
// lookups take an extension in any letter case.
std::string lowerExtension(const std::string& ext);

} // namespace mBitmap
} // namespace tq
