// Start-up, shutdown, the recent-file menu, the "&Windows" menu, reset and
// help, driven through the real main window on the offscreen platform.
#include "program/SettingsFile.h"
#include "program/Settings.h"
#include "program/ProgramContext.h"
#include "documentwindow/fImage.h"
#include "filters/Kernels.h"
#include "filters/cBitFilter.h"
#include "core/Region.h"
#include "mainwindow/fMain.h"
#include "mainwindow/fSplash.h"
#include "mainwindow/OpenDocument.h"
#include "mainwindow/StartedProgramFixture.h"
#include "mainwindow/Startup.h"
#include "support/TestPorts.h"
#include "toolwindows/ToolWindowRegistry.h"

#include <QAction>
#include <QCloseEvent>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using namespace tq;
namespace fs = std::filesystem;

namespace {

// A document window as far as these tests need one: its path in "Tag" and a
// close prompt that can refuse.
class FakeDocument : public QWidget {
public:
    // Both tags matter: the object name is set to "fImage" and the path goes into a dynamic "Tag"
    // property, so any code that finds documents by that name or reads their path from that
    // property treats this plain widget as a document.
    explicit FakeDocument(const QString& tag, bool refuse = false) : refuse_(refuse)
    {
        setObjectName(QStringLiteral("fImage"));
        setProperty("Tag", tag);
    }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        // Ignoring the event is how the widget refuses, so a main-window close that closes its
        // documents first stops there and returns false, as the cancelled-prompt and reset tests
        // expect.
        if (refuse_) e->ignore();
        else e->accept();
    }

private:
    bool refuse_;
};

// Creates the parent folders first, so a path such as program/Help/default.htm can be made in one
// call; each file gets the single byte "x", enough for existence checks.
void touch(const fs::path& p)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

// Both members refer into the fixture's own ports, so each shell made in a test reports its
// message boxes and browser requests into these same two fakes.
struct StartupFixture : StartedProgramFixture {
    platform::FakeMessageBoxes& messages = ports.messageBoxes;
    platform::FakeBrowser& browser = ports.browser;
};

} // namespace

TEST_F(StartupFixture, FirstStartOpensMaximisedWithEmptyRecentMenu)
{
    // No settings file is written beforehand, so the shell runs on the defaults, which the test
    // shows open maximised with nothing to report.
    auto shell = makeShell();
    ASSERT_TRUE(shell->StartApplication());
    fMain* w = shell->main();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isMaximized());
    EXPECT_TRUE(messages.shown.empty());

    // The recent menu has nine entries, RF[0] to RF[8]; with no files known only the first shows,
    // as a disabled "Empty" caption, and the other eight are hidden.
    QAction* empty = shell->menus().RF[0];
    EXPECT_EQ(empty->text(), "Empty");
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(empty->isEnabled());
    for (int i = 1; i < 9; ++i) EXPECT_FALSE(shell->menus().RF[i]->isVisible()) << i;
    // No settings file is written before the exit.
    EXPECT_FALSE(fs::exists(Module8::SettingsFile(program)));
}

TEST_F(StartupFixture, SecondCopyIsRefusedAndTheFirstRunsOn)
{
    auto first = makeShell();
    ASSERT_TRUE(first->StartApplication());

    // This is the same fake as messages, since both shells share the fixture's ports; the clear
    // below drops anything the first start reported, so exactly one box is left to belong to the
    // refused second copy.
    platform::FakeMessageBoxes& secondMessages = messages;
    messages.shown.clear();
    StartOptions o;
    o.folders = platform::ProgramFolders::inOne(program.string());
    o.runtimeFolder = runtime;
    mStart second(o);
    fSplash splash;
    splash.show();
    // The refused start must also hide the splash it was given, and it builds no main window, so
    // second.main() stays null.
    EXPECT_FALSE(second.StartApplication(&splash));
    ASSERT_EQ(secondMessages.shown.size(), 1u);
    EXPECT_EQ(secondMessages.shown[0], (platform::MessageBoxRequest{"Talvex Quarlend is already running!", platform::MsgButtons::OK,
                                                    platform::MsgIcon::Information, "Talvex Quarlend"}));
    EXPECT_EQ(second.main(), nullptr);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_TRUE(first->main()->isVisible());

    // Once the first copy has ended, a new one may start.
    first->main()->close();
    // A third shell over the same program folder starts once the first one's window has closed.
    auto third = makeShell();
    EXPECT_TRUE(third->StartApplication());
}

TEST_F(StartupFixture, SnapshotsLeftByAnEarlierRunGoOnlyWhenNoOtherCopyRuns)
{
    const fs::path temp = program / "Temp";
    fs::create_directories(temp);
    // This local touch shadows the file's own and makes no folders; Temp is created just above.
    auto touch = [](const fs::path& p) { std::ofstream(p) << "x"; };
    touch(temp / "b000102.dat");
    touch(temp / "notes.txt");

    auto first = makeShell();
    ASSERT_TRUE(first->StartApplication());
    // After the first start the snapshot-named file is gone while notes.txt stays, so the sweep
    // removes only files named like snapshots, not everything in Temp.
    EXPECT_FALSE(fs::exists(temp / "b000102.dat"));
    EXPECT_TRUE(fs::exists(temp / "notes.txt"));

    // A snapshot of the running copy survives the start of a second one.
    touch(temp / "b000100.dat");
    StartOptions o;
    o.folders = platform::ProgramFolders::inOne(program.string());
    o.runtimeFolder = runtime;
    messages.shown.clear();
    mStart second(o);
    // The second copy is refused, and the file created while the first runs is still there, so the
    // sweep only happens for a start that is allowed to run.
    EXPECT_FALSE(second.StartApplication());
    EXPECT_TRUE(fs::exists(temp / "b000100.dat"));
    first->main()->close();
}

TEST_F(StartupFixture, StartUpLeavesTheFilesBehindATempLinkAlone)
{
    // The sweep of an earlier run's snapshots never lists the folder a Temp
    // link points to, nor deletes the files named like snapshots there.
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const fs::path elsewhere = other.path().toStdString();
    for (const char* name : {"b000100.dat", "b000101.dat.tmp", "notes.txt"}) touch(elsewhere / name);
    // Temp is a link to the other temporary folder, which holds two snapshot-like names and a
    // plain file; all three must still exist after start-up.
    fs::create_directory_symlink(elsewhere, program / "Temp");

    auto shell = makeShell();
    ASSERT_TRUE(shell->StartApplication());
    for (const char* name : {"b000100.dat", "b000101.dat.tmp", "notes.txt"})
        EXPECT_TRUE(fs::exists(elsewhere / name)) << name;
    EXPECT_TRUE(fs::is_symlink(program / "Temp"));
    // Nothing is said yet: the notice comes with the first snapshot.
    EXPECT_TRUE(messages.shown.empty());
    shell->main()->close();
}

TEST_F(StartupFixture, NormalExitWritesSettingsAndNextStartUsesThem)
{
    // Sizes are written in twips, the pixel size times kTwipsPerPixel, and the start must convert
    // them back: 600 by 400 pixels in, a window of QSize(600, 400) out.
    writeSettings([](Settings& s) {
        s.MainMaximized = false;
        s.MainWidth = 600 * kTwipsPerPixel;
        s.MainHeight = 400 * kTwipsPerPixel;
    });
    {
        auto shell = makeShell();
        ASSERT_TRUE(shell->StartApplication());
        EXPECT_FALSE(shell->main()->isMaximized());
        EXPECT_EQ(shell->main()->size(), QSize(600, 400));
        // The resize to 700 by 500 is what the exit must store, read back below as 700 and 500
        // times kTwipsPerPixel.
        shell->main()->resize(700, 500);
        // Open documents close with the main window.
        shell->main()->addDocument(new fImage);
        shell->main()->addDocument(new fImage);
        shell->main()->close();
        EXPECT_TRUE(shell->unloaded());
        EXPECT_FALSE(shell->main()->isVisible());
    }
    Settings s;
    ASSERT_EQ(Module8::LoadSettings(s, program), Module8::SettingsLoad::Loaded);
    EXPECT_EQ(static_cast<int32_t>(s.MainWidth), 700 * kTwipsPerPixel);
    EXPECT_EQ(static_cast<int32_t>(s.MainHeight), 500 * kTwipsPerPixel);
    EXPECT_FALSE(s.MainMaximized);

    // Exiting maximised stores it, and the next start opens maximised.
    {
        auto shell = makeShell();
        ASSERT_TRUE(shell->StartApplication());
        // Only the maximised flag is checked here; the second block writes over the file the first
        // block left.
        shell->main()->showMaximized();
        shell->main()->close();
    }
    ASSERT_EQ(Module8::LoadSettings(s, program), Module8::SettingsLoad::Loaded);
    EXPECT_TRUE(s.MainMaximized);
}

TEST_F(StartupFixture, DamagedSettingsFileIsReportedOnceAndTheDefaultsServe)
{
    // Each size gives a file the loader must reject with the reset message; filling it with byte 7
    // and truncating leaves no trace of the earlier round's file.
    for (const std::size_t size : {std::size_t{0}, std::size_t{3338}, std::size_t{3340}}) {
        SCOPED_TRACE(size);
        // Resetting the global settings first keeps the previous round's values from passing the
        // defaults check below.
        programSettings() = Settings{};
        messages.shown.clear();
        std::ofstream(Module8::SettingsFile(program), std::ios::binary | std::ios::trunc)
            << std::string(size, '\x07');
        auto shell = makeShell();
        ASSERT_TRUE(shell->StartApplication());
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, Module8::kSettingsResetMessage);
        EXPECT_EQ(messages.shown[0].buttons, platform::MsgButtons::OK);
        // The brush size is compared with a fresh defaultSettings, and the maximised window also
        // matches the defaults, showing the damaged file supplied nothing.
        EXPECT_EQ(programSettings().BrushSize, defaultSettings(program).BrushSize);
        EXPECT_TRUE(shell->main()->isMaximized());
        shell->main()->close();
        // The exit writes a sound record, so the next start says nothing.
        Settings again;
        EXPECT_EQ(Module8::LoadSettings(again, program), Module8::SettingsLoad::Loaded);
    }
}

TEST_F(StartupFixture, MinimisingKeepsTheSizeSavedBefore)
{
    writeSettings([](Settings& s) {
        s.MainMaximized = false;
        s.MainWidth = 640 * kTwipsPerPixel;
        s.MainHeight = 480 * kTwipsPerPixel;
    });
    auto shell = makeShell();
    ASSERT_TRUE(shell->StartApplication());
    // The window is closed while minimised; the size read back is still the 640 by 480 from
    // before, so a minimised geometry is not stored.
    shell->main()->showMinimized();
    shell->main()->close();
    Settings s;
    ASSERT_EQ(Module8::LoadSettings(s, program), Module8::SettingsLoad::Loaded);
    EXPECT_EQ(static_cast<int32_t>(s.MainWidth), 640 * kTwipsPerPixel);
    EXPECT_FALSE(s.MainMaximized);
}

TEST_F(StartupFixture, ACancelledDocumentPromptKeepsTheProgramAndWritesNothing)
{
    auto shell = makeShell();
    ASSERT_TRUE(shell->StartApplication());
    // The document refuses to close, so close() returns false, the program keeps running and no
    // settings file appears.
    shell->main()->mdiArea()->addSubWindow(new FakeDocument("/tmp/a.png", true))->show();
    EXPECT_FALSE(shell->main()->close());
    EXPECT_TRUE(shell->main()->isVisible());
    EXPECT_FALSE(shell->unloaded());
    EXPECT_FALSE(fs::exists(Module8::SettingsFile(program)));
}

TEST_F(StartupFixture, ResetSettings)
{
    auto shell = makeShell();
    ASSERT_TRUE(shell->StartApplication());
    QAction* reset = shell->menus().item("RESET", -1);
    ASSERT_NE(reset, nullptr);

    // No settings file: no question, nothing happens.
    reset->trigger();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(shell->main()->isVisible());

    // Answer No: everything stays.
    writeSettings([](Settings&) {});
    // defaultAnswer answers every box without a queued reply, here No to the reset question, which
    // leaves the file and the window as they were.
    messages.defaultAnswer = platform::MsgResult::No;
    reset->trigger();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Talvex Quarlend will be closed down to apply the default settings!");
    EXPECT_EQ(messages.shown[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(messages.shown[0].title, "Talvex Quarlend");
    EXPECT_TRUE(fs::exists(Module8::SettingsFile(program)));
    EXPECT_TRUE(shell->main()->isVisible());

    // Yes, but a document refuses to close: still running, file intact.
    messages.defaultAnswer = platform::MsgResult::Yes;
    auto* doc = new FakeDocument("/tmp/b.png", true);
    QMdiSubWindow* sub = shell->main()->mdiArea()->addSubWindow(doc);
    sub->show();
    reset->trigger();
    EXPECT_TRUE(shell->main()->isVisible());
    EXPECT_TRUE(fs::exists(Module8::SettingsFile(program)));
    // ... and a later plain exit writes the settings as usual.
    delete sub;

    // Yes with nothing in the way: the program ends and leaves no file.
    reset->trigger();
    EXPECT_FALSE(shell->main()->isVisible());
    EXPECT_TRUE(shell->unloaded());
    // Unlike a plain exit, a completed reset leaves no settings file behind, so the next start
    // uses the defaults.
    EXPECT_FALSE(fs::exists(Module8::SettingsFile(program)));
}

// The test's folder lies in TMPDIR, of any length: each caption is its path
// shortened to the menu's width, and the deep path is made just too wide for
// the menu, so that it still fits the bytes the settings keep of a path.
TEST_F(StartupFixture, RecentMenuShowsExistingFilesShortened)
{
    const fs::path one = program / "one.png";
    fs::path deep = program;
    while (characterTextWidth((deep / "two.jpg").string()) <= 400) deep /= "deeper";
    const fs::path longer = deep / "two.jpg";
    // The deep path must still fit the kRecentFileLength bytes a recent entry keeps, otherwise the
    // test cannot be run in this TMPDIR and is skipped.
    if (longer.string().size() > kRecentFileLength) GTEST_SKIP() << "TMPDIR is too long for a recent file's path";
    touch(one);
    touch(longer);
    touch(program / "R&D.png");
    writeSettings([&](Settings& s) {
        s.RecentFiles[3].assign((program / "R&D.png").string());
        // Slot 0 names a file that was never created; the menu shows "Empty" there, disabled,
        // while slots 1 to 3 show their existing files.
        s.RecentFiles[0].assign((program / "gone.png").string());   // deleted on disk
        s.RecentFiles[1].assign(one.string());
        s.RecentFiles[2].assign(longer.string());
    });
    auto shell = makeShell();
    ASSERT_TRUE(shell->StartApplication());
    const auto& RF = shell->menus().RF;
    // "&" in a path is shown, not taken for a mnemonic.
    const auto caption = [](const fs::path& p) {
        // The expected caption is built the same way as the menu's, CompactPath to width 400 with
        // every "&" doubled, so "R&D.png" appears as "R&&D.png".
        return QString::fromStdString(Module8::CompactPath(characterTextWidth, p.string(), 400)).replace("&", "&&");
    };
    EXPECT_EQ(RF[0]->text(), "Empty");
    EXPECT_FALSE(RF[0]->isEnabled());
    EXPECT_TRUE(RF[1]->isVisible());
    EXPECT_TRUE(RF[1]->isEnabled());
    EXPECT_EQ(RF[1]->text(), caption(one));
    EXPECT_TRUE(RF[2]->isVisible());
    const QString shown = RF[2]->text();
    EXPECT_EQ(shown, caption(longer));
    EXPECT_TRUE(shown.contains("...")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("/two.jpg"));
    EXPECT_LE(characterTextWidth(shown.toStdString()), 400);
    EXPECT_EQ(RF[3]->text(), caption(program / "R&D.png"));
    EXPECT_TRUE(RF[3]->text().endsWith("/R&&D.png"));
    for (int i = 4; i < 9; ++i) EXPECT_FALSE(RF[i]->isVisible());
}

TEST_F(StartupFixture, RecentItemOpensItsPathAndOpenDocumentsAreCaseExact)
{
    const fs::path photo = program / "Photo.JPG";
    if (photo.string().size() > kRecentFileLength) GTEST_SKIP() << "TMPDIR is too long for a recent file's path";
    // The upper-case name matters: the lookups below check that IsImageOpen compares paths with
    // case.
    ASSERT_TRUE(QImage(4, 3, QImage::Format_RGB32).save(QString::fromStdString(photo.string()), "JPG"));
    writeSettings([&](Settings& s) { s.RecentFiles[1].assign(photo.string()); });
    auto shell = makeShell();
    ASSERT_TRUE(shell->StartApplication());
    // Clicking entry 1 opens the file it names, giving exactly one document window.
    shell->RF_Click(1);
    ASSERT_EQ(shell->main()->mdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(shell->IsImageOpen(photo.string()));

    auto* doc = new fImage;
    doc->Tag = "/pics/Photo.JPG";
    shell->main()->addDocument(doc);
    EXPECT_TRUE(shell->IsImageOpen("/pics/Photo.JPG"));
    // A path that differs only in the extension's case, or lacks the extension, does not count as
    // open.
    EXPECT_FALSE(shell->IsImageOpen("/pics/Photo.jpg"));
    EXPECT_FALSE(shell->IsImageOpen("/pics/Photo"));
}

// The recent-file menu of the shell that runs the main window is rebuilt
// when a file opens in that window.
TEST_F(StartupFixture, AFileOpenedInItsMainWindowComesFirstInTheRecentMenu)
{
    const fs::path picture = program / "opened.png";
    if (picture.string().size() > kRecentFileLength) GTEST_SKIP() << "TMPDIR is too long for a recent file's path";
    ASSERT_TRUE(QImage(4, 3, QImage::Format_RGB32).save(QString::fromStdString(picture.string())));
    auto shell = makeShell();
    ASSERT_TRUE(shell->StartApplication());
    // The main window's shell() must be this shell, since it is that shell's recent menu that the
    // opened file must update.
    ASSERT_EQ(shell->main()->shell(), shell.get());
    const QAction* first = shell->menus().RF[0];
    EXPECT_EQ(first->text(), "Empty");
    // OpenDocumentFile is called directly rather than through a menu, and the first recent entry
    // still becomes the opened picture, enabled.
    ASSERT_NE(OpenDocumentFile(*shell->main(), picture.string(), "png"), nullptr);
    EXPECT_TRUE(first->isEnabled());
    EXPECT_EQ(first->text(),
              QString::fromStdString(Module8::CompactPath(characterTextWidth, picture.string(), 400)).replace("&", "&&"));
}

TEST_F(StartupFixture, HelpOpensThePageOrSaysItIsMissing)
{
    auto shell = makeShell();
    ASSERT_TRUE(shell->StartApplication());
    QAction* help = shell->menus().item("ABOUT", 0);
    // Without program/Help/default.htm, help opens no page and shows one missing-files box
    // instead.
    help->trigger();
    EXPECT_TRUE(browser.opened.empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], (platform::MessageBoxRequest{"Help Files are Missing! Please Re-install Talvex Quarlend Again",
                                              platform::MsgButtons::OK, platform::MsgIcon::Information, "Help Files Missing!"}));

    touch(program / "Help" / "default.htm");
    help->trigger();
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_EQ(browser.opened[0], (program / "Help" / "default.htm").string());

    // Item 3 of the ABOUT menu opens a page under kPublisherSite rather than a local file.
    shell->menus().item("ABOUT", 3)->trigger();
    EXPECT_EQ(browser.opened.back(), std::string(kPublisherSite) + "/quarlend/support/default.htm");
}

TEST_F(StartupFixture, ArrangeKeysTileTheDocumentsAndDoNothingWithoutThem)
{
    auto shell = makeShell();
    ASSERT_TRUE(shell->StartApplication());
    // With no documents, the tiling command runs without any window to arrange and must not fail.
    shell->menus().item("VIEWS", 0)->trigger();   // no documents: nothing to do, nothing breaks

    QMdiArea* mdi = shell->main()->mdiArea();
    QMdiSubWindow* a = shell->main()->addDocument(new fImage);
    QMdiSubWindow* b = shell->main()->addDocument(new fImage);
    const QRect area = mdi->viewport()->rect();

    shell->menus().item("VIEWS", 0)->trigger();   // one above the other
    EXPECT_EQ(a->width(), area.width());
    EXPECT_EQ(b->width(), area.width());
    EXPECT_NE(a->y(), b->y());
    // Tiled one above the other, the two windows share the viewport's height exactly and each
    // takes its full width.
    EXPECT_EQ(a->height() + b->height(), area.height());

    shell->menus().item("VIEWS", 1)->trigger();   // side by side
    EXPECT_EQ(a->height(), area.height());
    // Side by side, the widths add up to the viewport's width and each window takes its full
    // height.
    EXPECT_NE(a->x(), b->x());
    EXPECT_EQ(a->width() + b->width(), area.width());
}

// ---- Tool windows through the registry ---------------------------------

TEST_F(StartupFixture, ToolWindowsComeBackAsTheyWereLeft)
{
    // Each registered tool window is a plain 111 by 77 widget, and a roll-up request only records
    // the window's name in registered.rolled.
    PlainToolWindows registered(111, 77);
    writeSettings([](Settings& s) {
        s.TexturesBoxVisible = false;
        s.HistoryBoxCollapsed = true;
        s.PanoramicBoxLeft = 150;
        s.PanoramicBoxTop = 300;
        s.PanoramicBoxWidth = 3000;
        s.PanoramicBoxHeight = 1500;
    });
    auto shell = makeShell();
    ASSERT_TRUE(shell->StartApplication());
    // Slots in showing order: Color, Textures, History, Panoramic, Browser.
    EXPECT_TRUE(shell->toolWindow(0)->isVisible());
    EXPECT_FALSE(shell->toolWindow(1)->isVisible());   // loaded, hidden
    EXPECT_FALSE(shell->menus().item("VIEWS", 5)->isChecked());
    EXPECT_TRUE(shell->menus().item("VIEWS", 4)->isChecked());
    // The History slot is registered under the name "fPaste", so its collapsed flag shows up as
    // that single roll-up request.
    EXPECT_EQ(registered.rolled, std::vector<std::string>{"fPaste"});
    // The twip values 150, 300, 3000 and 1500 come back as the pixel place (10, 20) and size (200,
    // 100).
    EXPECT_EQ(shell->toolWindow(3)->pos(), QPoint(10, 20));
    EXPECT_EQ(shell->toolWindow(3)->size(), QSize(200, 100));
    // Only the Panoramic window's size was written, so the Color window keeps the 111 by 77 it was
    // built with.
    EXPECT_EQ(shell->toolWindow(0)->size(), QSize(111, 77));   // keeps its own size
}

TEST_F(StartupFixture, WindowsMenuTogglesAToolWindowAndItsFlag)
{
    PlainToolWindows registered(111, 77);
    writeSettings([](Settings& s) {
        s.HistoryBoxLeft = 300;
        s.HistoryBoxTop = 450;
        s.HistoryBoxWidth = 1500;
        s.HistoryBoxHeight = 3000;
    });
    auto shell = makeShell();
    ASSERT_TRUE(shell->StartApplication());
    QAction* history = shell->menus().item("VIEWS", 6);
    QWidget* w = shell->toolWindow(2);
    ASSERT_TRUE(history->isChecked());

    history->trigger();   // through the real menu item: hide
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(history->isChecked());
    EXPECT_FALSE(programSettings().HistoryBoxVisible);

    w->move(0, 0);
    history->trigger();   // show again at the saved place and size
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(history->isChecked());
    EXPECT_TRUE(programSettings().HistoryBoxVisible);
    // Showing again puts the window back at the place and size from the settings, (20, 30) and 100
    // by 200, undoing the move to (0, 0) made while it was hidden.
    EXPECT_EQ(w->pos(), QPoint(20, 30));
    EXPECT_EQ(w->size(), QSize(100, 200));

    // The window's own close button agrees with the menu, and one click on
    // the item brings it back.
    toolWindowClosedByUser("fPaste");
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(history->isChecked());
    EXPECT_FALSE(programSettings().HistoryBoxVisible);
    history->trigger();
    EXPECT_TRUE(w->isVisible());

    // The flags reach the settings file at the exit.
    history->trigger();
    shell->main()->close();
    Settings s;
    ASSERT_EQ(Module8::LoadSettings(s, program), Module8::SettingsLoad::Loaded);
    EXPECT_FALSE(s.HistoryBoxVisible);
    EXPECT_TRUE(s.ColorBoxVisible);
}

TEST_F(StartupFixture, UnbuiltToolWindowsKeepTheirSettingsAsRead)
{
    writeSettings([](Settings& s) {
        s.BrowserBoxVisible = false;
        s.ColorBoxCollapsed = true;
        s.PanoramicBoxLeft = 1234;
    });
    auto shell = makeShell();
    ASSERT_TRUE(shell->StartApplication());
    // No tool windows are registered here, so the Browser item is disabled; calling VIEWS_Click
    // directly must still leave the read flags unchanged.
    EXPECT_FALSE(shell->menus().item("VIEWS", 4)->isEnabled());
    shell->VIEWS_Click(4);
    shell->main()->close();
    Settings s;
    ASSERT_EQ(Module8::LoadSettings(s, program), Module8::SettingsLoad::Loaded);
    EXPECT_FALSE(s.BrowserBoxVisible);
    EXPECT_TRUE(s.ColorBoxVisible);
    EXPECT_TRUE(s.ColorBoxCollapsed);
    EXPECT_EQ(static_cast<int32_t>(s.PanoramicBoxLeft), 1234);
}

TEST(Splash, TimerRunsTheStartOnceAndAClickClosesIt)
{
    platform::TestPorts ports;
    fSplash splash;
    int started = 0;
    splash.onStart = [&] { ++started; };
    splash.Form_Load();
    // Form_Load starts one timer of 500 ms; the first tick runs the start and stops it, so a
    // second tick starts nothing.
    EXPECT_EQ(ports.timers.running(), std::vector<int>{500});
    ports.timers.tick();
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(ports.timers.running().empty());
    ports.timers.tick();
    EXPECT_EQ(started, 1) << "the start runs once";

    fSplash other;
    int otherStarted = 0;
    other.onStart = [&] { ++otherStarted; };
    other.Form_Load();
    // Clicking before the timer fires closes the splash and leaves its start unrun even when the
    // timer later ticks.
    other.Form_Click();   // closed before its timer: nothing starts
    EXPECT_FALSE(other.isVisible());
    ports.timers.tick();
    EXPECT_EQ(otherStarted, 0);
}

TEST_F(StartupFixture, BumpMappingConvolvesTheActiveDocument)
{
    auto shell = makeShell();
    ASSERT_TRUE(shell->StartApplication());
    fMain* w = shell->main();
    auto* doc = new fImage;
    doc->CreateBlank(4, 3);
    BitsBuffer pixels = doc->Bits();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c) pixels.at(c, x, y) = static_cast<uint8_t>((x * x * 37 + y * 53 + c * 11) % 256);
    doc->setBits(pixels);
    // Nothing selected: the whole picture.
    doc->BitsRegion.Init(0, 0, 4, 3);
    w->addDocument(doc);
    const Region whole = Region::rect(0, 0, 4, 3);

    // What the embossing kernel gives on its own.
    cBitFilter reference;
    reference.setBits(pixels);
    reference.setBitsRegion(&whole);
    KernelRecord k;
    ASSERT_TRUE(mBitmap::GetPresetKernel(k, 7));
    // The expected pixels come straight from a separate cBitFilter over the same region, so the
    // menu command must match that convolution exactly.
    const FilterResult want = reference.MaskFilter(k.Mask, k.Weight, 0, 0, 0, true);
    ASSERT_TRUE(want.has_value());
    bool differs = false;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) differs |= want->at(0, x, y) != pixels.at(0, x, y);
    ASSERT_TRUE(differs);   // the fixture is one the kernel changes

    LastActionName() = "before";
    shell->menus().item("FILTERS", 24)->trigger();
    EXPECT_EQ(LastActionName(), "Bump Mapping...");
    const BitsBuffer got = doc->Bits();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(got.at(c, x, y), want->at(c, x, y)) << x << "," << y << "," << c;
    EXPECT_TRUE(doc->Changed);

    // Whatever the shared engine held before, the document's own pixels are
    // convolved: it never takes the engine's size.
    BitsBuffer large(9, 9);
    large.fill(200);
    // Filling the shared filter with a 9 by 9 buffer checks that the command loads the document's
    // own pixels; the document stays 4 by 3.
    w->cFilter.setBits(large);
    shell->menus().item("FILTERS", 24)->trigger();
    EXPECT_EQ(doc->Bits().width(), 4);
    EXPECT_EQ(doc->Bits().height(), 3);
    EXPECT_EQ(doc->PictureWidth(), 4);

    // No document: nothing, not even the label.
    doc->Changed = false;
    w->mdiArea()->closeAllSubWindows();
    LastActionName() = "kept";
    shell->menus().item("FILTERS", 24)->trigger();
    EXPECT_EQ(LastActionName(), "kept");
}
