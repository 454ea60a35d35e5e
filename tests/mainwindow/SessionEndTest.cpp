// The session ending the program (SIGTERM at logout or from kill, SIGHUP):
// it ends as File > Exit does, without a question, whatever runs when the
// signal comes (the main loop, a modal dialog, a read's wait): the
// settings written, the snapshots removed, a changed document closed
// unsaved and its file as it was.
#include "CancelledWaits.h"
#include "DyingDecoder.h"
#include "mainwindow/StartedProgramFixture.h"
#include "platform/SessionEnd.h"
#include "platform/Waiting.h"
#include "document/UndoStore.h"
#include "platform/Folders.h"
#include "program/SettingsFile.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

namespace tq {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAsks = "Do you want to save it ?";

struct SessionEnd : StartedProgramFixture {
    QTemporaryDir pictures;
    std::unique_ptr<mStart> shell;
    std::string plain;
    QByteArray plainBytes;

    void SetUp() override
    {
        ASSERT_TRUE(pictures.isValid());
        // The documents' snapshots in the started program's folder.
        platform::setProgramFolder(program.string());
        plain = pictures.filePath(QStringLiteral("plain.png")).toStdString();
        QImage img(4, 3, QImage::Format_RGB32);
        img.fill(Qt::gray);
        ASSERT_TRUE(img.save(QString::fromStdString(plain), "PNG"));
        QFile f(QString::fromStdString(plain));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        plainBytes = f.readAll();
    }
    void TearDown() override
    {
        if (!shell) return;
        for (QMdiSubWindow* sub : shell->main()->mdiArea()->subWindowList())
            if (auto* doc = qobject_cast<fImage*>(sub->widget())) doc->Changed = false;
        shell->main()->close();
        shell.reset();
    }
    void open(const std::string& path)
    {
        ports.pictureDialogs.answers.push_back(platform::FileDialogAnswer{path, 1, pictures.path().toStdString()});
        shell->menus().item("FILE", 1)->trigger();
    }
    int documents() const { return static_cast<int>(shell->main()->mdiArea()->subWindowList().size()); }
    // Started, the picture opened and changed since.
    void startWithAChangedDocument()
    {
        shell = makeShell();
        ASSERT_TRUE(shell->StartApplication());
        open(plain);
        ASSERT_EQ(documents(), 1);
        shell->main()->MenuExec("INVERT");
        auto* doc = qobject_cast<fImage*>(shell->main()->mdiArea()->subWindowList()[0]->widget());
        ASSERT_TRUE(doc && doc->Changed);
        if (const auto& writer = programContext().snapshotWriter) writer->drain();
        ASSERT_FALSE(snapshots().empty());
    }
    // The snapshot files in Temp and in the run's folder there (the run's
    // folder and its lock go with the shell).
    std::vector<std::string> snapshots() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(program / "Temp", ec))
            if (e.is_regular_file() && e.path().extension() != ".lock") names.push_back(e.path().filename().string());
        return names;
    }
    int prompts() const
    {
        int n = 0;
        for (const platform::MessageBoxRequest& shown : ports.messageBoxes.shown)
            if (shown.text.find(kAsks) != std::string::npos) ++n;
        return n;
    }
    // The events run until the program has unloaded (or a generous number
    // of rounds has gone by, which fails the test below).
    void runUntilUnloaded()
    {
        for (int round = 0; round < 2000 && !shell->unloaded(); ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // What every ending leaves.
    void expectEndedAsExitWithoutQuestions()
    {
        EXPECT_TRUE(shell->unloaded());
        EXPECT_FALSE(shell->main()->isVisible());
        EXPECT_EQ(prompts(), 0);
        EXPECT_EQ(documents(), 0);
        EXPECT_TRUE(snapshots().empty());
        Settings kept;
        ASSERT_EQ(Module8::LoadSettings(kept, program), Module8::SettingsLoad::Loaded);
        EXPECT_EQ(kept.RecentFiles[0].text(), plain);
        QFile f(QString::fromStdString(plain));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), plainBytes) << "nothing written over the file";
    }
};

} // namespace

TEST_F(SessionEnd, ASignalEndsTheProgramAsExitDoesWithoutQuestions)
{
    for (const int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        std::error_code ec;
        fs::remove(Module8::SettingsFile(program), ec);
        ports.messageBoxes.shown.clear();
        // A run of its own: once ended, a program refuses every question.
        ScopedContext run;
        startWithAChangedDocument();
        ASSERT_FALSE(HasFatalFailure());
        struct sigaction before {};
        ::sigaction(sig, nullptr, &before);
        {
            platform::SessionEndWatch watch([this] { shell->EndSession(); });
            ASSERT_TRUE(watch.watching());
            // Two signals end it once.
            ASSERT_EQ(::raise(sig), 0);
            ASSERT_EQ(::raise(sig), 0);
            runUntilUnloaded();
        }
        expectEndedAsExitWithoutQuestions();
        // The signal's handling of before is back.
        struct sigaction after {};
        ::sigaction(sig, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before.sa_handler);
        shell.reset();
    }
}

TEST_F(SessionEnd, AModalDialogAndAnyAskedAfterItAreClosedAsCancelledFirst)
{
    startWithAChangedDocument();
    ASSERT_FALSE(HasFatalFailure());
    platform::SessionEndWatch watch([this] { shell->EndSession(); });
    // A dialog of the program's waits for the user; the signal comes.
    QDialog first(shell->main());
    first.setWindowModality(Qt::ApplicationModal);
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    EXPECT_EQ(first.exec(), QDialog::Rejected);
    // The code that asked goes on as after Cancel, and asks again: that
    // question goes the same way, and the program has not ended under it.
    EXPECT_FALSE(shell->unloaded());
    QDialog second(shell->main());
    second.setWindowModality(Qt::ApplicationModal);
    EXPECT_EQ(second.exec(), QDialog::Rejected);
    EXPECT_FALSE(shell->unloaded());
    runUntilUnloaded();
    expectEndedAsExitWithoutQuestions();
}

TEST_F(SessionEnd, AReadWaitedForEndsAsCancelledThenTheProgram)
{
    const testing::HangingDecoders decoders;
    startWithAChangedDocument();
    ASSERT_FALSE(HasFatalFailure());
    platform::SessionEndWatch watch([this] { shell->EndSession(); });
    const std::string hangs = pictures.filePath(QStringLiteral("hangs.png")).toStdString();
    ASSERT_TRUE(QFile::copy(QString::fromStdString(plain), QString::fromStdString(hangs)));

    // Inside the read, once its box shows: the signal.
    bool raised = false;
    QTimer during;
    during.setInterval(1);
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (raised || !platform::waiting()) return;
        ports.timers.tick();
        if (!testing::shownWaitBox()) return;
        raised = true;
        ::raise(SIGTERM);
    });
    during.start();
    open(hangs);
    during.stop();

    ASSERT_TRUE(raised);
    EXPECT_FALSE(platform::waiting());
    EXPECT_EQ(documents(), 1) << "no document from the read";
    runUntilUnloaded();
    expectEndedAsExitWithoutQuestions();
}

} // namespace tq
