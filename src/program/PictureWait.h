// A picture read for a window that must keep answering while a decoder
// process decodes: the read is asked for, then waited on with the event
// loop running (platform/Waiting.h), so the windows keep drawing, a slow
// read shows a box with Cancel, and a decoder that hangs costs the user a
// Cancel rather than the session. The reads of the document halves (the
// code that runs without a window) stay the plain readPicture.
#pragma once

#include "core/BitsBuffer.h"
#include "picturefiles/decoder/ReadPicture.h"

#include <optional>
#include <string>

namespace tq {

// What the wait box says while a picture is read.
inline constexpr const char* kReadingPictureText = "Reading the picture...";

// The picture, or the refusal readPicture would give; nullopt when the
// user cancelled the wait, which ends the read's decoder. The wait box
// names the file at path (its name, the folders left out), or none for an
// empty path.
std::optional<OpenedPixels> waitForPicture(PictureReading& reading, const std::string& path);
// The request read so, as one the user watches (ReadWatcher::WaitBox): no
// wall clock ends it, only its own limits or Cancel. The box names the
// request's file; bytes the program holds (the clipboard's) name none. A
// file the user may not read, or one behind a folder the user may not
// search, is refused with that reason (platform/PathAccess.h).
std::optional<OpenedPixels> readPictureAnswering(const PictureRequest& request);

// What opening a file says when the program opens no picture by its
// name's extension (a WebP, an icon, a name without one): its name (bytes
// of a path's last part, shown as text) and the type its name tells, as
// the desktop names it (platform/FileNames.h), or its extension when the
// desktop knows none. "Unexpected error loading image" stays for files of
// a type the program reads that it finds damaged.
std::string typeNotOpenedText(const std::string& path);
// A read of the file at path by its name (no reader named, not bytes held)
// that no row of the format table opens: refused so at once, no decoder
// asked; nullopt for a read that goes on.
std::optional<OpenedPixels> refusedForItsType(const PictureRequest& request);

// Tells the user why a picture was not read, in the words opening its file
// uses, whatever the picture came from: the refusal's own text
// (OpenedPixels::errorText), else kLoadErrorText.
void tellPictureNotRead(const OpenedPixels& refused);

// A read by the platform's picture loader, which goes by the file's
// content whatever its name (stamps and texture sources are read so).
PictureRequest platformPictureRequest(const std::string& path);

// That read waited for so: the margin-less picture, or nothing when the
// file is refused or the user cancelled the wait.
std::optional<DibRecord> readPlatformPictureAnswering(const std::string& path);

} // namespace tq
