// The places a file dialog offers beside its list, as the desktop's own
// dialogs offer them: the home folder, the user's folders the desktop
// names (Desktop, Documents, Downloads, Music, Pictures, Videos, from
// user-dirs.dirs), the root of the file system, the volumes mounted where
// a user sees them (a USB stick under /media, a share under /mnt, a disk
// mounted inside the home folder), the desktop's bookmarks (the GTK
// bookmarks file every desktop's dialogs share) and the folders recently
// used. Only folders that are there are offered, each once.
//
// Each source is handed in (the text of a file, the mounts), so a test
// gives its own; placeSources() says where this user's are. Paths are
// bytes: a bookmark percent-encodes its path, which may be no UTF-8, which
// is undone. The mounts are those the toolkit's storage info lists (it
// leaves out the kernel's own file systems), their points as text: one
// that is no UTF-8 names no folder there, and is not offered.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tq::platform {

struct Place {
    enum class Kind { Home, UserFolder, Root, Volume, Bookmark, Recent };
    Kind kind;
    std::string label;   // bytes: a folder's name, or a bookmark's own label
    std::string path;
    bool operator==(const Place&) const = default;
};

// A mount of the system: where, and whether it shows a whole file system
// (not a folder of one shown again: a bind mount, a subvolume).
struct Mount {
    std::string point;
    bool whole = true;
};

// Where the places are read from.
struct PlaceSources {
    std::string home;                  // the home folder; none without one
    std::string userDirsFile;          // the user-dirs.dirs of $XDG_CONFIG_HOME
    std::string bookmarksFile;         // $XDG_CONFIG_HOME/gtk-3.0/bookmarks
    std::vector<Mount> mounts;
    std::vector<std::string> recent;   // the latest first
};

// This user's: the home folder (Folders.h), $XDG_CONFIG_HOME (when
// absolute) or ~/.config, and the system's mounts.
PlaceSources placeSources(std::vector<std::string> recent);

// The user's folders user-dirs.dirs names, in the order the desktop shows
// them (Desktop, Documents, Downloads, Music, Pictures, Videos), "$HOME"
// expanded; a folder set to the home folder itself is none. Neither
// checked for being there nor deduplicated.
std::vector<std::string> userFoldersIn(std::string_view userDirs, const std::string& home);

// The bookmarks of a GTK bookmarks file: one "file://" URL a line, its
// path percent-decoded, and after a blank an optional label (UTF-8, kept as
// written). Other URLs (sftp://, smb://) are no folder here and are left
// out.
std::vector<Place> bookmarksIn(std::string_view bookmarks);

// The mount points a user would call a volume: a whole file system
// mounted under /media, /mnt, /run/media or inside the home folder, but
// for the home's hidden folders; each once.
std::vector<std::string> volumesIn(const std::vector<Mount>& mounts, const std::string& home);

// "%41" and the like undone into bytes; a "%" without two hex digits kept.
std::string percentDecoded(std::string_view text);

// Every place, in the order above, that is a folder now.
std::vector<Place> places(const PlaceSources& sources);

} // namespace tq::platform
