// "User Defined Filters..." and "Apply Palette..." in the started program's
// menus: each opens its dialog for the active document, and nothing at all
// without one.
#include "dialogs/fPaletteApply.h"
#include "dialogs/fUserFilter.h"
#include "program/ProgramContext.h"
#include "documentwindow/fImage.h"
#include "mainwindow/MenuTable.h"
#include "mainwindow/fMain.h"
#include "mainwindow/Startup.h"
#include "support/TestPorts.h"

#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tq {
namespace {

// Starts the whole program through mStart, with both of its folders in temporary directories and
// the test ports in place. TearDown clears Changed on every open document before it closes the
// main window, so the close meets no document marked as changed.
struct KernelPaletteMenus : ::testing::Test {
    QTemporaryDir programDir, runtimeDir;
    ScopedContext context;
    platform::TestPorts ports;
    // Declared after the folders, context and ports, so it is destroyed before them; TearDown also
    // resets it explicitly.
    std::unique_ptr<mStart> shell;

    void SetUp() override
    {
        // Both temporary directories must exist before their paths are handed to the program as
        // its folders.
        ASSERT_TRUE(programDir.isValid() && runtimeDir.isValid());
        StartOptions o;
        o.folders = platform::ProgramFolders::inOne(programDir.path().toStdString());
        o.runtimeFolder = runtimeDir.path().toStdString();
        shell = std::make_unique<mStart>(o);
        ASSERT_TRUE(shell->StartApplication());
    }
    void TearDown() override
    {
        if (fMain* w = shell->main()) {
            for (QMdiSubWindow* sub : w->mdiArea()->subWindowList())
                if (auto* doc = qobject_cast<fImage*>(sub->widget())) doc->Changed = false;
            w->close();
        }
        shell.reset();
    }

    void click(const char* item) { MenuClick(*findMenuItem(item, -1), *shell); }

    // True only when a dialog of that type exists as a child of the main window and is visible; a
    // dialog that was created but hidden counts as not shown.
    template <class Dialog>
    bool shown() const
    {
        auto* d = shell->main()->findChild<Dialog*>();
        return d && d->isVisible();
    }
};

} // namespace

TEST_F(KernelPaletteMenus, EachItemOpensItsDialogOnlyWithADocument)
{
    // With no document open, both clicks must not even create the dialogs, not just keep them
    // hidden.
    click("mnuUserFilters");
    click("mnuPalette");
    EXPECT_EQ(shell->main()->findChild<fUserFilter*>(), nullptr);
    EXPECT_EQ(shell->main()->findChild<fPaletteApply*>(), nullptr);

    // A 5 x 4 PNG saved in the program folder and opened gives the program an active document for
    // the second round of clicks.
    QImage picture(5, 4, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    const QString path = programDir.filePath(QStringLiteral("in.png"));
    ASSERT_TRUE(picture.save(path, "PNG"));
    shell->main()->openPictureFile(path.toStdString(), "png");
    ASSERT_NE(shell->main()->currentDocument(), nullptr);

    click("mnuUserFilters");
    EXPECT_TRUE(shown<fUserFilter>());
    // The user filter dialog is cancelled first, so the last check can show that opening the
    // palette dialog did not bring it back.
    shell->main()->findChild<fUserFilter*>()->cmdCancel->click();
    click("mnuPalette");
    EXPECT_TRUE(shown<fPaletteApply>());
    EXPECT_FALSE(shown<fUserFilter>());
}

} // namespace tq
