// Under a limit on the user's processes just over what the user runs, the
// program never hangs (Qt's painting once waited for good on a thread its
// pool could not start) and never aborts (a thread it could not start once
// threw): an open works, or the program says why.
#include "DriveFixture.h"

#include <QDirIterator>
#include <QFileInfo>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tq {
namespace {

// The threads the processes of user run, as the limit counts them.
long threadsOf(uid_t user)
{
    long running = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        struct stat st {};
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] < '1' || name[0] > '9' || ::stat(entry.path().c_str(), &st) != 0 ||
            st.st_uid != user)
            continue;
        std::ifstream status(entry.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("Threads:", 0) == 0) running += std::atol(line.c_str() + 8);
    }
    return running;
}

TEST_F(DriveFixture, UnderAProcessLimitAnOpenWorksOrSaysWhy)
{
    // The limit holds for no superuser: the driver runs as "nobody" then.
    uid_t user = ::getuid();
    gid_t group = ::getgid();
    if (user == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody || nobody->pw_uid == 0) GTEST_SKIP() << "no user \"nobody\"";
        // It runs in the test's folder: every folder above must let it pass.
        const std::filesystem::path folder = dir.path().toStdString();
        for (std::filesystem::path up = folder.parent_path();; up = up.parent_path()) {
            struct stat st {};
            if (::stat(up.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
                GTEST_SKIP() << "\"nobody\" cannot reach the test's folder (" << up << ")";
            if (up == up.root_path()) break;
        }
        user = nobody->pw_uid;
        group = nobody->pw_gid;
        for (QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
             it.hasNext();)
            ASSERT_EQ(::chown(it.next().toLocal8Bit().constData(), user, group), 0);
        ASSERT_EQ(::chown(dir.path().toLocal8Bit().constData(), user, group), 0);
    }
    const bool becomeUser = user != ::getuid();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* folder : {"HOME", "TMPDIR", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) env.insert(folder, dir.path());

    const std::string said[] = {"cannot start: the system lets it start too few threads", "could not start a decoder"};
    for (const long over : {1, 2, 3, 4, 6, 8, 12, 16}) {
        SCOPED_TRACE("the limit " + std::to_string(over) + " over what runs");
        const rlim_t most = rlim_t(threadsOf(user) + over);
        QFile::remove(path("out.bmp"));
        const DriveRun r = drive({"--open", path("in.png"), "--key", "INVERT", "--save", path("out.bmp")}, env, [&] {
            if (becomeUser && (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0)) ::_exit(90);
            const rlimit limit{most, most};
            if (::setrlimit(RLIMIT_NPROC, &limit) != 0) ::_exit(91);
            if (becomeUser && ::setuid(user) != 0) ::_exit(92);
        });
        ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 1) << "ended by a signal or a hang: " << r.err;
        if (r.exitCode == 0) {
            expectPicture(path("out.bmp"), expected({"INVERT"}));
        } else {
            EXPECT_TRUE(r.err.find(said[0]) != std::string::npos || r.err.find(said[1]) != std::string::npos)
                << r.err;
        }
    }
}

} // namespace
} // namespace tq
