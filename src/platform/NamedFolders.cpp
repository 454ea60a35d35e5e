/*
 * Gives the shared module's named folders their paths from the platform folder helpers, and yields
 * an empty string wherever the underlying folder is missing.
 */
#include "platform/NamedFolders.h"

#include "platform/Folders.h"

namespace tq::mAPI {

std::string GetWindowsDir() { return platform::userDataFolder(); }

std::string GetTempDir()
{
    const std::string t = platform::tempFolder();
    if (t.empty()) return {};
    // Adds the slash only when it is missing: "/tmp/x" becomes "/tmp/x/", and "/tmp/x/" is
    // returned as it is.
    return t.back() == '/' ? t : t + "/";
}

std::string GetTempBitmapName()
{
    return platform::tempFilePath(platform::kTempBitmapName);
}

std::string GetDesktopFolder()
{
    const std::string home = platform::homeFolder();
    if (home.empty()) return {};
    return platform::userDirsFolder("DESKTOP").value_or(platform::joinPath(home, "Desktop"));
}

} // namespace tq::mAPI
