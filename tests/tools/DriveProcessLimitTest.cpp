// Under a limit on the user's processes just over what the user runs, the
// program never hangs (Qt's painting once waited for good on a thread its
// pool could not start) and never aborts (a thread it could not start once
// threw): an open works, or the program says why.
#include "DriveFixture.h"
#include "picturefiles/decoder/DecoderParts.h"

#include <QDirIterator>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// A user id that is no user of the system's and that no process runs as:
// a limit on its processes then counts the driver's alone, whatever other
// processes start meanwhile (those of "nobody", another test run's).
uid_t aUserOfItsOwn()
{
    for (uid_t uid = uid_t(0x70000000u + (uint32_t(::getpid()) % 0x10000u) * 8u);; ++uid)
        if (!::getpwuid(uid) && threadsOf(uid) == 0) return uid;
}

// What user cannot reach of what the driver needs, tried as that user (in
// a child process, with the permission bits as they are); empty when it
// reaches it all.
std::string unreachableFor(uid_t user, gid_t group, const std::vector<std::string>& needed)
{
    const pid_t child = ::fork();
    if (child < 0) return "no child process to try";
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0) ::_exit(100);
        for (size_t i = 0; i < needed.size(); ++i)
            if (::access(needed[i].c_str(), i == 0 ? R_OK : X_OK) != 0) ::_exit(int(i));
        ::_exit(99);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 100) return "cannot become that user here";
    return WEXITSTATUS(status) == 99 ? std::string() : needed[size_t(WEXITSTATUS(status))];
}

TEST_F(DriveFixture, UnderAProcessLimitAnOpenWorksOrSaysWhy)
{
    // The limit holds for no superuser: the driver runs as a user of its
    // own then, who must reach the test's files, the driver and the
    // decoders' launcher beside it (a tree cloned in a home folder of mode
    // 0700 is out of its reach).
    uid_t user = ::getuid();
    gid_t group = ::getgid();
    if (user == 0) {
        user = aUserOfItsOwn();
        group = gid_t(user);
        for (QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
             it.hasNext();)
            ASSERT_EQ(::chown(it.next().toLocal8Bit().constData(), user, group), 0);
        ASSERT_EQ(::chown(dir.path().toLocal8Bit().constData(), user, group), 0);
        const std::filesystem::path driver = TQ_DRIVE_PATH;
        const std::string out =
            unreachableFor(user, group, {path("in.png").toStdString(), driver.string(),
                                         (driver.parent_path() / decoders::kLauncherExecutable).string()});
        if (!out.empty()) GTEST_SKIP() << "a user other than root cannot reach " << out;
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
