// A place a user other than root can reach, for a driver run as that user
// when the tests run as root. The build may lie in root's home and the
// temporary folder in a folder of root's alone (as the hygiene run's
// does), so the place is a folder of the test's own made in the first of
// the system's temporary folders the user can pass through, with copies of
// the driver and its decoders beside one another in its "driver" folder,
// as an install lays them out.
#pragma once

#include "TempFolder.h"
#include "picturefiles/OpenedPixels.h"
#include "picturefiles/decoder/DecoderParts.h"

#include <filesystem>
#include <memory>
#include <string>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tq::testing {

// Whether the user `uid` may pass through every folder down to `path`
// (and run it, when it is a file).
inline bool reachedBy(uid_t uid, gid_t gid, const std::filesystem::path& path)
{
    if (uid == ::geteuid()) return ::access(path.c_str(), X_OK) == 0;
    const pid_t child = ::fork();
    if (child == 0) {
        const bool as = ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
        ::_exit(as && ::access(path.c_str(), X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The place for that user, named after stem; none when no temporary folder
// of the system's lets the user through.
inline std::unique_ptr<TempFolder> reachablePlaceFor(uid_t uid, gid_t gid, const std::string& stem)
{
    namespace fs = std::filesystem;
    for (const fs::path& base :
         {TempFolder::systemTemporaryFolder(), fs::path("/tmp"), fs::path("/var/tmp"), fs::path("/dev/shm")}) {
        if (!reachedBy(uid, gid, base)) continue;
        auto place = std::make_unique<TempFolder>(stem, base);
        ::chmod(place->path().c_str(), 0711);
        const fs::path built = fs::path(TQ_DRIVE_PATH).parent_path();
        const fs::path copy = place->path() / "driver";
        fs::create_directories(copy);
        for (const char* part : {"tq-drive", decoders::kLauncherExecutable, kPlatformReaderModule})
            fs::copy_file(built / part, copy / part);
        return place;
    }
    return nullptr;
}

// The copy of the driver in such a place.
inline std::filesystem::path copiedDriverIn(const TempFolder& place) { return place.path() / "driver" / "tq-drive"; }

} // namespace tq::testing
