/*
 * Finds whether permissions are why a path cannot be read: a stat refused with EACCES or EPERM is
 * traced down the path one part at a time, and an existing non-folder is checked with faccessat.
 */
#include "platform/PathAccess.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tq::platform {

namespace {

bool deniedBy(int error) { return error == EACCES || error == EPERM; }

} // namespace

std::string permissionRefusalText(const std::string& path)
{
    if (path.empty()) return {};
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int error = errno;
        if (!deniedBy(error)) return {};
        // The folder that may not be searched is the last one reached on
        // the way down.
        fs::path reached;
        fs::path prefix;
        for (const fs::path& part : fs::path(path)) {
            if (part.empty()) continue;
            prefix /= part;
            // Stops at the first prefix stat refuses; for /a/b/c.png with /a/b unsearchable, stat
            // of /a/b still succeeds, so reached is /a/b.
            if (::stat(prefix.c_str(), &st) != 0) break;
            reached = prefix;
        }
        // A relative path refused at its first part leaves reached empty.
        const std::string folder = reached.empty() ? std::string(".") : reached.string();
        return path + "\r\n\r\nThe folder " + folder + " cannot be searched: " + std::strerror(error) + ".";
    }
    if (S_ISDIR(st.st_mode)) return {};
    // AT_EACCESS checks with the effective IDs, as an open would.
    if (::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0) return {};
    const int error = errno;
    if (!deniedBy(error)) return {};
    return path + "\r\n\r\nThis file cannot be read: " + std::strerror(error) + ".";
}

} // namespace tq::platform
