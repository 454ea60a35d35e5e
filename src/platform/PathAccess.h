// Why a file the user asked for cannot be opened, when the permissions are
// why: a file the user may not read, or a folder on its path the user may
// not search (where "File not found" or "Unexpected error loading image"
// would be wrong: the file is there). The message names the whole path,
// shown as plain text like every message.
#pragma once

#include <string>

namespace tq::platform {

// The message for path when the permissions keep the user from opening it
// for reading: the deepest folder on its path that may not be searched,
// or the file that may not be read, with the system's reason ("Permission
// denied"). "" when the permissions are not why (a missing file, a sound
// or damaged one the user may read), so the caller's own message stands.
std::string permissionRefusalText(const std::string& path);

} // namespace tq::platform
