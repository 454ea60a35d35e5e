// End to end through tq-drive: a picture file opened as a document, direct
// filter keys run through the main window's dispatcher, the document saved,
// and the saved file compared with the engine's own result.
#include "DriveFixture.h"
#include "FileSizeLimit.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace tq {

TEST_F(DriveFixture, DirectFilterKeysEndToEnd)
{
    const std::vector<std::vector<std::string>> runs = {
        {"GRAYSCALE", "UNDO", "REDO"},
        {"INVERT"},
        {"FLIPH", "FLIPV"},
        {"SEPIATONE"},
        {"LUMMINUS", "RGB2BRG", "HARDRED"},
        {"HEAVYBLUR", "EDGEENHANCE", "CURTAINWHITY"},
        {"FISHEYE", "OLDPHOTO", "EQUALIZE"},
    };
    for (const auto& keys : runs) {
        SCOPED_TRACE(keys.front());
        QStringList args = {"--open", path("in.png"), "--save", path("out.bmp")};
        for (const std::string& k : keys) args << "--key" << QString::fromStdString(k);
        const DriveRun r = drive(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        expectPicture(path("out.bmp"), expected(keys));
    }
}

TEST_F(DriveFixture, RunsOffscreenWhateverPlatformTheCallerHasSet)
{
    // A desktop session's platform, with no display to reach: the driver
    // must not try to show its windows there.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const DriveRun r = drive({"--open", path("in.png"), "--key", "INVERT", "--save", path("env.bmp")}, env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    expectPicture(path("env.bmp"), expected({"INVERT"}));
}

TEST_F(DriveFixture, AFailingStepEndsTheRunWithItsMessage)
{
    // A key no command has (the grey filter's key is spelt GRAYSCALE).
    DriveRun r = drive({"--open", path("in.png"), "--key", "GREYSCALE", "--save", path("never.bmp")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("GREYSCALE"), std::string::npos) << r.err;
    EXPECT_FALSE(QFile::exists(path("never.bmp")));

    // A file that is no picture.
    QFile bad(path("bad.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    r = drive({"--open", path("bad.png")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Unexpected error loading image"), std::string::npos) << r.err;

    // A save into a folder that does not exist.
    r = drive({"--open", path("in.png"), "--save", dir.filePath("missing/out.bmp")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(std::string("out.bmp could not be saved: ") + std::strerror(ENOENT)), std::string::npos)
        << r.err;

    // An information box (a refused cut) is reported, answered and the run goes on.
    r = drive({"--open", path("in.png"), "--key", "CUT", "--save", path("cut.bmp")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Minimum cut size: 2 x 2"), std::string::npos) << r.err;

    // A bad command line.
    r = drive({"--key"});
    EXPECT_EQ(r.exitCode, 2);
}

// A save onto a FIFO, or a link to one, never replaces it by a regular
// file: it is refused with the reason and left as it was.
TEST_F(DriveFixture, ASaveOntoAFifoIsRefusedWithTheReason)
{
    const std::string fifo = path("pipe.bmp").toStdString();
    const std::string link = path("link.png").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(fifo, link);
    for (const std::string& target : {fifo, link}) {
        SCOPED_TRACE(target);
        const DriveRun r = drive({"--open", path("in.png"), "--key", "INVERT", "--save", QString::fromStdString(target)});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(target + " is not a regular file"), std::string::npos) << r.err;
        struct stat st {};
        ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        EXPECT_TRUE(std::filesystem::is_symlink(link));
    }
}

namespace {

// The files the program left in its snapshot folder.
QStringList snapshotFolder(const QTemporaryDir& dir)
{
    return QDir(dir.filePath("program/Temp")).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

size_t countOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

} // namespace

// On a disk that takes no more than 100 bytes a file, the first snapshot
// cannot be written (when INVERT leaves the opened state). The program says
// so and goes on; the driver must fail that step, not die of the file-size
// signal with half a snapshot left.
TEST_F(DriveFixture, UnderAFileSizeLimitTheDriverFailsAsTheProgramDoes)
{
    DriveRun r;
    {
        ScopedFileSizeLimit full(100);
        r = drive({"--open", path("in.png"), "--key", "INVERT", "--save", path("full.bmp")});
    }
    ASSERT_EQ(r.exitCode, 1) << "ended by a signal: " << r.err;
    EXPECT_NE(r.err.find("Undo steps cannot be saved"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--key INVERT failed: Undo steps cannot be saved"), std::string::npos) << r.err;
    EXPECT_TRUE(snapshotFolder(dir).isEmpty()) << snapshotFolder(dir).join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(path("full.bmp")));
}

// A picture grown to 30 x 20 cannot keep its snapshot on a disk that takes
// 1000 bytes a file (the 9 x 6 one can); it is written when undo leaves it. With --carry-on the run goes on
// past the warning: undo goes back to the opened picture, redo finds no
// snapshot to bring back, says so and leaves the picture as it is, and that
// picture is saved.
TEST_F(DriveFixture, CarryOnGoesOnPastWarningsAndEndsWithTheirStatus)
{
    const QStringList steps = {"--open", path("in.png"), "--size", "30,20", "--key", "UNDO", "--key", "REDO"};
    DriveRun r;
    {
        ScopedFileSizeLimit full(1000);
        r = drive(steps + QStringList{"--carry-on", "--save", path("redone.bmp")});
    }
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // The snapshot not kept, the redo's own message, and at the exit the
    // settings, which the full disk does not take either.
    const std::string message = "tq-drive: message: Talvex Quarlend: ";
    const size_t notKept = r.err.find(message + "Undo steps cannot be saved");
    const size_t redo = r.err.find(message + "This step cannot be restored");
    const size_t settings = r.err.find(message + "Settings cannot be saved");
    ASSERT_NE(notKept, std::string::npos) << r.err;
    ASSERT_NE(settings, std::string::npos) << r.err;
    EXPECT_LT(notKept, redo) << r.err;
    EXPECT_LT(redo, settings) << r.err;
    EXPECT_EQ(countOf(r.err, "tq-drive: message: "), 3u) << r.err;
    EXPECT_EQ(r.err.find("failed"), std::string::npos) << r.err;
    expectPicture(path("redone.bmp"), inputBits());

    // Without it the first warning ends the run, and nothing is saved.
    {
        ScopedFileSizeLimit full(1000);
        r = drive(steps + QStringList{"--save", path("stopped.bmp")});
    }
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("--key UNDO failed: Undo steps cannot be saved"), std::string::npos) << r.err;
    EXPECT_EQ(countOf(r.err, "tq-drive: message: "), 2u) << r.err;
    EXPECT_NE(r.err.find(message + "Settings cannot be saved"), std::string::npos) << r.err;
    EXPECT_FALSE(QFile::exists(path("stopped.bmp")));

    // A run that shows only information boxes ends with 0 all the same.
    r = drive({"--open", path("in.png"), "--key", "CUT", "--carry-on", "--save", path("cut.bmp")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(countOf(r.err, "tq-drive: message: "), 1u) << r.err;

    r = drive({"--help"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("[--carry-on]"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--print OUT.pdf[,fit][,centre][,copies=N]"), std::string::npos) << r.err;
}

TEST_F(DriveFixture, TimesEachStepAndReadsTheSnapshotsUndoWouldRead)
{
    const DriveRun r = drive({"--times", "--open", path("in.png"), "--key", "INVERT", "--key", "FLIPH",
                              "--read-snapshots", "--key", "UNDO", "--save", path("timed.bmp")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // One line a step, in their order, each with its milliseconds.
    std::vector<std::string> timed;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("tq-drive: time: ", 0) == 0 && line.size() > 3 && line.compare(line.size() - 3, 3, " ms") == 0)
            timed.push_back(line.substr(16, line.rfind(' ', line.size() - 4) - 16));
    EXPECT_EQ(timed, (std::vector<std::string>{"--key INVERT", "--key FLIPH", "--read-snapshots", "--key UNDO"}));
    expectPicture(path("timed.bmp"), expected({"INVERT"}));
}

} // namespace tq
