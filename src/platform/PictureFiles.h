// File-system helpers of the picture file routing: the program's private
// temporary folder with unique conversion-file names, and writing a file so
// that a failed write never destroys the file it replaces.
//
// The private folder is made on first use inside the system's temporary
// folder, readable only by its owner (mode 0700), one per run, and
// removed when the run ends (made anew if it vanishes meanwhile). Tests
// point it at their own folder.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace tq {

// The run's own private folder for conversion files, made on first use (and
// again if something removed it meanwhile) and removed with this object,
// and the numbers that keep the names given in it, or in a test's folder,
// unique for the run. The platform context holds it (PlatformContext.h).
class PictureTempFolder {
public:
    PictureTempFolder() = default;
    ~PictureTempFolder();
    PictureTempFolder(const PictureTempFolder&) = delete;
    PictureTempFolder& operator=(const PictureTempFolder&) = delete;
    // The folder; "" when none could be made.
    std::string path();
    unsigned long nextNumber() { return ++sequence_; }

private:
    std::mutex mutex_;
    std::string path_;
    std::atomic<unsigned long> sequence_{0};
};

// The private temporary folder (no trailing separator); "" when none could
// be made.
std::string pictureTempFolder();
// Uses folder instead (tests); "" goes back to the process's own folder.
void setPictureTempFolder(const std::string& folder);

// A name in the private folder that no earlier call of this process gave:
// fixedName followed by "-" and a sequence number. The file is not created.
// "" when there is no private folder.
std::string uniquePictureTempName(const char* fixedName);

// The program writes only regular files. "" when path may be written (nothing
// is there, or a regular file is, after following links); otherwise the
// reason, "<path> is not a regular file": a device, a FIFO, a folder or a
// socket is never replaced by a save, nor written into.
std::string writeTargetRefusal(const std::string& path);

// Why a save may not write path, "" when it may: the refusal of
// writeTargetRefusal, else "<file> is read-only" for a file the user may
// not write, or "The folder <folder> cannot be written" for a folder they
// may not write, followed by ": Read-only file system" when the folder is
// on one (the file and folder a link leads to). The same holds for
// a picture the user saves and for the program's own files (settings,
// palettes, kernels, selections). The system answers as it would for a
// write of the user's own, so root may write any file. A user who made a
// file read-only means it: replacing it would need only the folder's
// permission, and is never done.
std::string saveTargetRefusal(const std::string& path);

// The message of a failed save of one of the program's own files:
// `message`, then the reason on a line of its own when the target is
// refused (saveTargetRefusal). With namePath the path follows the message
// when there is no such reason (the reason names it already).
std::string saveFailureText(const std::string& message, const std::string& path, bool namePath = false);

// What a save of path that failed says when the system gave its reason
// (error, an errno value): "<path> could not be saved: <the system's
// words>." (no space left, a read-only file system, permission denied...),
// the path whole; "" for error 0, when no reason is known.
std::string saveErrorText(const std::string& path, int error);

// Writes the file at path through write(tempPath): write receives the name
// of a fresh, empty file on the target's file system and returns true when
// it wrote it completely; only then does that file take path's name,
// replacing what was there. Where the file system allows it the fresh file
// has no name of its own, so a save killed half-way leaves nothing behind;
// elsewhere it is a hidden file beside the target, whose name is cut to fit
// the file system's limit. Either way tempPath is its link under
// /proc/self/fd where the system has one (else its path), a name short
// enough for any target. On failure the fresh file goes, whatever was at
// path stays untouched and errno says why.
// A file that is replaced keeps its permission bits; a new one gets 0666
// less the umask; either takes them only when complete, so the fresh file
// may be reopened by name and written whatever they are. When path is a
// symbolic link the link stays and the file it points to is the one
// replaced (the fresh file then lives in the target's folder). A target
// refused by writeTargetRefusal is left alone: nothing is written and errno
// is EPERM; so is one that saveTargetRefusal refuses for its permissions
// (errno EACCES). Any path the system takes saves: names beside the target
// are given relative to its folder.
bool replaceFileSafely(const std::string& path, const std::function<bool(const std::string& tempPath)>& write);
// The same for a writer that writes through a descriptor: write receives
// the fresh file open for writing, and leaves it open.
bool replaceFileThrough(const std::string& path, const std::function<bool(int fd)>& write);

// The same for a file made of the given byte runs, written one after the
// other. With durable the bytes reach the disk before the rename; files that
// do not outlive the run skip that wait. Meant for the program's own files,
// which a link leads as it leads a picture: the link stays and the file it
// names is replaced, or refused as above (saveTargetRefusal says why).
bool replaceFileWithBytes(const std::string& path, std::initializer_list<std::span<const uint8_t>> pieces,
                          bool durable = true);

// True when path names a regular file, after following links. Only looked
// at, never opened: a reader of pictures asks this before a library opens
// the file by its name, since opening a FIFO waits for a writer and a device
// may never end. readRegularFile below makes the same test itself.
// The folder a file lies in ("." for a bare name).
std::filesystem::path folderOf(const std::filesystem::path& file);

bool isRegularFile(const std::string& path);

// Reads the first maxBytes bytes of a regular file (all of a shorter one)
// into out; with refuseLonger a longer file is refused instead, before a
// byte is read. False for anything but a regular file, without waiting on
// it: a FIFO, a device or a folder is refused before a byte is read. A link
// is followed.
bool readRegularFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes, bool refuseLonger = false);

// Writes all of size bytes to the descriptor, riding out short writes and
// interruptions; false on any other error.
bool writeAll(int fd, const uint8_t* data, std::size_t size);

// Removes a file, ignoring a missing one.
void removeFileQuietly(const std::string& path);

namespace detail {
// Whether saves try a nameless file first (true); a test turns it off to
// run the named way a file system without nameless files takes.
bool& namelessSaves();
} // namespace detail

} // namespace tq
