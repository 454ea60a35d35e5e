// Why a file cannot be opened when the permissions are why: a file the
// user may not read, a folder on its path the user may not search; and
// nothing said for a missing file or one the user may read. Tried by a user
// the permission bits bind (root reads everything).
#include "platform/PathAccess.h"

#include "PermissionBoundUser.h"
#include "TempFolder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace tq::platform {

TEST(PathAccess, PermissionsAreNamedWithTheWholePathAndNothingElseIs)
{
    testing::TempFolder t{"tq-path-access"};
    std::string why;
    // What is said of each path, with "<dir>" for the folder the user
    // works in.
    const std::optional<std::string> seen = testing::runBoundByPermissions(
        t.path(),
        [](const fs::path& dir) {
            const auto file = [](const fs::path& p, mode_t mode) {
                std::ofstream(p.string()) << "bytes";
                ::chmod(p.c_str(), mode);
            };
            fs::create_directories(dir / "shut/inner");
            file(dir / "shut/inner/photo.png", 0644);
            ::chmod((dir / "shut").c_str(), 0600);   // may be listed, not searched
            file(dir / "secret.png", 0200);
            file(dir / "plain.png", 0644);
            fs::create_directories(dir / "open");
            std::string out;
            for (const char* name : {"secret.png", "shut/inner/photo.png", "plain.png", "missing.png", "open"}) {
                std::string said = permissionRefusalText((dir / name).string());
                const std::string prefix = dir.string() + "/";
                for (std::size_t at; (at = said.find(prefix)) != std::string::npos;)
                    said.replace(at, prefix.size(), "<dir>/");
                out += std::string(name) + ": " + said + "\n";
            }
            ::chmod((dir / "shut").c_str(), 0700);
            return out;
        },
        why);
    if (!seen) GTEST_SKIP() << why;
    const std::string denied = std::strerror(EACCES);
    EXPECT_EQ(*seen, "secret.png: <dir>/secret.png\r\n\r\nThis file cannot be read: " + denied +
                         ".\n"
                         "shut/inner/photo.png: <dir>/shut/inner/photo.png\r\n\r\nThe folder <dir>/shut cannot be "
                         "searched: " +
                         denied +
                         ".\n"
                         "plain.png: \n"
                         "missing.png: \n"
                         "open: \n");
}

} // namespace tq::platform
