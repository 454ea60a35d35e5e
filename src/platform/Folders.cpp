#include "platform/Folders.h"

#include "platform/PictureFiles.h"
#include "platform/PlatformContext.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tq::platform {
namespace {

std::optional<ProgramFolders>& foldersSet() { return platformContext().programFolders; }

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

} // namespace

bool isFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// The folder of the program's own under an XDG base folder; "" without one.
std::string ownFolderIn(const std::string& base)
{
    return base.empty() ? std::string() : joinPath(base, kProgramFolderName);
}

// One line of user-dirs.dirs, as the desktop reads it: XDG_<key>_DIR="..."
// holding "$HOME" and what follows it, or an absolute path, with a
// backslash taking the character after it as it is. nullopt for a line of
// another key, a comment or a value of another form.
std::optional<std::string> userDirsLine(const std::string& line, const std::string& key, const std::string& home)
{
    std::size_t at = line.find_first_not_of(" \t");
    const std::string name = "XDG_" + key + "_DIR";
    if (at == std::string::npos || line.compare(at, name.size(), name) != 0) return std::nullopt;
    at = line.find_first_not_of(" \t", at + name.size());
    if (at == std::string::npos || line[at] != '=') return std::nullopt;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line[at] != '"') return std::nullopt;
    ++at;
    std::string value;
    if (line.compare(at, 5, "$HOME") == 0) {
        if (home.empty()) return std::nullopt;
        value = home;
        at += 5;
        if (at < line.size() && line[at] != '/' && line[at] != '"') return std::nullopt;   // "$HOMEX"
    } else if (at >= line.size() || line[at] != '/') {
        return std::nullopt;
    }
    for (; at < line.size() && line[at] != '"'; ++at) {
        if (line[at] == '\\' && at + 1 < line.size()) ++at;
        value += line[at];
    }
    if (at >= line.size()) return std::nullopt;   // no closing quote
    return withoutTrailingSlashes(value);
}

// The folder made for this run; removed when the program ends.
class PrivateTemp {
public:
    const std::string& path()
    {
        if (!tried_) {
            tried_ = true;
            make();
        }
        return path_;
    }
    ~PrivateTemp()
    {
        if (!path_.empty()) {
            std::error_code ec;
            fs::remove_all(path_, ec);
        }
    }

private:
    void make() { path_ = makePrivateFolder(); }

    bool tried_ = false;
    std::string path_;
};

PrivateTemp& privateTemp()
{
    static PrivateTemp t;
    return t;
}

std::string& tempOverride() { return platformContext().tempFolder; }

} // namespace

std::string makePrivateFolder()
{
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec || base.empty()) base = "/tmp";
    std::string templ = (base / ("talvex-quarlend-" + std::to_string(::getuid()) + "-XXXXXX")).string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    // mkdtemp makes the folder with mode 0700 under a name nobody can
    // predict; make sure of the mode whatever the umask did.
    if (::mkdtemp(buf.data()) == nullptr) return {};
    ::chmod(buf.data(), 0700);
    return buf.data();
}

ProgramFolders ProgramFolders::inOne(const std::string& folder)
{
    ProgramFolders f;
    f.program = f.settings = f.cache = f.userFiles = f.shipped = folder;
    f.pictures = joinPath(folder, "Images");
    return f;
}

std::string executableFolder()
{
    static const std::string folder = [] {
        std::error_code ec;
        const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        if (ec || exe.empty()) {
            const fs::path cwd = fs::current_path(ec);
            return ec ? std::string(".") : cwd.string();
        }
        return exe.parent_path().string();
    }();
    return folder;
}

ExecutablePlace executablePlace(const std::string& folder)
{
    ExecutablePlace place;
    place.folder = folder;
    // The effective user's right, as the writes would meet it: root may
    // write any folder but one on a read-only mount.
    place.writable = ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    place.installed = isFolder((fs::path(folder).parent_path() / "share" / kProgramFolderName).string());
    return place;
}

ProgramFolders findProgramFolders(const ExecutablePlace& place)
{
    if (place.writable && !place.installed) return ProgramFolders::inOne(place.folder);
    ProgramFolders f;
    f.program = place.folder;
    f.perUser = true;
    f.settings = ownFolderIn(xdgBaseFolder("XDG_CONFIG_HOME", ".config"));
    f.cache = ownFolderIn(xdgBaseFolder("XDG_CACHE_HOME", ".cache"));
    f.userFiles = ownFolderIn(xdgBaseFolder("XDG_DATA_HOME", ".local/share"));
    f.shipped = place.installed ? (fs::path(place.folder).parent_path() / "share" / kProgramFolderName).string()
                                : place.folder;
    f.pictures = userDirsFolder("PICTURES").value_or(homeFolder());
    return f;
}

ProgramFolders programFolders()
{
    if (foldersSet()) return *foldersSet();
    return findProgramFolders(executablePlace(executableFolder()));
}

void setProgramFolders(const ProgramFolders& folders) { foldersSet() = folders; }

void clearProgramFolders() { foldersSet().reset(); }

std::string programFolder() { return programFolders().program; }

std::string ProgramFolders::fallback() const { return fileFolder(FileKind::Captures, *this).folder; }

FileFolder fileFolder(FileKind kind, const ProgramFolders& folders)
{
    // Each row as the table at the head of Folders.h draws it: the program
    // folder's way first, then the user's own folders'.
    const bool own = folders.perUser;
    // A folder of the user's files: the program folder's own (made, or the
    // install's where it ships the kind), or among the user's own folders
    // (made private, unless only the user puts files there).
    const auto userFiles = [&](const char* name, bool shipped, FolderMaking amongOwn) {
        const std::string here = joinPath(folders.userFiles, name);
        const std::string install = shipped ? joinPath(folders.shipped, name) : std::string();
        if (!own) return FileFolder{here, shipped ? FolderMaking::NotMade : FolderMaking::Made, install};
        return FileFolder{folders.userFiles.empty() ? std::string() : here, amongOwn, install};
    };
    switch (kind) {
    case FileKind::Settings: return {folders.settings, own ? FolderMaking::Private : FolderMaking::NotMade, {}};
    case FileKind::Snapshots: return {joinPath(folders.cache, "Temp"), FolderMaking::Private, {}};
    case FileKind::Selections: return userFiles("Selections", false, FolderMaking::Private);
    case FileKind::Filters: return userFiles("Filters", false, FolderMaking::Private);
    case FileKind::Palettes: return userFiles("Palettes", true, FolderMaking::Private);
    case FileKind::Stamps: return userFiles("Stamps", true, FolderMaking::NotMade);
    case FileKind::NewPictures:
    case FileKind::WebPictures: return {folders.pictures, FolderMaking::NotMade, {}};
    case FileKind::Captures: return {own ? folders.pictures : folders.program, FolderMaking::NotMade, {}};
    case FileKind::Desktop:
        return {ownFolderIn(xdgBaseFolder("XDG_DATA_HOME", ".local/share")), FolderMaking::Private, {}};
    case FileKind::Temporary: return {tempFolder(), FolderMaking::NotMade, {}};
    }
    return {};
}

FileFolder fileFolder(FileKind kind) { return fileFolder(kind, programFolders()); }

int makeFileFolder(const FileFolder& f, std::string* failed)
{
    if (isFolder(f.folder)) return 0;
    switch (f.making) {
    case FolderMaking::Private: return makeFolders(f.folder, 0700, failed);
    case FolderMaking::Made:
        // As the program folder's folders always were: one level, the
        // umask's mode.
        if (!f.folder.empty() && (::mkdir(f.folder.c_str(), 0777) == 0 || isFolder(f.folder))) return 0;
        break;
    case FolderMaking::NotMade: errno = ENOENT; break;
    }
    const int error = f.folder.empty() ? ENOENT : errno;
    if (failed) *failed = f.folder;
    return error;
}

void setProgramFolder(const std::string& path)
{
    if (path.empty())
        clearProgramFolders();
    else
        setProgramFolders(ProgramFolders::inOne(path));
}

std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return withoutTrailingSlashes(home);
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
        found->pw_dir[0] != '/')
        return {};
    return withoutTrailingSlashes(found->pw_dir);
}

std::string xdgBaseFolder(const char* variable, const char* underHome)
{
    // A relative or empty value is ignored, as XDG says.
    if (const char* set = std::getenv(variable); set && set[0] == '/') return withoutTrailingSlashes(set);
    const std::string home = homeFolder();
    return home.empty() ? std::string() : joinPath(home, underHome);
}

std::optional<std::string> userDirsFolderIn(std::string_view text, const std::string& key, const std::string& home)
{
    std::optional<std::string> named;
    // Read as the shell that writes the file would read it: the last line
    // of the key stands.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        if (std::optional<std::string> value = userDirsLine(std::string(text.substr(at, end - at)), key, home))
            named = std::move(value);
        at = end + 1;
    }
    if (!named || *named == home) return std::nullopt;
    return named;
}

std::optional<std::string> userDirsFolder(const char* key)
{
    const std::string config = xdgBaseFolder("XDG_CONFIG_HOME", ".config");
    if (config.empty()) return std::nullopt;
    // Read at every start, before any window shows: only a regular file,
    // opened without waiting (a FIFO would hold the start for ever) and read
    // no further than kMostUserDirsRead (a link to a device that never ends,
    // or a huge file, would hold it as long as it gave bytes).
    std::vector<uint8_t> bytes;
    if (!readRegularFile(joinPath(config, "user-dirs.dirs"), bytes, kMostUserDirsRead)) return std::nullopt;
    return userDirsFolderIn(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), key,
                            homeFolder());
}

int makeFolders(const std::string& folder, mode_t mode, std::string* failed)
{
    const std::string path = withoutTrailingSlashes(folder);
    const auto fail = [failed](const std::string& where, int error) {
        if (failed) *failed = where;
        return error;
    };
    if (path.empty()) return fail(path, ENOENT);
    if (::mkdir(path.c_str(), mode) == 0) return 0;
    int error = errno;
    if (error == ENOENT) {
        const std::string parent = fs::path(path).parent_path().string();
        if (!parent.empty() && parent != path)
            if (const int above = makeFolders(parent, mode, failed); above != 0) return above;
        if (::mkdir(path.c_str(), mode) == 0) return 0;
        error = errno;
    }
    if (error == EEXIST) return isFolder(path) ? 0 : fail(path, ENOTDIR);
    if (error == ENOTDIR) {
        // What stands in the way is the nearest thing above that is there.
        fs::path above = fs::path(path).parent_path();
        struct stat st {};
        while (!above.empty() && ::stat(above.c_str(), &st) != 0 && above != above.parent_path())
            above = above.parent_path();
        return fail(above.empty() ? path : above.string(), ENOTDIR);
    }
    // What may not be written is the folder above: this one was never made.
    if (error == EACCES || error == EPERM || error == EROFS) return fail(fs::path(path).parent_path().string(), error);
    return fail(path, error);
}

bool makePicturesFolderIfNamed(const std::string& folder)
{
    const std::string path = withoutTrailingSlashes(folder);
    if (path.empty()) return false;
    if (isFolder(path)) return true;
    if (path != withoutTrailingSlashes(programFolders().pictures)) return false;
    // A folder the user sees and keeps pictures in, not one of the
    // program's own: made as the user's other folders are.
    return makeFolders(path, 0777) == 0;
}

std::string tempFolder()
{
    if (!tempOverride().empty()) return tempOverride();
    return privateTemp().path();
}

void setTempFolder(const std::string& path) { tempOverride() = path; }

std::string tempFilePath(const std::string& name)
{
    const std::string t = tempFolder();
    return t.empty() ? std::string() : joinPath(t, name);
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string userDataFolder()
{
    const FileFolder desktop = fileFolder(FileKind::Desktop);
    return desktop.folder.empty() || makeFileFolder(desktop) != 0 ? std::string() : desktop.folder;
}

} // namespace tq::platform
