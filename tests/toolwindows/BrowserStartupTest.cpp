// The thumbnail browser in a started program: loaded by the start-up,
// placed and rolled up as it was left, toggled by its "&Windows" item, and
// opening a thumbnail as a document of the main window.
#include "program/SettingsFile.h"
#include "picturefiles/PictureFixtures.h"
#include "program/ProgramContext.h"
#include "documentwindow/fImage.h"
#include "picturefiles/formats/SavePicture.h"
#include "toolwindows/BrowserFileList.h"
#include "toolwindows/fToolBrowser.h"
#include "mainwindow/fMain.h"
#include "mainwindow/StartedProgramFixture.h"
#include "mainwindow/Startup.h"
#include "support/TestPorts.h"
#include "toolwindows/ToolWindows.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tq;
namespace fs = std::filesystem;

namespace {

// The browser's index among the tool windows and its item's index in the VIEWS menu.
constexpr int kBrowserSlot = 4;
constexpr int kBrowserItem = 8;

// Keeps a BuiltToolWindows alive beside the started program for each test.
struct BrowserStartupTest : StartedProgramFixture {
    BuiltToolWindows registered;
};

} // namespace

TEST_F(BrowserStartupTest, ComesBackRolledUpWhereItWasLeft)
{
    auto shell = startWith([](Settings& s) {
        // Settings are in twips, 15 per pixel: 300 * 15 is 300 pixels.
        s.BrowserBoxLeft = 300 * 15;
        s.BrowserBoxTop = 200 * 15;
        s.BrowserBoxWidth = 500 * 15;
        s.BrowserBoxHeight = 300 * 15;
        s.BrowserBoxCollapsed = true;
    });
    auto* b = qobject_cast<fToolBrowser*>(shell->toolWindow(kBrowserSlot));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->parentWidget(), shell->main());
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->pos(), QPoint(300, 200));
    // While rolled up the window is a 24-pixel strip that keeps its width of 500 and carries the
    // tag "1".
    EXPECT_EQ(b->pMmTag(), "1");
    EXPECT_EQ(b->size(), QSize(500, 24));
    EXPECT_TRUE(shell->menus().item("VIEWS", kBrowserItem)->isChecked());
    // Unrolling brings back the stored height of 300.
    b->pMm_Click();
    EXPECT_EQ(b->size(), QSize(500, 300));

    // Its close button unchecks the item; the item shows it again in place.
    b->pExit_Click();
    EXPECT_FALSE(shell->menus().item("VIEWS", kBrowserItem)->isChecked());
    EXPECT_FALSE(programSettings().BrowserBoxVisible);
    // The window is moved away first, so that showing it again must restore the stored place.
    b->move(0, 0);
    shell->VIEWS_Click(kBrowserItem);
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->pos(), QPoint(300, 200));
    shell->main()->close();
}

TEST_F(BrowserStartupTest, ADoubleClickedThumbnailBecomesADocument)
{
    const std::string folder = (program / "Images").string();
    fs::create_directories(folder);
    ASSERT_TRUE(mBitmap::SaveImageFile(folder + "/photo.JPG", "jpg", tq::testing::makePicture(40, 30)));
    // Only the height is set; the width stays at its default of 467.
    auto shell = startWith([](Settings& s) { s.BrowserBoxHeight = 400 * 15; });
    auto* b = qobject_cast<fToolBrowser*>(shell->toolWindow(kBrowserSlot));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->size(), QSize(467, 400));
    ASSERT_EQ(b->lv->ListCount(), 1) << "the default folder, the program's Images";

    // Button 8 is the thumbnail view. Running the timers builds it: cell 0 plus one cell for the
    // photo.
    b->tb_ButtonClick(8);
    ports.timers.runAll();
    ASSERT_EQ(b->optThumb.size(), 2u);
    EXPECT_EQ(b->optResolution[1]->text(), "40x30x24b");
    // A double-click on the photo's cell opens it as the main window's only MDI document and puts
    // it first among the recent files.
    QTest::mouseDClick(b->optThumb[1], Qt::LeftButton);
    const auto windows = shell->main()->mdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 1);
    auto* doc = qobject_cast<fImage*>(windows[0]->widget());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Tag, folder + "/photo.JPG");
    EXPECT_EQ(doc->PictureWidth(), 40);
    EXPECT_EQ(programSettings().RecentFiles[0].text(), folder + "/photo.JPG");
    // Marked unchanged so the close below can go ahead.
    doc->Changed = false;
    shell->main()->close();
    // The exit writes the view and the folder with everything else.
    Settings s;
    ASSERT_EQ(Module8::LoadSettings(s, program), Module8::SettingsLoad::Loaded);
    EXPECT_EQ(s.BrowserView, 8);
    EXPECT_EQ(s.BrowserFolder.text(), folder);
}
