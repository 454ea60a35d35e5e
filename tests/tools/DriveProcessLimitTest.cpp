// Under a limit on the user's processes just over what the user runs, the
// program never hangs (Qt's painting once waited for good on a thread its
// pool could not start) and never aborts (a thread it could not start once
// threw): an open works, or the program says why.
#include "DriveFixture.h"
#include "ReachablePlace.h"
#include "picturefiles/decoder/DecoderParts.h"

#include <QDirIterator>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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
    // decoders' launcher beside it.
    uid_t user = ::getuid();
    gid_t group = ::getgid();
    QString driver = QStringLiteral(TQ_DRIVE_PATH);
    std::filesystem::path work = dir.path().toStdString();
    std::unique_ptr<testing::TempFolder> reachable;
    if (user == 0) {
        user = aUserOfItsOwn();
        group = gid_t(user);
        reachable = testing::reachablePlaceFor(user, group, "tq-drive-limit");
        ASSERT_TRUE(reachable) << "no temporary folder of the system's that a user of its own can reach";
        driver = QString::fromStdString(testing::copiedDriverIn(*reachable).string());
        work = reachable->path() / "work";
        std::filesystem::create_directories(work);
        std::filesystem::copy_file(path("in.png").toStdString(), work / "in.png");
        for (const auto& entry : std::filesystem::recursive_directory_iterator(work))
            ASSERT_EQ(::chown(entry.path().c_str(), user, group), 0);
        ASSERT_EQ(::chown(work.c_str(), user, group), 0);
        programFolder = QString::fromStdString((work / "program").string());
        const std::string out =
            unreachableFor(user, group, {(work / "in.png").string(), driver.toStdString(),
                                         (reachable->path() / "driver" / decoders::kLauncherExecutable).string()});
        ASSERT_TRUE(out.empty()) << "a user other than root cannot reach " << out;
    }
    const auto at = [&](const char* name) { return QString::fromStdString((work / name).string()); };
    const bool becomeUser = user != ::getuid();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* folder : {"HOME", "TMPDIR", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"})
        env.insert(folder, QString::fromStdString(work.string()));

    const std::string said[] = {"cannot start: the system lets it start too few threads", "could not start a decoder"};
    for (const long over : {1, 2, 3, 4, 6, 8, 12, 16}) {
        SCOPED_TRACE("the limit " + std::to_string(over) + " over what runs");
        const rlim_t most = rlim_t(threadsOf(user) + over);
        QFile::remove(at("out.bmp"));
        const QStringList args = {"--open", at("in.png"), "--key", "INVERT", "--save", at("out.bmp")};
        const DriveRun r = driveWith(driver, args, env, [&] {
            if (becomeUser && (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0)) ::_exit(90);
            const rlimit limit{most, most};
            if (::setrlimit(RLIMIT_NPROC, &limit) != 0) ::_exit(91);
            if (becomeUser && ::setuid(user) != 0) ::_exit(92);
        });
        ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 1) << "ended by a signal or a hang: " << r.err;
        if (r.exitCode == 0) {
            expectPicture(at("out.bmp"), expected({"INVERT"}));
        } else {
            EXPECT_TRUE(r.err.find(said[0]) != std::string::npos || r.err.find(said[1]) != std::string::npos)
                << r.err;
        }
    }
}

} // namespace
} // namespace tq
