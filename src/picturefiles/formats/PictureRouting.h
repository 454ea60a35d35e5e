// Picture file routing: which library reads or writes each format, and a
// picture's way from pixels to a saved file. The library that reads or
// writes a file is chosen by the file's extension compared in lower case,
// from the format table (PictureFormats.h), whose answers for the rest of
// the program are declared here: the routes (PictureRoutes.h), the names
// saved in place, the textures window's and the stamps' lists, the depth
// the browser's thumbnails name, and the one way a file's extension is
// taken (lowerExtensionOf). The file dialogs' entries and the browser's
// lists are kept beside the table (PictureFormatLists.h).
//
// The way in is readPicture (ReadPicture.h), which decodes in a decoder
// process by the reader this table names and hands back the picture or why
// not; a picture the user saves goes out by mBitmap::SaveImageFile. The
// optimised save writes its own files, its palette pictures through the
// colour reducer (ColorReducer.h) and its JPEG and re-saves through
// OptimisedSaveFiles.h.
//
// The platform's picture loader reads "gif", "wmf", "emf", "dib", "bmp" and
// "rle" (FreeImage's reader refuses the bitmaps with the longer headers,
// version 4 and 5 and OS/2 2.x, that common tools write for a picture with
// alpha, and ignores bit-field masks other than its own). Every other
// extension is read by FreeImage for most formats and by DevIL for the
// formats FreeImage lacks; DevIL hands its picture over as a BMP, which
// FreeImage then reads. On those routes the program decodes colour-mapped
// Targas and 8-bit luminance DirectDraw surfaces itself, which the
// libraries show wrong (OwnDecodes.h). Writing goes to FreeImage, to DevIL
// (through a temporary BMP) or, for GIF, to the ColorReducer.
//
// Every temporary conversion file has a name of its own per call and is
// removed after use, and every write goes through a temporary file in the
// target's folder that replaces the target only when complete.
#pragma once

#include "core/BitsBuffer.h"
#include "picturefiles/PictureRoutes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

// The extension of a file: the text after the last "." of the last element
// of a path or a name, in lower case (ASCII letters); "" when it has no
// ".". "/a.b/Photo.JPG" gives "jpg", "/a.b/photo" gives "". The one way the
// program takes a file's extension; the name itself is never rewritten.
std::string lowerExtensionOf(std::string_view pathOrName);

// True for the extensions the platform's picture loader reads: "gif",
// "wmf", "emf", "dib", "bmp" and "rle" (a run-length bitmap), in any letter
// case. Every other extension goes to the reader the table names for it.
bool opensThroughPlatformLoader(const std::string& ext);

// Whether File > Save writes a document back to its own file of this
// extension (bmp gif jpg tga tif png pcx); any other goes to Save As.
bool savesInPlace(std::string_view ext);
// Whether the textures window's From File list shows files of this
// extension (bmp jpg gif ico), and the stamp tool's "User-Defined" list
// (bmp gif ico).
bool isTileSource(std::string_view ext);
bool isStampSource(std::string_view ext);
// The depth the browser's thumbnail of a file of this extension names
// whatever the file holds: 16 for "wmf", "emf" and "dib", 8 for "gif", the
// depths once taken for what the platform's loader read; 0 for every
// other extension, whose thumbnail names the depth decoded.
int thumbnailDepth(std::string_view ext);

namespace mBitmap {

// ---- The routes ---------------------------------------------------------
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

// ---- Saving -------------------------------------------------------------
// What a save hands back: whether the file was written completely and, when
// the picture was refused before writing, why (saveTargetRefusal: a target
// that is not a regular file, a file or folder the user may not write; or
// formatCannotHold); the refusal is empty for any other failure. A write
// that failed under way gives the system's reason (an errno value: no
// space left, a read-only file system...), or 0 when it gave none.
struct SaveResult {
    bool written = false;
    std::string refusal;
    int error = 0;
    explicit operator bool() const { return written; }
};

// What the user is told of a failed save of path: the refusal, else the
// system's reason with the path (saveErrorText), else the general message
// (kSaveFailedText).
inline constexpr const char* kSaveFailedText = "Unexpected error saving image";
std::string saveFailureMessage(const std::string& path, const SaveResult& result);

// Writes picture (a bitmap) to path in the format its extension names: a
// 24-bit picture for every FreeImage and DevIL writer (8 bits for pbm and
// pgm), a 256-colour optimal-palette GIF for "gif". Written when the file
// was written completely; otherwise whatever was at path is as it was. An
// extension that no writer takes writes nothing and fails.
SaveResult SaveImageFile(const std::string& path, const std::string& ext, const DibRecord& picture);
// The same for the picture pixels of a bordered buffer, read in place (the
// margin and the marker bytes are not written); fails for an unallocated or
// empty buffer.
SaveResult SaveImageFile(const std::string& path, const std::string& ext, const BitsBuffer& pixels);
// Why a w x h picture cannot be written in the format ext names (a file the
// program could not open again); empty when it can.
std::string formatCannotHold(const std::string& ext, int64_t w, int64_t h);

// The pixels of picture as w x h 32-bit pixels (blue, green, red, fourth
// byte; channel fastest, then x, then y, rows top-down). A part outside the
// picture, or the whole array when picture is not a valid bitmap, stays 0.
// Empty when w or h is below 1 or above kMaxPictureSide.
std::vector<uint8_t> GetPictureBits(const DibRecord* picture, int32_t w, int32_t h);

// Lower-case copy of an extension already taken (ASCII): the table's
// lookups take an extension in any letter case.
std::string lowerExtension(const std::string& ext);

} // namespace mBitmap
} // namespace tq
