// The pure parts of the file and window commands: the open and save dialog
// filters and the extension rule of saving in place, as the format table
// gives them (picturefiles/formats/PictureFormatLists.h, PictureRouting.h),
// and the folder kept after a dialog. No Qt type here.
#pragma once

#include "picturefiles/formats/PictureFormatLists.h"

#include <span>
#include <string>
#include <string_view>

namespace tq {

using FileFilterEntry = DialogFilter;

// The open dialog's entries and the save dialog's, in order.
std::span<const FileFilterEntry> OpenFileFilterEntries();
std::span<const FileFilterEntry> SaveFileFilterEntries();
// "caption|patterns|caption|patterns..." as the dialogs take them.
std::string OpenFileFilter();
std::string SaveFileFilter();

// A document saves in place when its file's extension is one the format
// table saves in place (compared in lower case): bmp gif jpg tga tif png
// pcx.
bool SavesInPlace(std::string_view path);

// The folder of a path with its trailing "/", as the save dialog keeps it.
std::string FolderWithSlash(std::string_view path);

// The arrangement a window key asks for: 1 tile horizontally, 2 tile
// vertically, 0 cascade, -1 not an arrangement key.
int ArrangeCode(std::string_view key);

} // namespace tq
