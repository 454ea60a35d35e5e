// A picture's way from pixels to a saved file: mBitmap::SaveImageFile
// writes it by the writer the format table's row of its extension names
// (PictureRouting.h's writeRoute), and says why when it cannot. The
// optimised save writes its own files, its palette pictures through the
// colour reducer (ColorReducer.h) and its JPEG and re-saves through
// OptimisedSaveFiles.h.
//
// Every temporary conversion file has a name of its own per call and is
// removed after use, and every write goes through a temporary file in the
// target's folder that replaces the target only when complete.
#pragma once

#include "core/BitsBuffer.h"

#include <cstdint>
#include <string>

namespace tq::mBitmap {

// What a save hands back: whether the file was written completely and, when
// the picture was refused before writing, why (unknownTypeRefusal: a name
// whose type no writer takes; saveTargetRefusal: a target that is not a
// regular file, a file or folder the user may not write; or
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

// Writes picture (a bitmap) to path in the format its extension's row
// names: 24 bits for every FreeImage and DevIL writer, converted further
// where the row says, a 256-colour optimal-palette GIF through the colour
// reducer. Written when the file
// was written completely; otherwise whatever was at path is as it was. An
// extension that no writer takes writes nothing and fails.
SaveResult SaveImageFile(const std::string& path, const std::string& ext, const DibRecord& picture);
// The same for the picture pixels of a bordered buffer, read in place (the
// margin and the marker bytes are not written); fails for an unallocated or
// empty buffer.
SaveResult SaveImageFile(const std::string& path, const std::string& ext, const BitsBuffer& pixels);
// The extensions a picture is written under (those a writer takes), in the
// format table's order.
std::string writtenExtensions();
// Why path cannot be saved when no writer takes ext, its extension ("" when
// it has none): its type cannot be known, and which types can be written
// (writtenExtensions); empty when a writer takes ext.
std::string unknownTypeRefusal(const std::string& path, const std::string& ext);
// Why a w x h picture cannot be written in the format ext names (a file the
// program could not open again); empty when it can.
std::string formatCannotHold(const std::string& ext, int64_t w, int64_t h);

} // namespace tq::mBitmap
