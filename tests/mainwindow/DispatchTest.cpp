/*
 * Checks the main window's command dispatch against key lists written out here rather than taken
 * from the program's table. MenuExec and MenuStatic each split their keys into a first and a
 * second block, and each key must match exactly as written. The fixture traces every command that
 * runs, recording its key in ran and its handler name in handlers, so a test clears those, sends a
 * key and compares. The tests also cover commands registered by name, failing commands that are
 * caught and reported on standard error, and ActiveImage following the active sub-window and
 * emptying when its window closes.
 */
#include "program/ProgramContext.h"
#include "program/Settings.h"
#include "documentwindow/fImage.h"
#include "documentwindow/PictureRoutines.h"
#include "mainwindow/fMain.h"

#include "support/MainWindowSeams.h"
#include "support/TestPorts.h"

#include "StandardError.h"
#include "TempFolder.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <set>

#include <gtest/gtest.h>

namespace tq {
namespace {

using Keys = std::vector<std::string>;

// The keys as the commands are documented, kept apart from the program's own
// table so a misspelt or missing key there shows up here.
const Keys kStaticFirst = {"NEW", "OPEN", "OPTIONS", "SELECTSOURCE", "ACQUIRETWAIN", "CAPTUREDESKTOP",
                           "CAPTUREFOREGROUND", "CAPTUREBACKGROUND", "CUSTOMCAPTURE"};
// CLOSE comes first, and it really closes the document. The static loop below therefore opens a
// new document before each later key whenever the area is empty.
const Keys kStaticSecond = {"CLOSE", "SAVE", "SAVEAS", "IMAGESAVEOPTIONS", "PRINTERSETUP", "WTILE",
                            "WCENTER", "WSTRETCH", "TILEHORIZONTALLY", "TILEVERTICALLY", "CASCADE", "RESET"};
const Keys kExecFirst = {"UNDO", "REDO", "CREATENEWCOPY", "COPYIMAGETOCLIPBOARD", "CREATEFROMCLIPBOARD",
                         "IMAGESIZE", "CANVASSIZE", "IMAGEORIENTATION", "IMAGEROTATE"};
// These are 153 keys, so 153 + 9 = 162 with kExecFirst. They include the numeric and "2x"/"x2"
// keys and all 111 filter keys: 69 direct filters and 42 dialogs.
const Keys kExecSecond = {
    "PRINT", "SELECTALL", "SELECTNONE", "INVERTSELECTION", "LOADSELECTION", "SAVESELECTION", "IMAGEPROPERTIES",
    "CUT", "COPY", "PASTE", "CROP", "NEWIMAGEFROMCROP", "200", "300", "400", "500", "600", "700", "100", "50",
    "33", "25", "20", "15", "10", "ORIGINAL", "2x", "3x", "4x", "5x", "x2", "x3", "x4", "x5", "N90", "N180",
    "N270", "N45", "A90", "A180", "A270", "A45", "FLIPH", "FLIPV", "INVERT", "GRAYSCALE", "RELIEF", "ERODE",
    "DILATE", "LIGHTSHARPEN", "HEAVYSHARPEN", "CUSTOMSHARPEN", "PAINTING", "EDGEENHANCE", "ENHANCEWHITE",
    "ENHANCEBLACK", "LUMPLUS", "LUMMINUS", "LIGHTCUSTOM", "LIGHTEMBOSS", "HEAVYEMBOSS", "CUSTOMEMBOSS",
    "LIGHTCONTOUR", "HEAVYCONTOUR", "CUSTOMCONTOUR", "LIGHTDIFFUSE", "HEAVYDIFFUSE", "CUSTOMDIFFUSE",
    "LIGHTENGRAVE", "HEAVYENGRAVE", "CUSTOMENGRAVE", "LIGHTSOFTEN", "HEAVYSOFTEN", "CUSTOMSOFTEN", "LIGHTBLUR",
    "HEAVYBLUR", "CUSTOMBLUR", "LIGHTNOISE", "HEAVYNOISE", "CUSTOMNOISE", "LIGHTSATURATION", "HEAVYSATURATION",
    "CUSTOMSATURATION", "WWAVES", "AADDSCANLINES", "BBRIGHTNESS", "FISHEYE", "LENS", "WAVES", "BEND", "FOLD",
    "ROTATE", "STRETCH", "TILE", "TWIRL", "ADDGRID", "LENSFLARE", "ADDNOISE", "ADDSCANLINES",
    "CURTAINHORIZONTAL", "CURTAINVERTICAL", "CURTAINCLASSY", "CURTAINWHITY", "CUSTOMCURTAIN", "HAFTONE",
    "PIXELIZE", "CONTRAST", "BRIGHTNESS", "GAMMA", "THERMIQUE", "XBLACK", "PHOTOCOP", "SLANTING", "HORIZONTAL",
    "VERTICAL", "SQUARY", "CUSTOMGLASS", "SOFTRED", "HARDRED", "SOFTBLUE", "HARDBLUE", "SOFTGREEN", "HARDGREEN",
    "SOFTYELLOW", "HARDYELLOW", "PURPLE", "ORANGE", "CYAN", "MAGENTA", "RETRO", "WETPAPER", "SPOTTED",
    "RGB2BRG", "RGB2GBR", "RGB2RBG", "RGB2BGR", "RGB2GRB", "SEPIATONE", "OLDPHOTO", "SKETCH", "COLORIZE",
    "REPLACE", "REPLACEHUESAT", "REPLACELUMINOUS", "SHIFT", "GREYROTATION", "EQUALIZE", "REDUCTION",
    "HUEROTATION", "HUESTRETCH", "ISOLATE", "RGBBANKS", "RGBLEVELS"};
// The 69 keys that must reach cmdDirectFilter, in the dispatcher's order. The direct filter test
// compares its table against this order.
const Keys kDirectFilters = {
    "FLIPH", "FLIPV", "INVERT", "GRAYSCALE", "RELIEF", "ERODE", "DILATE", "LIGHTSHARPEN", "HEAVYSHARPEN",
    "PAINTING", "EDGEENHANCE", "ENHANCEWHITE", "ENHANCEBLACK", "LUMPLUS", "LUMMINUS", "LIGHTEMBOSS",
    "HEAVYEMBOSS", "LIGHTCONTOUR", "HEAVYCONTOUR", "LIGHTDIFFUSE", "HEAVYDIFFUSE", "LIGHTENGRAVE",
    "HEAVYENGRAVE", "LIGHTSOFTEN", "HEAVYSOFTEN", "LIGHTBLUR", "HEAVYBLUR", "LIGHTNOISE", "HEAVYNOISE",
    "LIGHTSATURATION", "HEAVYSATURATION", "WWAVES", "AADDSCANLINES", "BBRIGHTNESS", "FISHEYE",
    "CURTAINHORIZONTAL", "CURTAINVERTICAL", "CURTAINCLASSY", "CURTAINWHITY", "THERMIQUE", "XBLACK", "PHOTOCOP",
    "SLANTING", "HORIZONTAL", "VERTICAL", "SQUARY", "SOFTRED", "HARDRED", "SOFTBLUE", "HARDBLUE", "SOFTGREEN",
    "HARDGREEN", "SOFTYELLOW", "HARDYELLOW", "PURPLE", "ORANGE", "CYAN", "MAGENTA", "RETRO", "WETPAPER",
    "SPOTTED", "RGB2BRG", "RGB2GBR", "RGB2RBG", "RGB2BGR", "RGB2GRB", "SEPIATONE", "OLDPHOTO", "EQUALIZE"};
// The 42 keys that must reach cmdFilterDialog. No key here is also in kDirectFilters.
const Keys kFilterDialogs = {
    "CUSTOMSHARPEN", "LIGHTCUSTOM", "CUSTOMEMBOSS", "CUSTOMCONTOUR", "CUSTOMDIFFUSE", "CUSTOMENGRAVE",
    "CUSTOMSOFTEN", "CUSTOMBLUR", "CUSTOMNOISE", "CUSTOMSATURATION", "LENS", "WAVES", "BEND", "FOLD", "ROTATE",
    "STRETCH", "TILE", "TWIRL", "ADDGRID", "LENSFLARE", "ADDNOISE", "ADDSCANLINES", "CUSTOMCURTAIN", "HAFTONE",
    "PIXELIZE", "CONTRAST", "BRIGHTNESS", "GAMMA", "CUSTOMGLASS", "SKETCH", "COLORIZE", "REPLACE",
    "REPLACEHUESAT", "REPLACELUMINOUS", "SHIFT", "GREYROTATION", "REDUCTION", "HUEROTATION", "HUESTRETCH",
    "ISOLATE", "RGBBANKS", "RGBLEVELS"};

Keys keysOf(std::span<const CommandEntry> block)
{
    Keys k;
    // The keys are copied in table order, so comparing with a list checks the order as well as
    // membership.
    for (const CommandEntry& e : block) k.push_back(e.key);
    return k;
}

std::string lower(std::string s)
{
    // The character is cast through unsigned char because std::tolower is undefined for negative
    // char values.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string capitalised(std::string s)
{
    s = lower(s);
    // Only the first character is raised again, so "PRINT" becomes "Print".
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

// A main window that records every command it runs.
class DispatchFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<fMain>();
        // From here on, each command the window runs appends its key to ran and its handler name
        // to handlers, so the two vectors stay aligned entry by entry.
        testing::traceCommands(*main, [this](const std::string& key, const char* handler) {
            ran.push_back(key);
            handlers.push_back(handler);
        });
        main->show();
    }
    void TearDown() override { main.reset(); }
    fImage* openDocument()
    {
        auto* doc = new fImage;
        // A 3 x 2 blank picture. Its content does not matter; the tests only need a document
        // window to exist.
        doc->CreateBlank(3, 2);
        main->addDocument(doc);
        return doc;
    }
    // Runs a key and tells whether a command ran for it.
    bool execRuns(const std::string& key)
    {
        ran.clear();
        main->MenuExec(key);
        // This is true only when exactly one command ran and its key equals the one sent. A
        // variant that reached another key, or more than one command, gives false.
        return ran == Keys{key};
    }
    bool staticRuns(const std::string& key)
    {
        ran.clear();
        main->MenuStatic(key);
        return ran == Keys{key};
    }

    // A fresh context: whatever an earlier test left, closing a document
    // never stops at a save prompt. The file commands ask through dialogs,
    // answered here and never shown.
    ScopedContext context;
    platform::TestPorts ports;
    std::unique_ptr<fMain> main;
    Keys ran;
    std::vector<std::string> handlers;
};

} // namespace

TEST(CommandTable, HoldsEveryKeyInComparisonOrder)
{
    const auto& t = fMain::commandTable();
    EXPECT_EQ(keysOf(t.staticFirst), kStaticFirst);
    EXPECT_EQ(keysOf(t.staticSecond), kStaticSecond);
    EXPECT_EQ(keysOf(t.execFirst), kExecFirst);
    EXPECT_EQ(keysOf(t.execSecond), kExecSecond);
    // 9 + 153 exec keys and 9 + 12 static keys.
    EXPECT_EQ(t.execFirst.size() + t.execSecond.size(), 162u);
    EXPECT_EQ(t.staticFirst.size() + t.staticSecond.size(), 21u);

    // No key stands twice in a dispatcher.
    std::set<std::string> exec, stat;
    for (const auto& k : kExecFirst) exec.insert(k);
    for (const auto& k : kExecSecond) exec.insert(k);
    for (const auto& k : kStaticFirst) stat.insert(k);
    for (const auto& k : kStaticSecond) stat.insert(k);
    // The set sizes equal the list lengths, so no list and no pair of blocks holds a key twice.
    EXPECT_EQ(exec.size(), 162u);
    EXPECT_EQ(stat.size(), 21u);
    EXPECT_EQ(kDirectFilters.size(), 69u);
    EXPECT_EQ(kFilterDialogs.size(), 42u);
}

TEST_F(DispatchFixture, EveryKeyRunsWithADocumentAndOnlyAsWritten)
{
    openDocument();
    for (const Keys* block : {&kExecFirst, &kExecSecond}) {
        for (const std::string& key : *block) {
            EXPECT_TRUE(execRuns(key)) << key;
            for (const std::string& v : {lower(key), capitalised(key), key + " ", " " + key}) {
                // Keys with no letters to change, such as "200" or "2x", give variants equal to
                // the key, and those are skipped. "x2" still yields "X2".
                if (v == key) continue;
                EXPECT_FALSE(execRuns(v)) << "variant '" << v << "'";
            }
            // Every exec key must also be refused by MenuStatic.
            EXPECT_FALSE(staticRuns(key)) << key << " is not a MenuStatic key";
        }
    }
    for (const Keys* block : {&kStaticFirst, &kStaticSecond}) {
        for (const std::string& key : *block) {
            // "CLOSE" really closes the document: the next keys get a new one.
            if (main->mdiArea()->subWindowList().isEmpty()) openDocument();
            EXPECT_TRUE(staticRuns(key)) << key;
            // The static variants leave out the leading space that the exec loop tries.
            for (const std::string& v : {lower(key), capitalised(key), key + " "})
                EXPECT_FALSE(staticRuns(v)) << "variant '" << v << "'";
            EXPECT_FALSE(execRuns(key)) << key << " is not a MenuExec key";
        }
    }
    // The empty string, a trailing newline and an unknown key must run nothing either.
    for (const char* v : {"print", "PRINT ", "Print", "", "PRINT\n", "UNKNOWN"}) EXPECT_FALSE(execRuns(v)) << v;
}

TEST_F(DispatchFixture, FilterKeysReachTheirHandlers)
{
    openDocument();
    for (const std::string& key : kDirectFilters) {
        handlers.clear();
        main->MenuExec(key);
        // Each filter key must reach exactly one handler, and which one depends only on whether it
        // is a direct filter or a dialog.
        ASSERT_EQ(handlers.size(), 1u) << key;
        EXPECT_EQ(handlers[0], "cmdDirectFilter") << key;
    }
    for (const std::string& key : kFilterDialogs) {
        handlers.clear();
        main->MenuExec(key);
        ASSERT_EQ(handlers.size(), 1u) << key;
        EXPECT_EQ(handlers[0], "cmdFilterDialog") << key;
    }
    handlers.clear();
    main->MenuExec("UNDO");
    main->MenuStatic("WTILE");
    main->MenuStatic("SELECTSOURCE");
    // SELECTSOURCE runs, as staticRuns demands, but its handler is cmdNothing.
    EXPECT_EQ(handlers, (std::vector<std::string>{"cmdUndo", "cmdWallpaper", "cmdNothing"}));
}

// A subsystem's command serves every key that names it once registered;
// until then its keys do nothing, and a name no key carries is refused.
TEST_F(DispatchFixture, RegisteredCommandsServeTheirKeys)
{
    openDocument();
    std::vector<std::string> served;
    // As before anything registers it.
    ASSERT_TRUE(main->registerCommand("cmdWallpaper", {}));
    EXPECT_FALSE(main->registerCommand("cmdNoSuchCommand",
                                       [&](const std::string& k, const std::string&) { served.push_back(k); }));
    main->MenuStatic("WTILE");
    EXPECT_TRUE(served.empty());
    ASSERT_TRUE(main->registerCommand("cmdWallpaper",
                                      [&](const std::string& k, const std::string&) { served.push_back(k); }));
    main->MenuStatic("WTILE");
    main->MenuStatic("WSTRETCH");
    // WCENTER is sent through MenuExec, where it matches nothing, so served gets no entry for it.
    main->MenuExec("WCENTER");   // not a MenuExec key
    EXPECT_EQ(served, (std::vector<std::string>{"WTILE", "WSTRETCH"}));
    // Registering the same name again replaces the earlier function, as the "again" prefix on
    // WCENTER shows.
    ASSERT_TRUE(main->registerCommand("cmdWallpaper", [&](const std::string& k, const std::string&) {
        served.push_back("again " + k);
    }));
    main->MenuStatic("WCENTER");
    EXPECT_EQ(served.back(), "again WCENTER");
}

TEST_F(DispatchFixture, WithoutADocumentOnlyTheDocumentFreeKeysRun)
{
    // Without a document, CREATEFROMCLIPBOARD is the only exec key that runs, while every
    // first-block static key runs.
    for (const std::string& key : kExecFirst) EXPECT_EQ(execRuns(key), key == "CREATEFROMCLIPBOARD") << key;
    for (const std::string& key : kExecSecond) EXPECT_FALSE(execRuns(key)) << key;
    for (const std::string& key : kStaticFirst) EXPECT_TRUE(staticRuns(key)) << key;
    for (const std::string& key : kStaticSecond) EXPECT_FALSE(staticRuns(key)) << key;
    // Running these keys never makes any document active.
    EXPECT_TRUE(ActiveImage().isNull());
}

TEST_F(DispatchFixture, ActiveImageFollowsTheCurrentDocument)
{
    DocumentRef ref;
    // With no document open, GetActiveImage reports false.
    EXPECT_FALSE(mBitmap::GetActiveImage(ref));
    fImage* a = openDocument();
    fImage* b = openDocument();
    // Dispatching PRINT sets ActiveImage to b, the document added last.
    main->MenuExec("PRINT");
    EXPECT_EQ(ActiveImage().data(), b);
    main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(a->parentWidget()));
    // A MenuStatic key refreshes the reference just as a MenuExec key does.
    main->MenuStatic("SAVE");
    EXPECT_EQ(ActiveImage().data(), a);

    // A key that matches nothing still refreshes it.
    main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(b->parentWidget()));
    // The unknown key runs no command, but dispatch updates ActiveImage before it tries to match.
    main->MenuExec("nothing");
    EXPECT_EQ(ActiveImage().data(), b);

    // A child that is not a document window leaves the reference alone.
    auto* other = new QWidget;
    main->mdiArea()->addSubWindow(other)->show();
    // After addSubWindow, the widget's parent is its QMdiSubWindow, which is what
    // setActiveSubWindow takes.
    main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(other->parentWidget()));
    ref = a;
    // GetActiveImage reports false and leaves ref still pointing at a.
    EXPECT_FALSE(mBitmap::GetActiveImage(ref));
    EXPECT_EQ(ref.data(), a);
}

TEST_F(DispatchFixture, AFailingCommandNeverReachesTheSender)
{
    openDocument();
    // Every traced command now throws, and dispatch must stop the exception before it reaches the
    // caller.
    testing::traceCommands(*main, [](const std::string&, const char*) { throw std::runtime_error("step failed"); });
    EXPECT_NO_THROW(main->MenuExec("INVERT"));
    EXPECT_NO_THROW(main->MenuExec("UNDO"));
    EXPECT_NO_THROW(main->MenuStatic("OPEN"));
    EXPECT_NO_THROW(main->MenuStatic("CLOSE"));
}

// The user sees nothing of a failing command, but standard error names the
// key, its command and what it threw; a command that runs says nothing.
TEST_F(DispatchFixture, AFailingCommandLeavesATraceOnStandardError)
{
    openDocument();
    testing::TempFolder dir;
    const std::string scratch = (dir / "stderr.txt").string();
    // saidBy registers cmdWallpaper with the given failure, runs the key through MenuStatic, and
    // returns what standard error received, captured in the scratch file.
    const auto saidBy = [&](const std::string& key, std::function<void()> failure) {
        main->registerCommand("cmdWallpaper", [failure](const std::string&, const std::string&) {
            if (failure) failure();
        });
        return testing::standardErrorOf(scratch, [&] { EXPECT_NO_THROW(main->MenuStatic(key)); });
    };
    EXPECT_EQ(saidBy("WTILE", [] { throw std::runtime_error("no desktop to set"); }),
              "command WTILE (cmdWallpaper) skipped: no desktop to set\n");
    // An exception not derived from std::exception is still reported, with a fixed text in place
    // of its message.
    EXPECT_EQ(saidBy("WCENTER", [] { throw 42; }),
              "command WCENTER (cmdWallpaper) skipped: not a standard exception\n");
    // With an empty failure nothing throws, and nothing is written.
    EXPECT_EQ(saidBy("WSTRETCH", {}), "");
}

TEST(fMainWindow, TitleAndEngine)
{
    fMain w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Talvex Quarlend"));
    // Building the window makes it the program context's host and the host for the engine, the
    // document area and commands.
    EXPECT_TRUE(programContext().host.isOf(w));
    EXPECT_EQ(engineHost(), &w);
    EXPECT_EQ(documentAreaHost(), &w);
    EXPECT_EQ(commandHost(), &w);
    ASSERT_NE(w.mdiArea(), nullptr);
}

} // namespace tq

#include <QTest>

namespace tq {

TEST_F(DispatchFixture, ClickingADocumentMakesItTheOneCommandsActOn)
{
    main->activateWindow();
    // The test waits until the main window is active before clicking inside it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    fImage* a = openDocument();
    fImage* b = openDocument();
    // The two sub-windows do not overlap, so the click at (5,5) lands only on a.
    a->parentWidget()->setGeometry(0, 0, 200, 200);
    b->parentWidget()->setGeometry(400, 300, 200, 200);
    main->MenuExec("SELECTALL");
    // b, added last, is the active document before the click.
    ASSERT_EQ(ActiveImage().data(), b);
    // The point is in a's own coordinates.
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(5, 5));
    main->MenuExec("SELECTALL");
    EXPECT_EQ(ActiveImage().data(), a);
}

} // namespace tq

namespace tq {

TEST_F(DispatchFixture, ActiveImageNeverOutlivesItsWindow)
{
    fImage* a = openDocument();
    main->MenuExec("INVERT");
    ASSERT_EQ(ActiveImage().data(), a);
    a->parentWidget()->close();   // the sub-window deletes itself and the document
    // Posted deferred deletions run now, so the sub-window and document are actually destroyed
    // before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The reference empties when its document goes instead of keeping a dangling pointer.
    EXPECT_TRUE(ActiveImage().isNull());
    ran.clear();
    main->MenuExec("INVERT");
    // With no document left, INVERT runs no command.
    EXPECT_TRUE(ran.empty());
}

} // namespace tq
