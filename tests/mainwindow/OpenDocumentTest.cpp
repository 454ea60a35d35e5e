// Opening picture files from File > Open and from the recent-file menu into
// document windows.
#include "ChildProcess.h"
#include "DecoderProcesses.h"
#include "DyingDecoder.h"
#include "RecordingSink.h"
#include "program/ProgramContext.h"
#include "program/SettingsFile.h"
#include "program/Settings.h"
#include "documentwindow/StatusPanels.h"
#include "document/UndoStore.h"
#include "program/WriteFailureNotice.h"
#include "documentwindow/fImage.h"
#include "mainwindow/fMain.h"
#include "mainwindow/StartedProgramFixture.h"
#include "mainwindow/Startup.h"
#include "core/Region.h"
#include "support/TestPorts.h"
#include "platform/Folders.h"
#include "platform/Waiting.h"
#include "document/HistoryModel.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include <csignal>

#include <sys/stat.h>

using namespace tq;

namespace {

struct OpenFixture : StartedProgramFixture {
    QTemporaryDir pictures;
    platform::FakeFileDialogs& dialog = ports.pictureDialogs;
    std::unique_ptr<mStart> shell;

    void SetUp() override
    {
        shell = makeShell();
        ASSERT_TRUE(shell->StartApplication());
    }
    void TearDown() override
    {
        shell->main()->close();
        shell.reset();
    }
    int documents() const { return static_cast<int>(shell->main()->mdiArea()->subWindowList().size()); }
    void choose(const std::string& path)
    {
        dialog.answers.push_back(platform::FileDialogAnswer{path, 1, pictures.path().toStdString()});
        shell->menus().item("FILE", 1)->trigger();
    }
};

} // namespace

TEST_F(OpenFixture, APictureOpensAsADocumentOnceAndJoinsTheRecentFiles)
{
    // A 3 x 2 picture with a colour per pixel.
    QImage img(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) img.setPixel(x, y, qRgb(10 + x, 20 + 10 * y, 30 + x + y));
    const std::string path = pictures.filePath("Small Photo.PNG").toStdString();
    ASSERT_TRUE(img.save(QString::fromStdString(path), "PNG"));

    choose(path);
    ASSERT_EQ(documents(), 1);
    ASSERT_TRUE(ports.messageBoxes.shown.empty());
    auto* doc = qobject_cast<fImage*>(shell->main()->mdiArea()->subWindowList()[0]->widget());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Tag, path);
    EXPECT_EQ(doc->windowTitle(), "Small Photo.PNG");
    ASSERT_EQ(doc->PictureWidth(), 3);
    ASSERT_EQ(doc->PictureHeight(), 2);
    const BitsBuffer bits = doc->Bits();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(bits.at(2, x, y), 10 + x);       // red
            EXPECT_EQ(bits.at(1, x, y), 20 + 10 * y);  // green
            EXPECT_EQ(bits.at(0, x, y), 30 + x + y);   // blue
            EXPECT_EQ(bits.at(3, x, y), 0);
        }
    EXPECT_EQ(programSettings().RecentFiles[0].text(), path);
    EXPECT_TRUE(shell->menus().RF[0]->isEnabled());
    EXPECT_TRUE(shell->IsImageOpen(path));

    // The same file again, from the menu or the recent list: refused.
    choose(path);
    shell->menus().RF[0]->trigger();
    EXPECT_EQ(documents(), 1);
    ASSERT_EQ(ports.messageBoxes.shown.size(), 2u);
    EXPECT_EQ(ports.messageBoxes.shown[0].text, "File Already Opened!");
    EXPECT_EQ(ports.messageBoxes.shown[0].title, "Opened");

    // Closed, it reopens from the recent list.
    shell->main()->mdiArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell->menus().RF[0]->trigger();
    EXPECT_EQ(documents(), 1);
}

TEST_F(OpenFixture, AFileThatCannotBeDecodedLeavesNoWindow)
{
    const std::string path = pictures.filePath("broken.png").toStdString();
    std::ofstream(path, std::ios::binary) << "not a picture at all";
    choose(path);
    EXPECT_EQ(documents(), 0);
    ASSERT_EQ(ports.messageBoxes.shown.size(), 1u);
    EXPECT_EQ(ports.messageBoxes.shown[0].text, "Unexpected error loading image");
    EXPECT_EQ(ports.messageBoxes.shown[0].title, "Talvex Quarlend");
    EXPECT_TRUE(programSettings().RecentFiles[0].text().empty());
}

// A file whose name's extension the program opens no picture by says so,
// naming the type as the desktop names it (its extension when the desktop
// knows none), whatever the file holds: an icon that holds a PNG, a
// picture of a type no reader here takes, a name without an extension.
// None is read, none leaves a window or joins the recent files.
TEST_F(OpenFixture, AFileOfATypeNotOpenedSaysItsType)
{
    QImage png(2, 2, QImage::Format_RGB32);
    png.fill(Qt::red);
    const struct {
        const char* name;
        const char* said;
    } cases[] = {
        {"icon.ico", "icon.ico\r\nTalvex Quarlend does not open this type of file (Windows icon)."},
        {"photo.webp", "photo.webp\r\nTalvex Quarlend does not open this type of file (WebP image)."},
        {"scan.PNM", "scan.PNM\r\nTalvex Quarlend does not open this type of file (PNM image)."},
        {"photo.jp2", "photo.jp2\r\nTalvex Quarlend does not open this type of file (JPEG-2000 JP2 image)."},
        {"mark.xbm", "mark.xbm\r\nTalvex Quarlend does not open this type of file (XBM image)."},
        {"photo.qqz", "photo.qqz\r\nTalvex Quarlend does not open this type of file (.qqz)."},
        {"photo", "photo\r\nTalvex Quarlend tells a picture's type by the extension of its name, and this name has none."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ports.messageBoxes.shown.clear();
        const QString path = pictures.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(png.save(path, "PNG"));
        choose(path.toStdString());
        EXPECT_EQ(documents(), 0);
        ASSERT_EQ(ports.messageBoxes.shown.size(), 1u);
        EXPECT_EQ(ports.messageBoxes.shown[0],
                  (platform::MessageBoxRequest{c.said, platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                                               "Talvex Quarlend"}));
    }
    EXPECT_TRUE(programSettings().RecentFiles[0].text().empty());
}

// A FIFO named like a picture, chosen in the open dialog or from the recent
// list, is refused at once with the usual message, whatever its name's
// format: opening it would wait for a writer.
TEST_F(OpenFixture, AFifoIsRefusedWithTheUsualMessageWithoutWaiting)
{
    std::vector<std::string> fifos;
    for (const char* name : {"pipe.png", "pipe.gif", "pipe.bmp", "pipe.sgi"}) {
        fifos.push_back(pictures.filePath(name).toStdString());
        ASSERT_EQ(::mkfifo(fifos.back().c_str(), 0600), 0);
    }
    tq::testing::expectZeroFromAChild([&] {
        int wrong = 0;
        const auto refused = [&](const std::string& how, const std::string& path) {
            const auto& shown = ports.messageBoxes.shown;
            const bool ok = documents() == 0 && shown.size() == 1 && shown[0].text == "Unexpected error loading image" &&
                            shown[0].title == "Talvex Quarlend";
            if (!ok) {
                std::fprintf(stderr, "%s %s: %d documents, %zu messages\n", how.c_str(), path.c_str(), documents(),
                             shown.size());
                ++wrong;
            }
            ports.messageBoxes.shown.clear();
        };
        for (const std::string& fifo : fifos) {
            choose(fifo);
            refused("opened", fifo);
            Module8::AddRecentFile(fifo);
            shell->FillRecent();
            shell->menus().RF[0]->trigger();
            refused("reopened", fifo);
        }
        return wrong;
    });
}

// A file whose decode dies, chosen in the open dialog or from the recent
// list, costs that file: the usual message, no window, the recent list as
// it was; the next file opens the same way.
TEST_F(OpenFixture, ADecodeThatDiesRefusesThatFileAndTheNextOpens)
{
    tq::testing::DyingDecoders decoders;
    const auto recentFiles = [] {
        std::vector<std::string> names;
        for (const RecentFileEntry& entry : programSettings().RecentFiles) names.push_back(entry.text());
        return names;
    };
    struct Way {
        const char* name;
        // Readies the two files for this way in, then opens one.
        std::function<void(const std::string& dies, const std::string& next)> ready;
        std::function<void(const std::string&)> open;
    };
    const auto fromRecent = [&](const std::string& path) {
        const std::vector<std::string> names = recentFiles();
        const auto at = std::find(names.begin(), names.end(), path);
        ASSERT_NE(at, names.end()) << path;
        shell->menus().RF[size_t(at - names.begin())]->trigger();
    };
    const Way ways[] = {
        {"File > Open", [](const std::string&, const std::string&) {}, [&](const std::string& p) { choose(p); }},
        {"the recent list",
         [&](const std::string& dies, const std::string& next) {
             Module8::AddRecentFile(next);
             Module8::AddRecentFile(dies);
             shell->FillRecent();
         },
         fromRecent},
    };
    int opened = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Both sound pictures: only a decoder process refuses the first.
        const std::string dies = pictures.filePath(QStringLiteral("dies-%1.png").arg(opened)).toStdString();
        const std::string next = pictures.filePath(QStringLiteral("next-%1.png").arg(opened)).toStdString();
        ASSERT_TRUE(QImage(4, 3, QImage::Format_RGB32).save(QString::fromStdString(dies), "PNG"));
        QImage picture(5, 2, QImage::Format_RGB32);
        picture.fill(qRgb(200, 100, 50));
        ASSERT_TRUE(picture.save(QString::fromStdString(next), "PNG"));
        way.ready(dies, next);
        ports.messageBoxes.shown.clear();

        const std::vector<std::string> recentBefore = recentFiles();
        way.open(dies);
        EXPECT_EQ(documents(), opened);
        ASSERT_EQ(ports.messageBoxes.shown.size(), 1u);
        EXPECT_EQ(ports.messageBoxes.shown[0].text, "Unexpected error loading image");
        EXPECT_EQ(ports.messageBoxes.shown[0].title, "Talvex Quarlend");
        EXPECT_FALSE(shell->IsImageOpen(dies));
        EXPECT_EQ(recentFiles(), recentBefore);

        way.open(next);
        ASSERT_EQ(documents(), ++opened);
        EXPECT_EQ(ports.messageBoxes.shown.size(), 1u);
        const fImage* doc = nullptr;
        for (QMdiSubWindow* sub : shell->main()->mdiArea()->subWindowList())
            if (auto* d = qobject_cast<fImage*>(sub->widget()); d && d->Tag == next) doc = d;
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->PictureWidth(), 5);
        EXPECT_EQ(doc->PictureHeight(), 2);
        EXPECT_EQ(doc->Bits().at(2, 4, 1), 200);   // red
        const std::vector<std::string> recentAfter = recentFiles();
        EXPECT_NE(std::find(recentAfter.begin(), recentAfter.end(), next), recentAfter.end());
    }
}

// A file whose decoder hangs, chosen in the open dialog or from the recent
// list, holds nothing up: while it is read the main window keeps handling
// its events with the busy pointer (its menus open), after a moment a wait
// box shows, and Escape or its Cancel end the wait with no document and no
// message; a decoder stopped from outside ends it as a file that cannot be
// read. The next file opens. (A close ends it too: CloseDuringAReadTest.cpp.)
TEST_F(OpenFixture, AReadThatHangsLeavesTheWindowAnsweringAndCanBeCancelled)
{
    tq::testing::HangingDecoders decoders;
    const std::string hangs = pictures.filePath("hangs.png").toStdString();
    ASSERT_TRUE(QImage(4, 3, QImage::Format_RGB32).save(QString::fromStdString(hangs), "PNG"));
    Module8::AddRecentFile(hangs);
    shell->FillRecent();

    struct Way {
        const char* name;
        std::function<void()> open;
    };
    const Way ways[] = {
        {"File > Open", [&] { choose(hangs); }},
        {"the recent list", [&] {
             const auto& recent = programSettings().RecentFiles;
             const auto at = std::find_if(recent.begin(), recent.end(),
                                          [&](const RecentFileEntry& e) { return e.text() == hangs; });
             ASSERT_NE(at, recent.end());
             shell->menus().RF[size_t(at - recent.begin())]->trigger();
         }},
    };
    struct Ending {
        const char* name;
        std::function<void(QDialog& box)> end;
        bool refused;   // told as a file that cannot be read
    };
    // The decoders at work as a read starts: one a cancelled read ended
    // may still be on its way out (a busy machine takes its time), and
    // stopping it would leave the read's own running.
    std::vector<pid_t> workingBefore;
    const Ending endings[] = {
        {"Escape", [](QDialog& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"Cancel",
         [](QDialog& box) {
             auto* buttons = box.findChild<QDialogButtonBox*>();
             ASSERT_NE(buttons, nullptr);
             QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
         },
         false},
        // Once it has the request (killed before, it would have the request
        // sent to another decoder, which hangs as well: the user watches
        // the read, and no wall clock ends it).
        {"the decoder stopped from outside",
         [&](QDialog&) {
             std::vector<pid_t> atWork;
             ASSERT_TRUE(QTest::qWaitFor(
                 [&atWork, &workingBefore] {
                     atWork = tq::testing::decodersAtWork();
                     std::erase_if(atWork, [&](pid_t pid) {
                         return tq::testing::zombie(pid) ||
                                std::count(workingBefore.begin(), workingBefore.end(), pid) > 0;
                     });
                     return !atWork.empty();
                 },
                 30000));
             for (const pid_t pid : atWork) ::kill(pid, SIGKILL);
         },
         true},
    };

    int opened = 0;
    for (const Way& way : ways)
        for (const Ending& ending : endings) {
            SCOPED_TRACE(std::string(way.name) + ", " + ending.name);
            ports.messageBoxes.shown.clear();
            // Runs inside the read, if the event loop runs during it.
            bool reading = false, answered = false;
            QTimer inside;
            inside.setInterval(1);
            QObject::connect(&inside, &QTimer::timeout, [&] {
                if (!reading || answered) return;
                answered = true;
                ASSERT_NE(QApplication::overrideCursor(), nullptr);
                EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
                EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no box yet";
                QMenu* file = shell->menus().top[0];
                file->popup(shell->main()->mapToGlobal(QPoint(0, 0)));
                EXPECT_TRUE(file->isVisible());
                file->hide();

                // The moment passes: the box.
                ports.timers.tick();
                auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->objectName(), platform::kWaitBoxName);
                EXPECT_EQ(box->windowTitle(), "Talvex Quarlend");
                auto* text = box->findChild<QLabel*>();
                ASSERT_NE(text, nullptr);
                EXPECT_EQ(text->text(), "Reading the picture...");
                ending.end(*box);
            });
            workingBefore = tq::testing::decodersAtWork();
            inside.start();
            reading = true;
            way.open();
            reading = false;
            inside.stop();

            EXPECT_TRUE(answered) << "the window handled no event while it read";
            EXPECT_EQ(documents(), opened);
            EXPECT_FALSE(shell->IsImageOpen(hangs));
            if (ending.refused) {
                ASSERT_EQ(ports.messageBoxes.shown.size(), 1u);
                EXPECT_EQ(ports.messageBoxes.shown[0].text, "Unexpected error loading image");
            } else {
                EXPECT_TRUE(ports.messageBoxes.shown.empty());
            }
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

            const std::string next = pictures.filePath(QStringLiteral("next-%1.png").arg(opened)).toStdString();
            ASSERT_TRUE(QImage(5, 2, QImage::Format_RGB32).save(QString::fromStdString(next), "PNG"));
            choose(next);
            ASSERT_EQ(documents(), ++opened);
            EXPECT_TRUE(shell->IsImageOpen(next));
        }
}

TEST_F(OpenFixture, SaveWritesInPlaceAndSaveAsUnderTheChosenName)
{
    QImage img(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) img.setPixel(x, y, qRgb(50 * x, 100 * y, 7));
    const std::string path = pictures.filePath("Photo.PNG").toStdString();
    ASSERT_TRUE(img.save(QString::fromStdString(path), "PNG"));
    choose(path);
    ASSERT_EQ(documents(), 1);
    auto* doc = qobject_cast<fImage*>(shell->main()->mdiArea()->subWindowList()[0]->widget());
    ASSERT_NE(doc, nullptr);

    // Change one pixel, then File > Save: the same file, the same name.
    BitsBuffer bits = doc->Bits();
    bits.at(0, 1, 1) = 200;
    doc->setBits(bits);
    doc->Changed = true;
    shell->menus().item("FILE", 6)->trigger();
    EXPECT_TRUE(ports.messageBoxes.shown.empty());
    EXPECT_TRUE(ports.fileDialogs.saveRequests.empty());
    EXPECT_FALSE(doc->Changed);
    EXPECT_EQ(doc->Tag, path);
    QImage back(QString::fromStdString(path));
    ASSERT_EQ(back.size(), QSize(3, 2));
    EXPECT_EQ(qBlue(back.pixel(1, 1)), 200);
    EXPECT_EQ(qRed(back.pixel(2, 0)), 100);

    // File > Save As: the chosen file, the new name, the folder kept.
    const std::string copy = pictures.filePath("copy.bmp").toStdString();
    ports.fileDialogs.answerPath(copy);
    doc->Changed = true;
    shell->menus().item("FILE", 7)->trigger();
    ASSERT_EQ(ports.fileDialogs.saveRequests.size(), 1u);
    EXPECT_EQ(ports.fileDialogs.saveRequests[0].title, "Save as");
    EXPECT_EQ(doc->Tag, copy);
    EXPECT_EQ(doc->windowTitle(), "copy.bmp");
    EXPECT_FALSE(doc->Changed);
    EXPECT_EQ(QImage(QString::fromStdString(copy)).size(), QSize(3, 2));
    EXPECT_EQ(programSettings().SaveFolder.text(), pictures.path().toStdString() + "/");

    // A write that cannot happen is reported with the system's reason; the
    // document stays unsaved.
    const std::string nowhere = pictures.filePath("no-such-folder/x.png").toStdString();
    ports.fileDialogs.answerPath(nowhere);
    doc->Changed = true;
    shell->menus().item("FILE", 7)->trigger();
    ASSERT_EQ(ports.messageBoxes.shown.size(), 1u);
    EXPECT_EQ(ports.messageBoxes.shown[0].text, nowhere + " could not be saved: " + std::strerror(ENOENT) + ".");
    EXPECT_TRUE(doc->Changed);
    EXPECT_EQ(doc->Tag, copy);
}

// What a freshly opened document holds besides its picture: the path in the
// status bar, an empty selection over the whole picture, the first snapshot
// with its history row, consecutive document numbers, and the two settings
// for new documents.
TEST_F(OpenFixture, AnOpenedDocumentHasItsSnapshotSelectionStatusAndNumber)
{
    QImage img(5, 4, QImage::Format_RGB32);
    img.fill(qRgb(1, 2, 3));
    const std::string first = pictures.filePath("first.png").toStdString();
    const std::string second = pictures.filePath("second.png").toStdString();
    ASSERT_TRUE(img.save(QString::fromStdString(first), "PNG"));
    ASSERT_TRUE(img.save(QString::fromStdString(second), "PNG"));
    LastActionName() = "Original";

    choose(first);
    ASSERT_EQ(documents(), 1);
    auto* a = qobject_cast<fImage*>(shell->main()->mdiArea()->subWindowList()[0]->widget());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->sbInfo, nullptr);
    EXPECT_EQ(a->sbInfo->panelText(3).toStdString(), first);

    // The selection: nothing selected, the whole picture as its frame.
    EXPECT_TRUE(a->BitsRegion.IsEmptyRegion());
    ASSERT_NE(a->BitsRegion.RegionMain(), nullptr);
    EXPECT_EQ(a->BitsRegion.RegionMain()->boundingBox(), (RectI{0, 0, 5, 4}));

    // The first snapshot: one step recorded, its history row. The program
    // writes its file in the background once the opened state is left (a
    // jump to it reads it), not before.
    ASSERT_NE(programContext().snapshotWriter, nullptr);
    programContext().snapshotWriter->drain();
    EXPECT_EQ(a->Undopos(), 1);
    EXPECT_EQ(a->UndoMax(), 1);
    EXPECT_FALSE(a->Changed);
    EXPECT_FALSE(std::filesystem::exists(a->undoStore().snapshotPath(0)));
    ASSERT_TRUE(a->undoStore().JumpToStep(0));
    EXPECT_TRUE(std::filesystem::exists(a->undoStore().snapshotPath(0)));
    char name[32];
    std::snprintf(name, sizeof name, "b%04d00.dat", a->MeID);
    EXPECT_EQ(a->undoStore().snapshotPath(0).filename().string(), name);
    // In the run's own folder in Temp.
    ASSERT_NE(programContext().snapshotRun, nullptr);
    EXPECT_EQ(a->undoStore().snapshotPath(0).parent_path(), programContext().snapshotRun->folder());
    EXPECT_EQ(programContext().snapshotRun->folder().parent_path(), UndoSnapshotFile::folder(program));
    EXPECT_EQ(a->undoStore().UndoNames(0), "Original");
    ASSERT_GE(programHistory().rows().size(), 1u);
    EXPECT_EQ(programHistory().row(0).Ltext, "Original");

    // Defaults: zoom 1 and a normal window. Then maximised, at zoom 3.
    EXPECT_EQ(a->ZoomFactor(), 1);
    EXPECT_FALSE(a->parentWidget()->isMaximized());
    programSettings().ImageMaximized = true;
    programSettings().InitialZoom = 3;
    choose(second);
    ASSERT_EQ(documents(), 2);
    fImage* b = nullptr;
    for (QMdiSubWindow* w : shell->main()->mdiArea()->subWindowList())
        if (auto* d = qobject_cast<fImage*>(w->widget()); d && d != a) b = d;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Tag, second);
    EXPECT_EQ(b->MeID, a->MeID + 1);
    EXPECT_EQ(b->ZoomFactor(), 3);
    EXPECT_TRUE(b->parentWidget()->isMaximized());
    EXPECT_EQ(b->sbInfo->panelText(3).toStdString(), second);
    ASSERT_TRUE(b->undoStore().JumpToStep(0));
    EXPECT_TRUE(std::filesystem::exists(b->undoStore().snapshotPath(0)));
    EXPECT_NE(b->undoStore().snapshotPath(0), a->undoStore().snapshotPath(0));
}

// A zoom setting of 1 or below leaves the new window's own zoom.
TEST_F(OpenFixture, AnInitialZoomOfOneOrLessLeavesTheZoomAlone)
{
    QImage img(3, 3, QImage::Format_RGB32);
    img.fill(qRgb(9, 9, 9));
    for (int zoom : {1, 0, -2}) {
        const std::string path = pictures.filePath(QString("z%1.png").arg(zoom + 5)).toStdString();
        ASSERT_TRUE(img.save(QString::fromStdString(path), "PNG"));
        programSettings().InitialZoom = int16_t(zoom);
        choose(path);
    }
    ASSERT_EQ(documents(), 3);
    for (QMdiSubWindow* w : shell->main()->mdiArea()->subWindowList())
        EXPECT_EQ(qobject_cast<fImage*>(w->widget())->ZoomFactor(), 1);
}

// How long a test waits for what it expects before it fails: only a fault
// takes that long.
constexpr int kPatience = 60000;

// The running program writes its snapshots in the background: a failed one
// is told by the program itself as soon as it is known, and a document
// closed while its snapshots are still being written leaves no file.
TEST_F(OpenFixture, BackgroundSnapshotsAreToldWhenTheyFailAndGoWithTheirDocument)
{
    const std::filesystem::path temp = UndoSnapshotFile::folder(program);
    std::filesystem::remove_all(temp);
    std::ofstream(temp) << "not a folder";
    // Opens a plain picture of w x h.
    const auto openPlain = [&](const QString& name, int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(qRgb(1, 2, 3));
        ASSERT_TRUE(img.save(pictures.filePath(name), "PNG"));
        choose(pictures.filePath(name).toStdString());
    };
    openPlain("small.png", 5, 4);
    ASSERT_EQ(documents(), 1);
    // The opened state's snapshot is written once that state is left.
    LastActionName() = "INVERT";
    shell->main()->MenuExec("INVERT");
    // No one drains the writer here: the notice comes through the event
    // loop, which runs until it is shown (the timer only ends a run that
    // would otherwise wait for ever on a fault).
    if (ports.messageBoxes.shown.empty()) {
        QEventLoop untilTold;
        ports.messageBoxes.onShow = [&untilTold](const platform::MessageBoxRequest&) { untilTold.quit(); };
        QTimer::singleShot(kPatience, &untilTold, &QEventLoop::quit);
        untilTold.exec();
        ports.messageBoxes.onShow = nullptr;
    }
    ASSERT_EQ(ports.messageBoxes.shown.size(), 1u);
    EXPECT_EQ(ports.messageBoxes.shown[0].text, writeFailureText(NotKept::UndoSteps, temp, ENOTDIR));
    EXPECT_EQ(ports.messageBoxes.shown[0].title, "Talvex Quarlend");
    EXPECT_EQ(ports.messageBoxes.shown[0].icon, platform::MsgIcon::Exclamation);
    auto* first = qobject_cast<fImage*>(shell->main()->mdiArea()->subWindowList()[0]->widget());
    EXPECT_EQ(first->Undopos(), 2) << "the steps count";

    std::filesystem::remove(temp);
    openPlain("large.png", 1500, 1000);
    ASSERT_EQ(documents(), 2);
    fImage* doc = shell->main()->currentDocument();
    ASSERT_NE(doc, first);
    for (int i = 0; i < 3; ++i) {
        LastActionName() = "INVERT";
        shell->main()->MenuExec("INVERT");
    }
    EXPECT_EQ(doc->Undopos(), 4);
    doc->Changed = false;
    qobject_cast<QMdiSubWindow*>(doc->parentWidget())->close();
    QCoreApplication::processEvents();
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::recursive_directory_iterator(temp))
        if (!e.is_directory()) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{}) << "closed with its snapshots still being written";
    EXPECT_EQ(ports.messageBoxes.shown.size(), 1u);
}
