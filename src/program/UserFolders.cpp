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
    for (fs::directory_iterator it(fs::u8path(from), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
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

std::optional<std::string> userFilesFolder(const platform::ProgramFolders& folders, const char* name)
{
    const std::string folder = platform::joinPath(folders.userFiles, name);
    struct stat st {};
    const bool there = !folders.userFiles.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (there) return folder;
    std::string failed;
    const int error = folders.userFiles.empty() ? ENOENT : platform::makeFolders(folder, 0700, &failed);
    if (error != 0) {
        platform::MsgBox(folderNotWrittenText(failed.empty() ? folder : failed, error), platform::MsgButtons::OK,
                         platform::MsgIcon::Exclamation, platform::kProgramName);
        return std::nullopt;
    }
    copyShippedFiles(platform::joinPath(folders.shipped, name), folder);
    return folder;
}

} // namespace tq
