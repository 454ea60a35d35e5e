// The special folders as the shared module names them: where the wallpaper
// bitmap is kept, the private temporary folder and its temporary bitmap,
// and the user's desktop folder.
#pragma once

#include <string>

namespace tq::mAPI {

// The folder the program keeps its desktop wallpaper bitmap in:
// $XDG_DATA_HOME/talvex-quarlend (by default ~/.local/share/talvex-quarlend),
// made when asked for; "" when it cannot be made.
std::string GetWindowsDir();
// The private temporary folder followed by "/"; "" when there is none.
std::string GetTempDir();
// The temporary bitmap "t65s8s98" inside the private temporary folder; ""
// when there is no such folder.
std::string GetTempBitmapName();
// The user's desktop folder: XDG_DESKTOP_DIR of the user's
// user-dirs.dirs when set there, else $HOME/Desktop; "" without a home.
std::string GetDesktopFolder();

} // namespace tq::mAPI
