// The folders of the user's files that a dialog opens in (saved
// selections, kernels, palettes), where platform::fileFolder puts them:
// each is made when a dialog first needs it, as the table says, and a
// folder of the user's own that cannot be made is said, with the folder
// that cannot be written and the system's reason, never as the program
// folder's fault.
#pragma once

#include "platform/Folders.h"

#include <optional>
#include <string>

namespace tq {

// What a folder of the user's own that cannot be made is told with.
std::string folderNotWrittenText(const std::string& folder, int error);

// The folder of `kind` among `folders` (platform::fileFolder), made as the
// table says when it is missing. A private folder made now gets a copy of
// each file of the install's folder of its kind (the shipped palettes), so
// the dialog lists them beside the user's own. nullopt when it is not
// there: a folder of the user's own that cannot be made is told
// (folderNotWrittenText); one the program does not make is told with
// `missingText` when given; one of the program folder's own is not told.
std::optional<std::string> madeFileFolder(platform::FileKind kind, const platform::ProgramFolders& folders,
                                          const char* missingText = nullptr);
// The same among the program's folders.
std::optional<std::string> madeFileFolder(platform::FileKind kind, const char* missingText = nullptr);

} // namespace tq
