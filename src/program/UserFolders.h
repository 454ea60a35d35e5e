// The folders of the user's own files (saved selections, kernels, palettes)
// where the user's own folders stand in for the program folder
// (platform/Folders.h): each is made when a dialog first needs it, private
// to the user, and a folder that cannot be made is said, with the folder
// that cannot be written and the system's reason, never as the program
// folder's fault.
#pragma once

#include "platform/Folders.h"

#include <optional>
#include <string>

namespace tq {

// What a folder of the user's own that cannot be made is told with.
std::string folderNotWrittenText(const std::string& folder, int error);

// The folder `name` ("Selections", "Filters", "Palettes") among the user's
// files of `folders`, made (0700, with the folders above it) when missing.
// A folder made now gets a copy of each file of the same name's folder
// among the shipped files, where there is one (the shipped palettes), so
// the dialog lists them beside the user's own. When it cannot be made the
// user is told (folderNotWrittenText) and nothing comes back.
std::optional<std::string> userFilesFolder(const platform::ProgramFolders& folders, const char* name);

} // namespace tq
