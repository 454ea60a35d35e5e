/*
 * Finds the folder for one kind of user file and makes it when it is missing. madeFileFolder looks
 * the folder up through platform::fileFolder and returns at once when stat finds a directory
 * there. Otherwise platform::makeFileFolder makes it, and the install's files of that kind are
 * then copied in. On failure, a private folder's error is shown through folderNotWrittenText, and
 * a folder the program does not make shows the caller's text. The one-argument overload uses
 * platform::programFolders().
 */
#include "program/UserFolders.h"

#include "platform/Ports.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace tq {

namespace fs = std::filesystem;

namespace {

// Copies the regular files of `from` into `to`, leaving any name `to`
// already holds; a link is not followed. What cannot be copied is left:
// the copies are a convenience, the shipped files stay where they are.
void copyShippedFiles(const std::string& from, const std::string& to)
{
    std::error_code ec;
    // An error from opening the folder or from moving to the next entry ends the loop, so the
    // remaining entries are not copied.
    for (fs::directory_iterator it(fs::u8path(from), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        // fileEc takes each file's own error, so one file that cannot be read or copied skips only
        // that file; copying goes on with the rest.
        if (!fs::is_regular_file(it->symlink_status(fileEc))) continue;
        fs::copy_file(it->path(), fs::path(to) / it->path().filename(), fs::copy_options::skip_existing, fileEc);
    }
}

} // namespace

std::string folderNotWrittenText(const std::string& folder, int error)
{
    return "The folder " + folder + " cannot be written: " + (error != 0 ? std::strerror(error) : "unknown error") +
           ".";
}

std::optional<std::string> madeFileFolder(platform::FileKind kind, const platform::ProgramFolders& folders,
                                          const char* missingText)
{
    using platform::FolderMaking;
    const platform::FileFolder f = platform::fileFolder(kind, folders);
    struct stat st {};
    // An existing directory returns here, so the copying below runs only on the path where the
    // folder had to be made.
    if (!f.folder.empty() && ::stat(f.folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return f.folder;
    std::string failed;
    // failed names the path that could not be made; when it is empty, the notice names the folder
    // itself.
    if (const int error = platform::makeFileFolder(f, &failed); error != 0) {
        if (f.making == FolderMaking::Private)
            platform::MsgBox(folderNotWrittenText(failed.empty() ? f.folder : failed, error),
                             platform::MsgButtons::OK, platform::MsgIcon::Exclamation, platform::kProgramName);
        else if (f.making == FolderMaking::NotMade && missingText)
            platform::MsgBox(missingText, platform::MsgButtons::OK, platform::MsgIcon::Exclamation);
        return std::nullopt;
    }
    // When the shipped folder is the folder itself there is nothing to copy, so copying is
    // skipped.
    if (!f.shipped.empty() && f.shipped != f.folder) copyShippedFiles(f.shipped, f.folder);
    return f.folder;
}

std::optional<std::string> madeFileFolder(platform::FileKind kind, const char* missingText)
{
    return madeFileFolder(kind, platform::programFolders(), missingText);
}

} // namespace tq
