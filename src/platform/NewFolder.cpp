/*
 * Checks a folder name the user typed, then makes that folder under parent with mkdir. Each
 * refusal becomes a message for the user that names the folder as it shows; success returns the
 * new path with an empty refusal.
 */
#include "platform/NewFolder.h"

#include "platform/FileNames.h"
#include "platform/Folders.h"

#include <cerrno>
#include <system_error>

#include <sys/stat.h>

namespace tq::platform {

NewFolder makeNewFolder(const std::string& parent, const std::string& name)
{
    const std::string shown = shownName(name).toStdString();
    // A name made only of spaces counts as empty. The checks run before mkdir, so a refused name
    // never touches the file system.
    if (name.empty() || name.find_first_not_of(' ') == std::string::npos) return {{}, "A new folder needs a name."};
    if (name.find('/') != std::string::npos) return {{}, "A folder's name cannot hold \"/\": " + shown};
    if (name == "." || name == "..") return {{}, "\"" + shown + "\" cannot name a new folder."};
    const std::string path = joinPath(parent, name);
    if (::mkdir(path.c_str(), 0755) == 0) return {path, {}};
    // errno is read at once, before the strings below are built. EEXIST gets its own wording; any
    // other error gets the system's text for it.
    const int error = errno;
    if (error == EEXIST) return {{}, shown + " already exists."};
    return {{}, "The folder " + shown + " could not be made: " + std::generic_category().message(error) + "."};
}

} // namespace tq::platform
