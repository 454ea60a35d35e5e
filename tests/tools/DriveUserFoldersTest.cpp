// End to end through tq-drive, as an installed copy runs for a user: the
// executable in a bin folder the user may not write beside its data folder
// (or a read-only copy of the program folder), HOME and the XDG folders the
// test's own. Undo, settings and a new picture's save work, two homes share
// nothing, the session's end keeps what Exit keeps, and a file the user may
// not reach is refused with that reason.
#include "DriveFixture.h"
#include "ReachablePlace.h"
#include "TempFolder.h"

#include "program/Settings.h"
#include "picturefiles/OpenedPixels.h"
#include "program/SettingsFile.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tq {
namespace {

using testing::modeOf;
using testing::namesIn;

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The recent files a settings file keeps, newest first, unused ones left out.
std::vector<std::string> recentIn(const fs::path& settingsFolder)
{
    Settings s;
    std::vector<std::string> recent;
    if (Module8::LoadSettings(s, settingsFolder) != Module8::SettingsLoad::Loaded) return {"<no settings file>"};
    for (const RecentFileEntry& e : s.RecentFiles)
        if (!e.isUnassigned() && !e.isBlank()) recent.push_back(e.text());
    return recent;
}

class DriveUserFolders : public DriveFixture {
protected:
    void SetUp() override
    {
        DriveFixture::SetUp();
        fs::create_directories(bin);
        fs::create_directories(share);
        // Installed: nobody writes into bin, root included.
        ::chmod(bin.c_str(), 0555);
    }
    void TearDown() override { ::chmod(bin.c_str(), 0755); }

    // The environment of a user whose home is `home`, the XDG variables
    // unset (their defaults under the home), unless given.
    QProcessEnvironment userEnv(const fs::path& home) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), QString::fromStdString(home.string()));
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) env.remove(QString::fromLatin1(v));
        return env;
    }
    // Starts tq-drive for the installed copy, its standard error read.
    void startInstalled(QProcess& p, const QStringList& args, const QProcessEnvironment& env) const
    {
        p.setProcessEnvironment(env);
        p.setReadChannel(QProcess::StandardError);
        p.setChildProcessModifier([] { ::signal(SIGXFSZ, SIG_DFL); });
        p.start(driver, QStringList{"--executable-folder", QString::fromStdString(bin.string())} + args);
    }
    // Reads the driver's standard error until it has said `word`.
    static std::string readUntil(QProcess& p, const char* word)
    {
        std::string err;
        while (err.find(word) == std::string::npos && p.waitForReadyRead(120000))
            err += p.readAllStandardError().toStdString();
        return err;
    }
    static DriveRun finished(QProcess& p, std::string err)
    {
        if (p.state() != QProcess::NotRunning) {
            EXPECT_TRUE(p.waitForFinished(120000));
        }
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
        err += p.readAllStandardError().toStdString();
        return DriveRun{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, err};
    }

    // tq-drive for the installed copy (or `executableFolder`); with
    // `sig`, once it says it stays, the session's end is sent to it.
    DriveRun installed(const QStringList& args, const QProcessEnvironment& env, int sig = 0,
                       const std::string& executableFolder = {}, const std::function<void()>& inChild = {})
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setReadChannel(QProcess::StandardError);
        p.setChildProcessModifier([&inChild] {
            ::signal(SIGXFSZ, SIG_DFL);
            if (inChild) inChild();
        });
        p.start(driver,
                QStringList{"--executable-folder",
                            QString::fromStdString(executableFolder.empty() ? bin.string() : executableFolder)} +
                    args);
        std::string err;
        if (sig != 0) {
            while (err.find("tq-drive: staying") == std::string::npos && p.waitForReadyRead(120000))
                err += p.readAllStandardError().toStdString();
            EXPECT_NE(err.find("tq-drive: staying"), std::string::npos) << err;
            ::kill(pid_t(p.processId()), sig);
        }
        EXPECT_TRUE(p.waitForFinished(120000));
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
        }
        err += p.readAllStandardError().toStdString();
        return DriveRun{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, err};
    }

    testing::TempFolder t{"tq-drive-user"};
    // The driver the runs start: the build's, or a copy of it.
    QString driver = QStringLiteral(TQ_DRIVE_PATH);
    const fs::path bin = t / "usr/bin";
    const fs::path share = t / "usr/share/talvex-quarlend";
};

} // namespace

TEST_F(DriveUserFolders, UndoToTheStartAndRedoThenSaveWithTheProgramFolderReadOnly)
{
    const fs::path home = t / "home";
    const DriveRun r = installed({"--open", path("in.png"), "--key", "INVERT", "--key", "GRAYSCALE", "--key", "UNDO",
                                  "--key", "UNDO", "--key", "REDO", "--key", "REDO", "--save", path("out.bmp")},
                                 userEnv(home));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    expectPicture(path("out.bmp"), expected({"INVERT", "GRAYSCALE"}));
    EXPECT_EQ(r.err.find("cannot be"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(bin));
    // The snapshots were kept in the user's cache (and went with the
    // document); the settings in the user's configuration folder.
    for (const fs::path& made : {home / ".cache", home / ".cache/talvex-quarlend", home / ".cache/talvex-quarlend/Temp",
                                 home / ".config/talvex-quarlend"})
        EXPECT_EQ(modeOf(made), 0700u) << made;
    EXPECT_TRUE(namesIn(home / ".cache/talvex-quarlend/Temp").empty());
    EXPECT_EQ(recentIn(home / ".config/talvex-quarlend"), std::vector<std::string>{path("in.png").toStdString()});
}

TEST_F(DriveUserFolders, SettingsAreKeptAcrossRunsAndTwoHomesShareNothing)
{
    const fs::path first = t / "first-home", second = t / "second-home";
    for (const char* name : {"a.png", "b.png", "c.png"}) ASSERT_TRUE(QFile::copy(path("in.png"), path(name)));
    ASSERT_EQ(installed({"--open", path("a.png")}, userEnv(first)).exitCode, 0);
    ASSERT_EQ(installed({"--open", path("b.png")}, userEnv(first)).exitCode, 0);
    const fs::path firstSettings = first / ".config/talvex-quarlend";
    EXPECT_EQ(recentIn(firstSettings),
              (std::vector<std::string>{path("b.png").toStdString(), path("a.png").toStdString()}));

    const QByteArray kept = bytesOf(QString::fromStdString((firstSettings / "tqStart.up").string()));
    ASSERT_EQ(installed({"--open", path("c.png")}, userEnv(second)).exitCode, 0);
    EXPECT_EQ(recentIn(second / ".config/talvex-quarlend"), std::vector<std::string>{path("c.png").toStdString()});
    EXPECT_EQ(bytesOf(QString::fromStdString((firstSettings / "tqStart.up").string())), kept);
    // Folders named by the XDG variables are the user's wherever they are.
    QProcessEnvironment own = userEnv(t / "third-home");
    own.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((t / "own/config").string()));
    ASSERT_EQ(installed({"--open", path("a.png")}, own).exitCode, 0);
    EXPECT_EQ(recentIn(t / "own/config/talvex-quarlend"), std::vector<std::string>{path("a.png").toStdString()});
    EXPECT_FALSE(fs::exists(t / "third-home/.config"));
    EXPECT_TRUE(fs::is_empty(bin));
}

TEST_F(DriveUserFolders, ANewPictureIsSavedInThePicturesFolderOfAFreshUser)
{
    const fs::path home = t / "home";
    fs::create_directories(home / ".config");
    std::ofstream((home / ".config/user-dirs.dirs").string()) << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    const DriveRun r = installed({"--open", path("in.png"), "--new", "5,4,white", "--key", "SAVE"}, userEnv(home));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QImage saved(QString::fromStdString((home / "Bilder/New.bmp").string()));
    EXPECT_EQ(saved.size(), QSize(5, 4));
    Settings s;
    ASSERT_EQ(Module8::LoadSettings(s, home / ".config/talvex-quarlend"), Module8::SettingsLoad::Loaded);
    EXPECT_EQ(s.OpenFolder.text(), (home / "Bilder").string() + "/");
}

TEST_F(DriveUserFolders, TheSessionsEndKeepsWhatExitKeepsAndAsksNothing)
{
    const QByteArray before = bytesOf(path("in.png"));
    for (const int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        const fs::path home = t / ("home-" + std::to_string(sig));
        const DriveRun r = installed({"--open", path("in.png"), "--key", "INVERT", "--stay"}, userEnv(home), sig);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find("Do you want to save it"), std::string::npos) << r.err;
        EXPECT_EQ(recentIn(home / ".config/talvex-quarlend"), std::vector<std::string>{path("in.png").toStdString()});
        EXPECT_TRUE(fs::is_directory(home / ".cache/talvex-quarlend/Temp"));
        EXPECT_TRUE(namesIn(home / ".cache/talvex-quarlend/Temp").empty()) << "a snapshot was left";
        EXPECT_EQ(bytesOf(path("in.png")), before) << "the changed picture was written";
    }
}

// Two copies of one user's installed program at once, each with a runtime
// folder of its own (started through ssh or su without XDG_RUNTIME_DIR, or
// on two machines sharing the home), so that neither one-copy lock sees the
// other. The second's start, steps and end leave the first's undo whole,
// and the first, ending last, keeps the second's recent file beside its own.
TEST_F(DriveUserFolders, TwoCopiesWithTwoRuntimeFoldersLoseNothingOfEachOther)
{
    const fs::path home = t / "home";
    ASSERT_TRUE(QFile::copy(path("in.png"), path("other.png")));
    QProcess first;
    startInstalled(first,
                   {"--open", path("in.png"), "--key", "INVERT", "--key", "GRAYSCALE", "--pause", "--key", "UNDO",
                    "--key", "UNDO", "--key", "REDO", "--save", path("out.bmp")},
                   userEnv(home));
    const std::string paused = readUntil(first, "tq-drive: paused");
    ASSERT_NE(paused.find("tq-drive: paused"), std::string::npos) << paused;

    // The driver makes a runtime folder of its own for every run.
    const DriveRun second =
        installed({"--open", path("other.png"), "--key", "INVERT", "--key", "UNDO", "--key", "REDO"}, userEnv(home));
    EXPECT_EQ(second.exitCode, 0) << second.err;

    first.write("\n");
    first.closeWriteChannel();
    const DriveRun r = finished(first, paused);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    expectPicture(path("out.bmp"), expected({"INVERT"}));
    EXPECT_EQ(recentIn(home / ".config/talvex-quarlend"),
              (std::vector<std::string>{path("in.png").toStdString(), path("other.png").toStdString()}));
    EXPECT_TRUE(namesIn(home / ".cache/talvex-quarlend/Temp").empty());
}

// Signals that come while the program is ending (a second SIGTERM from a
// session that ends, an impatient `kill`) are taken by that ending: the
// program ends as Exit does, however many come, and leaves nothing it
// made behind (its private temporary folder, its runtime folder, its
// snapshots).
TEST_F(DriveUserFolders, SignalsDuringTheExitAreTakenByIt)
{
    const fs::path home = t / "home";
    const fs::path tmp = t / "tmp";
    fs::create_directories(tmp);
    QProcessEnvironment env = userEnv(home);
    env.insert(QStringLiteral("TMPDIR"), QString::fromStdString(tmp.string()));
    QProcess p;
    startInstalled(p, {"--open", path("in.png"), "--key", "INVERT", "--stay"}, env);
    const std::string staying = readUntil(p, "tq-drive: staying");
    ASSERT_NE(staying.find("tq-drive: staying"), std::string::npos) << staying;
    // Sent through a descriptor of the process, never to a number another
    // process may have taken once it has ended.
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid_t(p.processId()), 0));
    if (process < 0 && errno == ENOSYS) GTEST_SKIP() << "no pidfd_open";
    ASSERT_GE(process, 0) << std::strerror(errno);
    // The first ends it; the others come while it ends, until it has.
    int sent = 0;
    do {
        if (::syscall(SYS_pidfd_send_signal, process, SIGTERM, nullptr, 0) == 0) ++sent;
    } while (!p.waitForFinished(1));
    ::close(process);
    const DriveRun r = finished(p, staying);
    EXPECT_GE(sent, 2);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(namesIn(tmp).empty());
    EXPECT_TRUE(namesIn(home / ".cache/talvex-quarlend/Temp").empty());
    EXPECT_EQ(recentIn(home / ".config/talvex-quarlend"), std::vector<std::string>{path("in.png").toStdString()});
}

// Run as a user the permission bits bind ("nobody" when the tests run as
// root): a copy of the program folder that user may not write keeps the
// user's files in the user's folders, and files the user may not reach
// are refused with why.
TEST_F(DriveUserFolders, AUserBoundByPermissionsIsToldWhatCannotBeReached)
{
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    fs::path place = t.path();
    // Run as root, "nobody" runs the driver and works in a folder of the
    // test's own that this user can reach: the build may lie in root's
    // home and the temporary folder in a folder of root's alone (as the
    // hygiene run's does), so the folder is made in the first of the
    // system's temporary folders "nobody" can pass through, with copies of
    // the driver and its decoders beside one another, as an install lays
    // them out.
    std::unique_ptr<testing::TempFolder> reachable;
    if (uid == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody || nobody->pw_uid == 0) GTEST_SKIP() << "no user \"nobody\"";
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
        reachable = testing::reachablePlaceFor(uid, gid, "tq-drive-nobody");
        if (!reachable) GTEST_SKIP() << "no temporary folder of the system's that \"nobody\" can reach";
        place = reachable->path();
        driver = QString::fromStdString(testing::copiedDriverIn(*reachable).string());
    }
    const fs::path work = place / "work";
    fs::create_directories(work / "copy");
    fs::create_directories(work / "home");
    fs::create_directories(work / "runtime");
    fs::create_directories(work / "shut/inner");
    ASSERT_TRUE(QFile::copy(path("in.png"), QString::fromStdString((work / "shut/inner/photo.png").string())));
    ASSERT_TRUE(QFile::copy(path("in.png"), QString::fromStdString((work / "secret.png").string())));
    ASSERT_TRUE(QFile::copy(path("in.png"), QString::fromStdString((work / "plain.png").string())));
    if (::geteuid() == 0) {
        for (const auto& e : fs::recursive_directory_iterator(work)) ASSERT_EQ(::chown(e.path().c_str(), uid, gid), 0);
        ASSERT_EQ(::chown(work.c_str(), uid, gid), 0);
        ASSERT_TRUE(testing::reachedBy(uid, gid, work / "copy") && testing::reachedBy(uid, gid, driver.toStdString()));
    }
    ::chmod((work / "copy").c_str(), 0555);
    ::chmod((work / "runtime").c_str(), 0700);
    ::chmod((work / "secret.png").c_str(), 0200);
    ::chmod((work / "shut").c_str(), 0600);
    const auto asTheUser = [uid, gid] {
        if (::geteuid() != 0) return;
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(97);
    };
    QProcessEnvironment env = userEnv(work / "home");
    env.insert(QStringLiteral("TMPDIR"), QString::fromStdString((work / "home").string()));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString((work / "runtime").string()));
    const auto in = [&](const char* name) { return QString::fromStdString((work / name).string()); };

    const DriveRun plain =
        installed({"--open", in("plain.png"), "--key", "INVERT"}, env, 0, (work / "copy").string(), asTheUser);
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_TRUE(fs::is_empty(work / "copy"));
    EXPECT_TRUE(fs::is_regular_file(work / "home/.config/talvex-quarlend/tqStart.up"));

    const std::string denied = std::strerror(EACCES);
    struct Case {
        const char* name;
        std::string says;
    } cases[] = {
        {"secret.png", (work / "secret.png").string() + "\r\n\r\nThis file cannot be read: " + denied + "."},
        {"shut/inner/photo.png",
         (work / "shut/inner/photo.png").string() + "\r\n\r\nThe folder " + (work / "shut").string() +
             " cannot be searched: " + denied + "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DriveRun r = installed({"--open", in(c.name)}, env, 0, (work / "copy").string(), asTheUser);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Unexpected error loading image"), std::string::npos) << r.err;
    }
    ::chmod((work / "shut").c_str(), 0700);
}

} // namespace tq
