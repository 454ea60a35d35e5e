// The file dialog driven through an X server of the test's own, as a user
// drives it: the pointer clicks a box, the keys are the server's, and Qt
// hands each to the widget that holds the focus, which is not always the
// one a headless test would send it to ("Look in"'s line edit gives its
// focus to its box).
#include "TempFolder.h"
#include "XvfbServer.h"
#include "platform/OneFileDialog.h"
#include "platform/QtPorts.h"
#include "support/TestPorts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTreeView>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace tq::platform {
namespace {

// A user at the server's keyboard and pointer.
class XUser {
public:
    XUser() : x_(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") {}
    bool connected() const { return x_.d != nullptr; }

    // A left click in the middle of widget; a click that closes a popup
    // (the completion's list) goes no further, so a second one follows it.
    void click(QWidget* widget) const
    {
        if (QApplication::activePopupWidget()) {
            press(widget);
            if (!QTest::qWaitFor([] { return !QApplication::activePopupWidget(); })) return;
        }
        press(widget);
    }
    void press(QWidget* widget) const
    {
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        XTestFakeMotionEvent(x_.d, -1, at.x(), at.y(), CurrentTime);
        XTestFakeButtonEvent(x_.d, 1, True, CurrentTime);
        XTestFakeButtonEvent(x_.d, 1, False, CurrentTime);
        XSync(x_.d, False);
    }
    // A key pressed and let go, with Shift held when shifted.
    void key(KeySym sym, bool shifted = false) const
    {
        const KeyCode code = XKeysymToKeycode(x_.d, sym);
        const KeyCode shift = XKeysymToKeycode(x_.d, XK_Shift_L);
        if (shifted) XTestFakeKeyEvent(x_.d, shift, True, CurrentTime);
        XTestFakeKeyEvent(x_.d, code, True, CurrentTime);
        XTestFakeKeyEvent(x_.d, code, False, CurrentTime);
        if (shifted) XTestFakeKeyEvent(x_.d, shift, False, CurrentTime);
        XSync(x_.d, False);
    }
    // Text of printable ASCII, typed key by key (a Latin-1 character's
    // keysym is its code).
    void type(const std::string& text) const
    {
        for (const char c : text) {
            const auto sym = KeySym(static_cast<unsigned char>(c));
            const KeyCode code = XKeysymToKeycode(x_.d, sym);
            key(sym, XkbKeycodeToKeysym(x_.d, code, 0, 0) != sym);
        }
    }

private:
    XTestConnection x_;
};

struct Tree {
    const testing::TempFolder temp{"tq-dialog-x11"};
    const std::string dir = temp.path().string();

    Tree()
    {
        std::filesystem::create_directories(dir + "/a/b");
        std::ofstream(dir + "/photo.png") << "x";
    }
};

// Runs the case again on an X server of its own; true when this is that run.
bool onTheServer(const char* testCase)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) return true;
    const XvfbServer server("1024x768x24");
    EXPECT_TRUE(runCaseOnTheServer(server, std::string("FileDialogOnX11.") + testCase));
    return false;
}

} // namespace

// A name typed, then a folder typed in "Look in" and Return: the dialog
// goes to that folder and stays up, the name still typed; it takes no file.
TEST(FileDialogOnX11, ReturnInLookInGoesToTheFolderTyped)
{
    if (!onTheServer("ReturnInLookInGoesToTheFolderTyped")) return;
    const Tree t;
    TestPorts ports;
    FileDialogRequest rq;
    rq.filter = "Pictures (*.png)|*.png";
    rq.initialDir = t.dir;
    OneFileDialog dlg(nullptr, OneFileDialog::Mode::Open, rq, kOneFileText);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    const XUser user;
    ASSERT_TRUE(user.connected());
    auto* name = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* lookIn = dlg.findChild<QComboBox*>(QStringLiteral("lookInCombo"));
    ASSERT_TRUE(name && lookIn);

    user.click(name);
    user.type("photo.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return name->text() == "photo.png"; }));
    user.click(lookIn->lineEdit());
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookIn->hasFocus(); }));
    lookIn->lineEdit()->selectAll();
    user.type("a/b");
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookIn->currentText() == "a/b"; }));
    user.key(XK_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.folder() != t.dir || !dlg.isVisible(); }));
    EXPECT_EQ(dlg.folder(), t.dir + "/a/b");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.chosenPath(), "");
    EXPECT_EQ(name->text(), "photo.png");
    EXPECT_TRUE(ports.messageBoxes.shown.empty());
}

// The keys of each box as the rules have them (DialogRules.h), pressed at
// the server's keyboard with the focus in that box and a file's name in
// the name box: Return acts in the box alone, Escape closes the
// completion's list before it cancels, Backspace in the list goes up, Tab
// moves on.
TEST(FileDialogOnX11, EachBoxsKeysThroughTheServer)
{
    if (!onTheServer("EachBoxsKeysThroughTheServer")) return;
    const Tree t;
    TestPorts ports;
    FileDialogRequest rq;
    rq.filter = "Pictures (*.png)|*.png";
    rq.initialDir = t.dir;
    const XUser user;
    ASSERT_TRUE(user.connected());
    enum Box { Name, LookIn, List, Places };
    struct After {
        std::string folder;
        bool up;              // the dialog still shown
        std::string chosen;
        bool nameHasFocus;
        bool operator==(const After&) const = default;
    };
    const struct {
        const char* what;
        Box box;
        const char* named;   // in the name box beforehand
        const char* typed;   // in the box, at the keyboard
        std::vector<KeySym> keys;
        After after;
    } cases[] = {
        {"a folder typed", Name, "", "a", {XK_Return}, {t.dir + "/a", true, "", true}},
        {"a wildcard typed", Name, "", "*.png", {XK_Return}, {t.dir, true, "", true}},
        {"a name typed", Name, "", "photo.png", {XK_Return}, {t.dir, false, t.dir + "/photo.png", true}},
        {"Escape with the completion up", Name, "", "pho", {XK_Escape}, {t.dir, true, "", true}},
        {"Escape after it", Name, "", "pho", {XK_Escape, XK_Escape}, {t.dir, false, "", true}},
        {"Tab", Name, "", "", {XK_Tab}, {t.dir, true, "", false}},
        {"Look in's folder", LookIn, "photo.png", "a/b", {XK_Return}, {t.dir + "/a/b", true, "", false}},
        {"Escape in Look in", LookIn, "photo.png", "", {XK_Escape}, {t.dir, false, "", false}},
        // The list's focus makes its first entry current: the folder a.
        {"the list's folder", List, "photo.png", "", {XK_Return}, {t.dir + "/a", true, "", false}},
        {"the list's file", List, "", "", {XK_Down, XK_Return}, {t.dir, false, t.dir + "/photo.png", false}},
        {"Backspace in the list", List, "photo.png", "", {XK_BackSpace}, {parentFolder(t.dir), true, "", false}},
        {"the place", Places, "photo.png", "", {XK_Return}, {"/", true, "", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OneFileDialog dlg(nullptr, OneFileDialog::Mode::Open, rq, kOneFileText);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.listingDone(); }));
        auto* name = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* places = dlg.findChild<QAbstractItemView*>(QStringLiteral("placesView"));
        QWidget* const boxes[] = {name, dlg.findChild<QComboBox*>(QStringLiteral("lookInCombo")),
                                  dlg.findChild<QTreeView*>(QStringLiteral("listView")), places};
        name->setText(QString::fromLatin1(c.named));
        if (c.box == Places) {
            // The root's place, made current without the click that goes there.
            for (int row = 0; row < places->model()->rowCount(); ++row)
                if (places->model()->index(row, 0).data().toString() == "File System")
                    places->setCurrentIndex(places->model()->index(row, 0));
        }
        QWidget* box = boxes[c.box];
        box->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
        if (c.box == LookIn) static_cast<QComboBox*>(box)->lineEdit()->selectAll();
        user.type(c.typed);
        if (*c.typed && c.box == Name) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return name->text() == c.typed; }));
            // A name of the folder's comes up in the completion's list.
            if (std::string_view(c.typed) == "pho") {
                ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
            }
        }
        for (const KeySym key : c.keys) {
            const bool popup = QApplication::activePopupWidget() != nullptr;
            user.key(key);
            // Each key taken before the next: the completion's list goes
            // with an Escape.
            if (popup) {
                ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
            }
        }
        const auto now = [&] { return After{dlg.folder(), dlg.isVisible(), dlg.chosenPath(), name->hasFocus()}; };
        (void)QTest::qWaitFor([&] { return now() == c.after; });
        const After got = now();
        EXPECT_EQ(got.folder, c.after.folder);
        EXPECT_EQ(got.up, c.after.up);
        EXPECT_EQ(got.chosen, c.after.chosen);
        if (got.up) {
            EXPECT_EQ(got.nameHasFocus, c.after.nameHasFocus);
        }
        EXPECT_TRUE(ports.messageBoxes.shown.empty());
    }
}

} // namespace tq::platform
