// No byte of a picture is read in the program's own process: it opens a
// picture file and hands the descriptor to a decoder, and holds pasted
// bytes only to put them in a sealed memory file for one. Checked by the
// system's own record of what each thread does: the test runs itself again
// under strace, which records every call that reads a descriptor (read and
// its kin, a mapping, a copy between descriptors) with the file behind the
// descriptor, in a file per thread. The program's threads are the one it
// started as and every thread one of them made (a clone that shares its
// process); the launcher and the decoders are processes of their own (a
// clone without that) and so are left out, whatever they are called. A
// record kept inside the kernel's view of each call sees what a library
// does behind the program's back (a type sniffed, a size peeked) where an
// interposer on the C library's calls would miss its own inner reads; and
// the decoders' reads of the same files show that the record saw them.
#include "mainwindow/CommandFixture.h"
#include "export/WebSave.h"
#include "export/fProperties.h"
#include "mainwindow/FileCommands.h"
#include "mainwindow/OpenPreviewDialog.h"
#include "picturefiles/formats/PictureRouting.h"
#include "picturefiles/formats/SavePicture.h"
#include "platform/Folders.h"
#include "platform/OneFileDialog.h"
#include "program/Settings.h"
#include "toolwindows/fToolBrowser.h"
#include "toolwindows/fToolTextures.h"
#include "tools/ToolOptionPanel.h"
#include "program/ProgramContext.h"
#include "platform/QtImage.h"

#include "FileBytes.h"
#include "TempFolder.h"
#include "picturefiles/PictureFixtures.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace tq {
namespace {

namespace fs = std::filesystem;

// Set in the traced run: the folder the pictures are in and its pid is
// written to.
constexpr const char* kTracedRun = "TQ_PICTURE_BYTES_TRACED";

// The pictures each step reads: one of each way the program decodes (its
// own straight decodes, FreeImage's, the platform's loader, its GIF reader).
constexpr const char* kExtensions[] = {"png", "jpg", "bmp", "gif", "tif"};
// The stamps, in the folder's "Stamps": each kind a stamp may be.
constexpr const char* kStampExtensions[] = {"bmp", "gif", "ico"};
// The memory file pasted bytes are handed over in (PictureBytes.cpp).
constexpr const char* kPastedBytes = "/memfd:tq-picture-bytes";
// The optimised save's preset of a PNG of 256 colours.
constexpr int kPngOf256Colours = 13;

// The calls that read what a descriptor holds.
const std::set<std::string> kReadingCalls = {"read",  "pread64", "readv",  "preadv",         "preadv2",
                                             "mmap",  "sendfile", "splice", "copy_file_range"};

class PictureBytesStayInDecoders : public testing::CommandFixture {
protected:
    // The steps, in the traced run, through every list the program shows of
    // picture files: an open of each picture (as Recent's entries open:
    // its list itself asks only whether a file is there), Image Properties
    // of one, the open dialog's preview of each, the thumbnail browser's
    // grid of their folder, the stamps' list and a stamp taken from it, the
    // textures' From File list and a file laid from it, a paste, and an
    // optimised save.
    void readEveryWay(const std::string& folder, const std::string& clipboard)
    {
        programSettings() = defaultSettings(programDir.path().toStdString());
        std::vector<std::string> pictures;
        for (const char* ext : kExtensions) pictures.push_back(folder + "/picture." + ext);

        for (const std::string& picture : pictures) {
            const int before = documentCount();
            main->openPictureFile(picture, lowerExtensionOf(picture));
            ASSERT_EQ(documentCount(), before + 1) << "opened " << picture;
        }
        // Image Properties of the last one opened reads its file again.
        main->MenuExec("IMAGEPROPERTIES");
        fProperties* properties = main->findChild<fProperties*>();
        ASSERT_NE(properties, nullptr);
        EXPECT_EQ(properties->PResolution->text(), QStringLiteral("7 x 5"));
        properties->cmdExit->click();

        std::unique_ptr<platform::OneFileDialog> dialog(createOpenPreviewDialog(
            {.title = "Talvex Quarlend", .filter = OpenFileFilter(), .initialDir = folder, .fileName = {}, .defaultExt = {}},
            nullptr));
        auto* panel = dialog->findChild<frmControls*>("frmControls");
        ASSERT_NE(panel, nullptr);
        for (const std::string& picture : pictures) {
            emit dialog->currentChanged(picture);
            // The read's descriptor is watched through the timers' double.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    ports.timers.runAll();
                    return !panel->previewPending();
                },
                60000))
                << picture;
            EXPECT_EQ(panel->LResolution->text(), QStringLiteral("7 x 5")) << "previewed " << picture;
        }
        dialog.reset();

        fToolBrowser browser(main.get());
        browser.show();
        browser.FolderView(folder);
        browser.tb_ButtonClick(8);
        ports.timers.runAll();
        ASSERT_EQ(browser.optResolution.size(), pictures.size() + 1);
        for (size_t cell = 1; cell < browser.optResolution.size(); ++cell)
            EXPECT_TRUE(browser.optResolution[cell]->text().startsWith(QStringLiteral("7x5x")))
                << "the browser's cell " << cell;

        // The stamps' list, each file's header read in a decoder, and the
        // first file taken as the stamp when the stamp is needed (the
        // shipped stamps: a folder among the pictures').
        platform::ProgramFolders places = platform::programFolders();
        places.shipped = folder;
        platform::setProgramFolders(places);
        main->Stamp_Init();
        ASSERT_EQ(main->picStatus->flStamps.size(), std::size(kStampExtensions));
        EXPECT_EQ(StampBits().width(), 7);

        // The textures' From File list of the pictures' folder, a file chosen
        // (its preview) and laid as a texture.
        fToolTextures textures(main.get());
        textures.show();
        textures.showFolderChooser = [&folder] { return folder; };
        textures.TB_FromFile_ButtonClick(1);
        const QList<QListWidgetItem*> tile = textures.ListFile->findItems(QStringLiteral("picture.bmp"), Qt::MatchExactly);
        ASSERT_EQ(tile.size(), 1);
        textures.ListFile_Click(textures.ListFile->row(tile.front()));
        ASSERT_TRUE(textures.FileChosen());
        textures.TB_FromFile_ButtonClick(2);
        EXPECT_EQ(textures.pT().width, 7);

        // What another program put on the clipboard (read here, by the test,
        // from outside the pictures' folder).
        const int before = documentCount();
        ports.clipboard.fromAnotherProgram = platform::ClipboardPicture{"image/png", testing::readFile(clipboard)};
        main->MenuExec("CREATEFROMCLIPBOARD");
        EXPECT_EQ(documentCount(), before + 1) << "pasted";
        EXPECT_TRUE(ports.messageBoxes.shown.empty());

        // The optimised save of a palette picture as a PNG, and its preview,
        // read back from the file it wrote.
        WebSaveState state;
        chooseWebSavePreset(state, kPngOf256Colours, false);
        const WebSaveResult saved =
            OptimizeToFile(state, testing::makePicture(7, 5), WebSaveChecks{}, folder + "/optimised.png", 1);
        EXPECT_TRUE(saved.written) << saved.statusText;
        ASSERT_TRUE(saved.preview.has_value());
        EXPECT_EQ(saved.preview->width, 7);
    }
};

// One line of a thread's record: the call, its arguments as recorded, and
// what it returned.
struct Call {
    std::string name;
    std::string arguments;
    long long result = -1;
};

std::vector<Call> callsOf(const fs::path& record)
{
    static const std::regex line(R"(^([a-z0-9_]+)\((.*)\)\s+=\s+(-?\d+))");
    std::vector<Call> calls;
    std::ifstream in(record);
    std::smatch m;
    for (std::string text; std::getline(in, text);)
        if (std::regex_search(text, m, line)) calls.push_back({m[1], m[2], std::stoll(m[3])});
    return calls;
}

// The threads of the process that started as `first`: it, and every
// thread one of its threads made (a clone sharing its process).
std::set<long long> threadsOf(long long first, const fs::path& records)
{
    std::set<long long> threads{first};
    std::vector<long long> toRead{first};
    while (!toRead.empty()) {
        const long long tid = toRead.back();
        toRead.pop_back();
        for (const Call& c : callsOf(records / ("trace." + std::to_string(tid))))
            if ((c.name == "clone" || c.name == "clone3") && c.result > 0 &&
                c.arguments.find("CLONE_THREAD") != std::string::npos && threads.insert(c.result).second)
                toRead.push_back(c.result);
    }
    return threads;
}

// Whether a call's arguments name a picture: a descriptor of one (strace
// shows each with the file behind it, "5</path/of/file>"), or its path; a
// picture of the folder, the pasted bytes, or a picture the program made
// in its private folder on its way to a file (platform/Folders.h).
bool onAPicture(const Call& c, const std::string& folder)
{
    for (const char* before : {"<", "\""})
        if (c.arguments.find(before + folder + "/") != std::string::npos ||
            c.arguments.find(before + std::string(kPastedBytes)) != std::string::npos)
            return true;
    return c.arguments.find(std::string("/") + platform::kTempBitmapName) != std::string::npos;
}

TEST_F(PictureBytesStayInDecoders, TheProgramsOwnThreadsReadNoByteOfAPicture)
{
    if (const char* traced = std::getenv(kTracedRun)) {
        std::ofstream(std::string(traced) + "/pid") << ::getpid() << '\n';
        readEveryWay(std::string(traced) + "/pictures", std::string(traced) + "/clipboard.png");
        return;
    }
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    ASSERT_FALSE(strace.isEmpty()) << "strace is not installed (scripts/install-deps installs it)";

    // The pictures, 7 x 5 each, in a folder of their own.
    const testing::TempFolder base{"tq-picture-bytes"};
    // Its path as the system names it, as strace shows it.
    const std::string root = fs::canonical(base.path()).string();
    const std::string folder = root + "/pictures";
    fs::create_directories(folder);
    for (const char* ext : kExtensions)
        ASSERT_TRUE(mBitmap::SaveImageFile(folder + "/picture." + ext, ext, testing::makePicture(7, 5))) << ext;
    fs::create_directories(folder + "/Stamps");
    for (const char* ext : kStampExtensions) {
        const std::string stamp = folder + "/Stamps/stamp." + ext;
        // The program saves no icon: the toolkit's writer makes one.
        ASSERT_TRUE(ext == std::string("ico")
                        ? platform::imageFromDib(testing::makePicture(7, 5)).save(QString::fromStdString(stamp), "ICO")
                        : bool(mBitmap::SaveImageFile(stamp, ext, testing::makePicture(7, 5))))
            << ext;
    }
    ASSERT_TRUE(mBitmap::SaveImageFile(root + "/clipboard.png", "png", testing::makePicture(7, 5)));
    fs::create_directories(root + "/records");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kTracedRun), QString::fromStdString(root));
    env.remove(QStringLiteral("GTEST_OUTPUT"));
    // LeakSanitizer cannot look at a process another traces.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + ":detect_leaks=0");
    const std::string testCase = std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
                                 "." + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(strace, {QStringLiteral("-ff"), QStringLiteral("-qq"), QStringLiteral("-y"), QStringLiteral("--seccomp-bpf"),
                       QStringLiteral("-e"),
                       QStringLiteral("trace=openat,read,pread64,readv,preadv,preadv2,mmap,sendfile,splice,"
                                      "copy_file_range,clone,clone3"),
                       QStringLiteral("-o"), QString::fromStdString(root + "/records/trace"), QStringLiteral("--"),
                       QCoreApplication::applicationFilePath(), QString::fromStdString("--gtest_filter=" + testCase)});
    ASSERT_TRUE(run.waitForFinished(110000)) << "the traced run did not end";
    const std::string out = run.readAll().toStdString();
    ASSERT_TRUE(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0 &&
                out.find("[       OK ] " + testCase) != std::string::npos)
        << "the traced run failed:\n" << out;

    long long program = 0;
    ASSERT_TRUE(std::ifstream(root + "/pid") >> program);
    const std::set<long long> threads = threadsOf(program, root + "/records");
    std::map<std::string, int> programReads;
    int programOpens = 0, othersRead = 0;
    for (const auto& entry : fs::directory_iterator(root + "/records")) {
        const std::string name = entry.path().filename().string();
        const long long tid = std::stoll(name.substr(name.find('.') + 1));
        const bool ours = threads.count(tid) > 0;
        for (const Call& c : callsOf(entry.path())) {
            if (!onAPicture(c, folder)) continue;
            if (c.name == "openat" && ours) ++programOpens;
            if (!kReadingCalls.count(c.name)) continue;
            if (ours)
                ++programReads[c.name + "(" + c.arguments + ")"];
            else
                ++othersRead;
        }
    }
    // The program opened the pictures, and its decoders read them: the
    // record saw both.
    EXPECT_GE(programOpens, int(std::size(kExtensions)));
    EXPECT_GT(othersRead, 0) << "no decoder's read of a picture was recorded";
    for (const auto& [call, times] : programReads)
        ADD_FAILURE() << "the program's own thread read a picture " << times << " times: " << call;
}

} // namespace
} // namespace tq
