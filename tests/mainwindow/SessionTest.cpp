// A short session as a person would run it, with QTest events: the splash
// starts the program, the keyboard and the menus reach the commands, and
// closing the main window ends the run with the settings written.
#include "RecordingSink.h"
#include "program/ProgramContext.h"
#include "program/SettingsFile.h"
#include "program/Settings.h"
#include "documentwindow/fImage.h"
#include "mainwindow/fMain.h"
#include "mainwindow/fSplash.h"
#include "mainwindow/Startup.h"
#include "support/MainWindowSeams.h"
#include "support/TestPorts.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tq;
namespace fs = std::filesystem;

namespace {

} // namespace

TEST(Session, SplashStartsTheProgramAndKeysReachTheCommands)
{
    QTemporaryDir programDir, runtimeDir;
    ScopedContext context;
    platform::TestPorts ports;
    platform::FakeFileDialogs& dialog = ports.pictureDialogs;
    StartOptions o;
    o.folders = platform::ProgramFolders::inOne(programDir.path().toStdString());
    o.runtimeFolder = runtimeDir.path().toStdString();
    mStart shell(o);

    fSplash splash;
    splash.onStart = [&] { shell.StartApplication(&splash); };
    splash.Form_Load();
    // The splash's own timer starts the program.
    EXPECT_EQ(shell.main(), nullptr);
    ports.timers.tick();
    ASSERT_TRUE(shell.main() != nullptr && shell.main()->isVisible());
    EXPECT_FALSE(splash.isVisible());
    fMain* w = shell.main();
    std::vector<std::string> keys;
    tq::testing::traceCommands(*w, [&](const std::string& key, const char*) { keys.push_back(key); });
    auto* doc = new fImage;
    doc->CreateBlank(6, 5);
    w->addDocument(doc);
    doc->document().SaveUndoBits("Original");
    w->activateWindow();
    QApplication::setActiveWindow(w);

    // Keyboard: Ctrl+O shows the open dialog, Ctrl+Z undoes, Ctrl+U paints.
    QTest::keyClick(w, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(dialog.openRequests.size(), 1u);
    LastActionName() = "before";
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(LastActionName(), "before");   // undo is no step of its own
    QTest::keyClick(w, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(keys, (std::vector<std::string>{"OPEN", "UNDO", "PAINTING"}));
    EXPECT_EQ(LastActionName(), "Painting");
    EXPECT_EQ(doc->Undopos(), 2);

    // Mouse: a double-click on the empty area opens the dialog as well.
    QTest::mouseDClick(w->mdiArea()->viewport(), Qt::LeftButton);
    EXPECT_EQ(dialog.openRequests.size(), 2u);
    EXPECT_EQ(keys.back(), "OPEN");

    // The menus: Filters 1 > Blur > Simple.
    QMenu* blur = nullptr;
    for (QAction* a : w->menuBar()->actions())
        if (a->text() == "Filters &1")
            for (QAction* b : a->menu()->actions())
                if (b->menu() && b->text() == "Blur") blur = b->menu();
    ASSERT_NE(blur, nullptr);
    for (QAction* a : blur->actions())
        if (a->text() == "Simple") a->trigger();
    // The effect goes to the effects, not to a dispatcher, and is a step.
    EXPECT_EQ(keys.size(), 4u) << keys.back();
    EXPECT_EQ(LastActionName(), "Simple");
    EXPECT_EQ(doc->Undopos(), 3);

    // Exit writes the settings file (the document, changed, asks first).
    ports.messageBoxes.answers.push_back(platform::MsgResult::No);
    shell.menus().item("mnuExit", -1)->trigger();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(fs::exists(Module8::SettingsFile(o.folders.settings)));
}
