// A folder made where the user asks, under the name the user gives it:
// the file dialogs' "New Folder".
#pragma once

#include <string>

namespace tq::platform {

// The folder made (its path), or why none was: refusal is a message for
// the user, "" when the folder was made.
struct NewFolder {
    std::string path;
    std::string refusal;
};

// Makes the folder name (bytes, one name) inside parent, with the access
// any folder of the user's gets (0755 under the umask). A name with "/",
// "." or "..", an empty one, one that is there already, and a folder the
// system refuses (no right to write parent, no room) are refused with the
// reason, naming the name as it shows.
NewFolder makeNewFolder(const std::string& parent, const std::string& name);

} // namespace tq::platform
