#include "platform/PictureFiles.h"

#include "platform/Folders.h"
#include "platform/PlatformContext.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tq {

namespace fs = std::filesystem;

PictureTempFolder::~PictureTempFolder()
{
    if (!path_.empty()) {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
}

std::string PictureTempFolder::path()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Made again when something (a temp cleaner) removed it meanwhile; the
    // one removed then is no longer ours to remove.
    std::error_code ec;
    if (path_.empty() || !fs::is_directory(path_, ec)) path_ = platform::makePrivateFolder();
    return path_;
}

std::string pictureTempFolder()
{
    const platform::PlatformContext& c = platform::platformContext();
    if (!c.pictureTempFolder.empty()) return c.pictureTempFolder;
    return c.ownPictureTempFolder->path();
}

void setPictureTempFolder(const std::string& folder) { platform::platformContext().pictureTempFolder = folder; }

std::string uniquePictureTempName(const char* fixedName)
{
    const std::string folder = pictureTempFolder();
    if (folder.empty()) return {};
    const unsigned long n = platform::platformContext().ownPictureTempFolder->nextNumber();
    return folder + "/" + fixedName + "-" + std::to_string(n);
}

void removeFileQuietly(const std::string& path)
{
    if (!path.empty()) ::unlink(path.c_str());
}

namespace {

// Nothing there (a dangling link included) or a regular file, after
// following links. Only looked at, never opened: opening a FIFO would wait
// for a reader and opening a device may act on it.
bool regularOrAbsent(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return true;
    return S_ISREG(st.st_mode);
}

} // namespace

std::string writeTargetRefusal(const std::string& path)
{
    if (path.empty() || regularOrAbsent(path)) return {};
    return path + " is not a regular file";
}

std::string saveErrorText(const std::string& path, int error)
{
    if (error == 0) return {};
    return path + " could not be saved: " + std::strerror(error) + ".";
}

std::string saveFailureText(const std::string& message, const std::string& path, bool namePath)
{
    const std::string refusal = saveTargetRefusal(path);
    if (!refusal.empty()) return message + "\r\n\r\n" + refusal;
    return namePath ? message + "\r\n\r\n" + path : message;
}

namespace {

// The file a save onto `path` is meant for: when `path` is a symbolic link,
// the file it points to (through any chain of links), so that the link
// stays and its target takes the new picture. "" for a loop of links.
std::string linkTarget(const std::string& path)
{
    fs::path p(path);
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p.string();
        std::error_code ec;
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) return {};
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    errno = ELOOP;
    return {};
}

// A refusal of the system's own permissions (not a missing file or folder).
bool permissionDenied(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Whether the file at `path` (a link followed) is there and the user may
// not write it. The system answers as it would for a write of the user's
// own (root may write any file). A file is read-only only when it is there
// to be looked at: one behind a folder the user may not enter is not.
bool readOnlyFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 &&
           permissionDenied(errno);
}

// Why the user may not have a file made in the folder of `path`; "" when
// they may, or the folder is missing.
std::string folderRefusal(const std::string& path)
{
    const fs::path folder = folderOf(path);
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 && permissionDenied(errno)) {
        // Permission bits the user can look at say why themselves; a file
        // system mounted read-only does not show in them.
        const std::string why = errno == EROFS ? std::string(": ") + std::strerror(EROFS) : std::string();
        return "The folder " + folder.string() + " cannot be written" + why;
    }
    return {};
}

// Why the user may not have the regular file at `path` (links already
// followed) replaced, or made: a file they may not write, or a folder they
// may not write. "" when nothing but a missing folder or file stands in the
// way.
std::string permissionRefusal(const std::string& path)
{
    if (readOnlyFile(path)) return path + " is read-only";
    return folderRefusal(path);
}

// The longest name the folder takes (NAME_MAX where it cannot tell).
std::size_t longestName(const fs::path& folder)
{
    const long n = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return n > 0 ? static_cast<std::size_t>(n) : 255;
}

// A name for the file on its way to being `name`, "." + name + ".tq-" and
// six random letters, no longer than `room` (the folder's longest name): a
// name the file system takes must save, so the part taken from `name` is
// cut (on a character boundary) when the whole would pass the limit.
std::string wayName(const std::string& name, std::size_t room)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static thread_local std::mt19937 random{std::random_device{}()};
    const std::string tail = ".tq-";
    std::size_t keep = name.size();
    if (1 + keep + tail.size() + 6 > room) {
        keep = room > 1 + tail.size() + 6 ? room - 1 - tail.size() - 6 : 0;
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    }
    // Built by appending: GCC 12 takes a literal + a temporary string for an
    // overlapping copy.
    std::string way(".");
    way.append(name, 0, keep).append(tail);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int i = 0; i < 6; ++i) way += kLetters[pick(random)];
    return way;
}

// The name by which a writer that opens files by name reaches the open
// file fd: its link under /proc, which the process's own descriptors have
// and a system without /proc lacks. "" when that link does not lead to it.
std::string descriptorPath(int fd)
{
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    struct stat viaName {};
    struct stat viaFd {};
    if (::stat(path.c_str(), &viaName) != 0 || ::fstat(fd, &viaFd) != 0 || viaName.st_ino != viaFd.st_ino ||
        viaName.st_dev != viaFd.st_dev)
        return {};
    return path;
}

// The file a save writes before it takes the target's name. Where the file
// system allows it the file has no name at all until it is complete, so a
// save killed half-way leaves nothing behind; elsewhere it is a hidden file
// beside the target, created exclusively, removed when the save fails.
// Every name in the folder is given relative to the folder's own handle: a
// target whose full path is as long as the system takes leaves no room for
// the longer full path of a name beside it. The file is its writer's alone
// (0600) while it is written, so a writer that reopens it by name may write
// it, and takes the mode it is meant to have as it is named.
class WayFile {
public:
    WayFile(const fs::path& folder, const std::string& name) : name_(name)
    {
        folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder_ < 0) return;
        room_ = longestName(folder);
        if (detail::namelessSaves()) openNameless();
        if (fd_ < 0) openNamed(folder);
    }
    ~WayFile()
    {
        if (fd_ >= 0) ::close(fd_);
        if (!named_.empty()) ::unlinkat(folder_, named_.c_str(), 0);
        if (folder_ >= 0) ::close(folder_);
    }
    WayFile(const WayFile&) = delete;
    WayFile& operator=(const WayFile&) = delete;

    bool usable() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The name a writer opens it by: its descriptor's link in /proc where
    // there is one, else its path.
    const std::string& path() const { return path_; }

    // Gives the file `mode` and the target's name (a name in the folder),
    // replacing what is there. False, with errno set and the target
    // untouched, when it cannot.
    bool nameAs(const std::string& target, mode_t mode)
    {
        if (::fchmod(fd_, mode) != 0) return false;
        if (named_.empty()) {
            // Linked under a name of its own first: a link cannot replace
            // an existing file, a rename can.
            for (int tries = 0; tries < 100; ++tries) {
                const std::string way = wayName(name_, room_);
                if (::linkat(AT_FDCWD, path_.c_str(), folder_, way.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                    named_ = way;
                    break;
                }
                if (errno != EEXIST) return false;
            }
            if (named_.empty()) return false;
        }
        if (::renameat(folder_, named_.c_str(), folder_, target.c_str()) != 0) return false;
        named_.clear();
        return true;
    }

private:
    void openNameless()
    {
        const int fd = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) return;
        // The libraries write by name, so a nameless file needs the link.
        std::string path = descriptorPath(fd);
        if (path.empty()) {
            ::close(fd);
            return;
        }
        fd_ = fd;
        path_ = std::move(path);
    }
    void openNamed(const fs::path& folder)
    {
        // Created exclusively, so nothing planted under the name is written
        // through.
        for (int tries = 0; tries < 100; ++tries) {
            const std::string way = wayName(name_, room_);
            const int fd = ::openat(folder_, way.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0) {
                fd_ = fd;
                named_ = way;
                path_ = descriptorPath(fd);
                if (path_.empty()) path_ = (folder / way).string();
                return;
            }
            if (errno != EEXIST) return;
        }
    }

    int folder_ = -1;
    std::string name_;
    std::size_t room_ = 255;
    int fd_ = -1;
    std::string path_;
    // The file's name in the folder while it has one of its own.
    std::string named_;
};

// Writes through `write` into a way file and names it `requested` when
// complete. requireBytes: a library that wrote nothing did not write the
// file. A link at path is kept and the file it names is written. On
// failure errno tells why.
bool replaceFile(const std::string& requested, const std::function<bool(const std::string&, int)>& write,
                 bool requireBytes)
{
    if (requested.empty()) {
        errno = ENOENT;
        return false;
    }
    // Refused before anything is made: a rename over a device or a FIFO
    // would put a regular file in its place and call that a save.
    if (!regularOrAbsent(requested)) {
        errno = EPERM;
        return false;
    }
    const std::string path = linkTarget(requested);
    if (path.empty()) return false;
    // A file the user may not write is left as it is: the rename that
    // replaces it needs only the folder's permission, and a user who made a
    // file read-only means it. A folder they may not write is refused too,
    // before anything is made.
    if (!permissionRefusal(path).empty()) {
        errno = EACCES;
        return false;
    }
    const fs::path target(path);

    // The new file takes the mode of the one it replaces, else the usual one.
    struct stat st {};
    mode_t mode;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    WayFile way(folderOf(target), target.filename().string());
    if (!way.usable()) return false;

    bool ok = false;
    errno = 0;
    // The writers are the libraries' saves and the program's own record
    // writers: whatever they throw (memory, a file system error) is a file
    // not written, and the way file goes with the rest of a failed write.
    // Its reason goes to standard error, as the caller hears only errno.
    try {
        ok = write(way.path(), way.fd());
    } catch (const std::exception& failure) {
        const int thrownWith = errno;
        std::fprintf(stderr, "writing %s failed: %s\n", path.c_str(), failure.what());
        errno = thrownWith;
        ok = false;
    }
    int error = ok ? 0 : (errno != 0 ? errno : EIO);
    if (ok) {
        // Make sure something complete was written before it replaces anything.
        struct stat written {};
        ok = ::fstat(way.fd(), &written) == 0 && S_ISREG(written.st_mode) && (!requireBytes || written.st_size > 0);
        if (!ok) error = EIO;
    }
    // Looked at again just before the rename: the write may have taken long
    // enough for something else to be put there meanwhile.
    if (ok && !regularOrAbsent(path)) {
        ok = false;
        error = EPERM;
    }
    if (ok) {
        ok = way.nameAs(target.filename().string(), mode);
        if (!ok) error = errno;
    }
    if (!ok) errno = error;
    return ok;
}

} // namespace

std::string saveTargetRefusal(const std::string& path)
{
    std::string refusal = writeTargetRefusal(path);
    if (refusal.empty() && !path.empty()) {
        const std::string target = linkTarget(path);
        if (!target.empty()) refusal = permissionRefusal(target);
    }
    return refusal;
}

bool& detail::namelessSaves()
{
    static bool nameless = true;
    return nameless;
}

bool replaceFileSafely(const std::string& path, const std::function<bool(const std::string&)>& write)
{
    return replaceFile(path, [&](const std::string& way, int) { return write(way); }, true);
}

bool replaceFileThrough(const std::string& path, const std::function<bool(int fd)>& write)
{
    return replaceFile(path, [&](const std::string&, int fd) { return write(fd); }, true);
}

bool writeAll(int fd, const uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

fs::path folderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

bool isRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool readRegularFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes, bool refuseLonger)
{
    out.clear();
    // Opened without waiting: a FIFO would otherwise hold the open until a
    // writer came.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              !(refuseLonger && static_cast<unsigned long long>(st.st_size) > maxBytes);
    if (ok) {
        out.resize(std::min(maxBytes, static_cast<size_t>(st.st_size)));
        size_t got = 0;
        while (got < out.size()) {
            const ssize_t k = ::read(fd, out.data() + got, out.size() - got);
            if (k < 0 && errno == EINTR) continue;
            if (k < 0) ok = false;
            if (k <= 0) break;
            got += static_cast<size_t>(k);
        }
        // A file that shrank while it was read gives what it held.
        out.resize(got);
    }
    ::close(fd);
    if (!ok) out.clear();
    return ok;
}

bool replaceFileWithBytes(const std::string& path, std::initializer_list<std::span<const uint8_t>> pieces,
                          bool durable)
{
    return replaceFile(path, [&](const std::string&, int fd) {
        bool ok = true;
        for (std::span<const uint8_t> piece : pieces) ok = ok && writeAll(fd, piece.data(), piece.size());
        if (ok && durable) ok = ::fsync(fd) == 0;
        return ok;
    }, false);
}

} // namespace tq
