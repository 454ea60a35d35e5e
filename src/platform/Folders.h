// The folders the program keeps its files in, and the rule that finds them.
//
// The program folder is the executable's folder (or one a test sets).
// Where the user may write it and the program is not installed (the build
// tree, a copy unpacked in the user's home) it holds everything, as it
// always has, and stored settings and the tests rely on that: the settings
// file, the undo snapshots' "Temp", the user's "Selections", "Filters" and
// "Palettes", the shipped "Stamps", "Help" and "Palettes", and "Images",
// where new pictures are named.
//
// Elsewhere the program writes nothing there. That is an installed copy
// (the executable in <prefix>/bin with <prefix>/share/talvex-quarlend
// beside it, whoever runs it: root running an installed copy never writes
// into /usr/bin) or a folder the user may not write. The desktop's folders
// of each user stand in for the program folder, as each user's own copy
// of an installed program's folder would:
//
//   the settings file            $XDG_CONFIG_HOME/talvex-quarlend (~/.config)
//   Temp, the undo snapshots     $XDG_CACHE_HOME/talvex-quarlend  (~/.cache:
//                                they are temporary and may be large)
//   Selections, Filters,         $XDG_DATA_HOME/talvex-quarlend   (~/.local/share)
//   Palettes, the user's Stamps
//   Images                       the user's pictures folder (XDG_PICTURES_DIR
//                                of user-dirs.dirs, else the home folder)
//
// What the program ships is read from <prefix>/share/talvex-quarlend when
// installed, else from the executable's folder; the user's own files of
// the same kind are found beside it. A folder of the user's own is made
// when first needed, private to the user (0700); an XDG variable that is
// empty or not an absolute path is ignored, as XDG says. So two users, or
// one user with two homes, share no file.
//
// The private temporary folder: made once per run inside the system's
// temporary folder (TMPDIR or /tmp) with a unique name and mode 0700, and
// removed with its contents when the program ends. The fixed temporary
// names ("t65s8s98", "4546643") are used inside it, never directly in the
// shared folder, so another user cannot plant or read them.
//
// Which folder each kind of file goes in is answered once, by fileFolder
// below (its table); every caller asks it.
//
// Paths are UTF-8 text with "/" between parts; folder results carry no
// trailing separator.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace tq::platform {

// The program's name among the user's folders and in an install's data folder.
inline constexpr const char* kProgramFolderName = "talvex-quarlend";

struct ProgramFolders {
    // The executable's folder, or the one a test set.
    std::string program;
    // The user's own folders stand in for the program folder. Read by
    // fileFolder alone: a caller asks it where a file goes.
    bool perUser = false;
    std::string settings;    // the settings file
    std::string cache;       // "Temp", the undo snapshots
    std::string userFiles;   // "Selections", "Filters", "Palettes" and the user's own "Stamps"
    std::string shipped;     // the shipped "Stamps", "Help" and "Palettes"
    std::string pictures;    // where new pictures are named; the open, save and browser folders' first

    // Every folder in `folder`, "Images" under it (a build tree, a test).
    static ProgramFolders inOne(const std::string& folder);
    // Where a dialog opens when the folder it kept is gone: where a
    // capture is named (fileFolder's Captures), the program folder or the
    // pictures folder of a program that may not write there.
    std::string fallback() const;
    bool operator==(const ProgramFolders&) const = default;
};

// ---- Where each kind of file goes -------------------------------------
//
// Every kind of file the program keeps, where it goes in each of the two
// ways the rule above finds, and how its folder comes to be:
//
//   kind         the program folder holds all      the user's own folders stand in
//   Settings     <program>                          $XDG_CONFIG_HOME/talvex-quarlend (private)
//   Snapshots    <program>/Temp (private)           $XDG_CACHE_HOME/talvex-quarlend/Temp (private)
//   Selections   <program>/Selections (made)        $XDG_DATA_HOME/talvex-quarlend/Selections (private)
//   Filters      <program>/Filters (made)           .../Filters (private)
//   Palettes     <program>/Palettes (shipped)       .../Palettes (private, starts with copies of
//                                                   the shipped palettes)
//   Stamps       <program>/Stamps (shipped)         .../Stamps (the user's own; the shipped ones
//                                                   are listed beside them)
//   NewPictures  <program>/Images                   the pictures folder
//   WebPictures  <program>/Images                   the pictures folder
//   Captures     <program>                          the pictures folder
//   Desktop      $XDG_DATA_HOME/talvex-quarlend either way (private): the wallpaper bitmap and
//                the desktop settings store belong to the user's desktop, not to a program folder
//   Temporary    the private temporary folder of the run either way (tempFolder)
//
// "private": made when first needed, with the folders above it, the
// user's alone (0700). "made": made as the program folder's own folders
// are, when first needed. "shipped": the install's; never made. The
// pictures folders are made by the save that names them
// (makePicturesFolderIfNamed), the temporary folders by their own rules.
//
// The optimising save's pictures go in "Images" like every other new
// picture. That dialog was first written for a system whose file names
// ignore case and spelt its folder "images", which named the one Images
// folder there; here the two names would be two folders, and the dialog
// alone would open in one that nothing makes. A stored folder "images"
// that exists is still opened, as any stored folder is.
enum class FileKind {
    Settings,
    Snapshots,
    Selections,
    Filters,
    Palettes,
    Stamps,
    NewPictures,
    WebPictures,
    Captures,
    Desktop,
    Temporary,
};

// How a kind's folder comes to be when it is missing.
enum class FolderMaking {
    NotMade,   // the program folder, what the install ships, the pictures and temporary folders
    Made,      // a folder of the program folder's own
    Private,   // one of the user's own: 0700, with the folders above it
};

struct FileFolder {
    std::string folder;   // "" when there is none (no home folder)
    FolderMaking making = FolderMaking::NotMade;
    // The install's folder of the same kind (its palettes, its stamps):
    // a private folder made now starts with copies of its files, and the
    // stamps are listed from both. The folder itself where the program
    // folder holds all; "" for a kind the install ships nothing of.
    std::string shipped;
    bool operator==(const FileFolder&) const = default;
};

// Where the files of `kind` go for `folders` (the table above).
FileFolder fileFolder(FileKind kind, const ProgramFolders& folders);
// The same for the program's folders, programFolders().
FileFolder fileFolder(FileKind kind);
// Makes `f.folder` as its making says, when it is missing. 0 when it is a
// folder now; else the system's reason (ENOENT for a folder that is not
// the program's to make), with `failed` (when given) the folder that could
// not be made or is no folder.
int makeFileFolder(const FileFolder& f, std::string* failed = nullptr);

// The program's folders: the ones set (setProgramFolders), else the rule's
// for the executable's place.
ProgramFolders programFolders();
// Sets the program's folders (a test, the driver), until cleared.
void setProgramFolders(const ProgramFolders& folders);
void clearProgramFolders();

// The program folder alone: programFolders().program.
std::string programFolder();
// Sets every folder to path (tests point it at a temporary folder); an
// empty path goes back to the rule.
void setProgramFolder(const std::string& path);

// What the rule asks of the executable's folder.
struct ExecutablePlace {
    std::string folder;
    bool writable = false;    // the user may make files in it
    bool installed = false;   // <folder>/../share/talvex-quarlend is a folder
};
ExecutablePlace executablePlace(const std::string& folder);
// The executable's own folder.
std::string executableFolder();
// The rule: the folders of a program whose executable is at `place`, the
// user's own taken from HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME,
// XDG_DATA_HOME and the user-dirs.dirs of the configuration folder. Nothing
// is made.
ProgramFolders findProgramFolders(const ExecutablePlace& place);

// The user's home: $HOME when it is an absolute path, else the user's
// entry in the system's user list; "" when there is none.
std::string homeFolder();
// An XDG base folder: the variable when it holds an absolute path, else
// `underHome` in the home folder; "" without a home.
std::string xdgBaseFolder(const char* variable, const char* underHome);
// A folder user-dirs.dirs names (`key` "PICTURES" for XDG_PICTURES_DIR,
// "DESKTOP"...), read as the desktop reads it: a quoted "$HOME/..." or
// absolute path. nullopt when the file is missing or names none, names a
// relative path, or names the home folder itself (which the desktop takes
// for "none"). Only a regular file is read, never waited on, and only its
// first kMostUserDirsRead bytes, as the file dialog's places read it.
std::optional<std::string> userDirsFolder(const char* key);
// The desktop writes a few lines; a file far longer is read no further.
inline constexpr std::size_t kMostUserDirsRead = std::size_t{1} << 20;
// The same, read from the text of a user-dirs.dirs file.
std::optional<std::string> userDirsFolderIn(std::string_view text, const std::string& key, const std::string& home);

// Makes `folder` with `mode`, and every folder above it that is missing.
// 0 when it is a folder now; else the system's reason, with `failed` (when
// given) the folder that could not be made or is no folder.
int makeFolders(const std::string& folder, mode_t mode, std::string* failed = nullptr);

// Makes the pictures folder when `folder` names it ("Images" under the
// program folder, or the user's pictures folder) and it is missing, so a
// new picture named there can be saved on a first start. True when
// `folder` is a folder now.
bool makePicturesFolderIfNamed(const std::string& folder);

// A new folder of the user's own (mode 0700, a name nobody can predict)
// in the system's temporary folder; "" when none can be made.
std::string makePrivateFolder();

// The private temporary folder, made on first use. Empty when it cannot be
// made (the callers' file operations then fail and report as they do).
std::string tempFolder();
// Uses the given folder instead (tests); an empty path goes back to the
// folder made on first use. The program never removes a folder set here.
void setTempFolder(const std::string& path);

// The fixed temporary names: the temporary bitmap and the conversion file.
inline constexpr const char* kTempBitmapName = "t65s8s98";
inline constexpr const char* kTempConversionName = "4546643";

// A name inside the private temporary folder; "" when there is no such
// folder, so a fixed name never lands in the shared one or the working folder.
std::string tempFilePath(const std::string& name);

// The folder of the desktop's files (fileFolder's Desktop, by default
// ~/.local/share/talvex-quarlend), made (0700) when asked for; "" when it
// cannot be made.
std::string userDataFolder();

// Whether path names a folder, after following links.
bool isFolder(const std::string& path);

// Joins a folder and a name with one "/" (none added when the folder is
// empty or already ends in one).
std::string joinPath(const std::string& folder, const std::string& name);

} // namespace tq::platform
