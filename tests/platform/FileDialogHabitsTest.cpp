// The program's file dialog driven with keys and clicks as a user of the
// desktop's dialogs drives it: the keys that walk the folders, Return that
// acts once with the completion shown, "Look in" and the places, the new
// folder, the extension a typed save name takes and the question that
// names it.
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "platform/OneFileDialog.h"
#include "platform/PlatformContext.h"
#include "platform/QtPorts.h"
#include "support/TestPorts.h"
#include "support/TypesNames.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tq::platform {
namespace {

struct Tree {
    const testing::TempFolder temp{"tq-dialog-habits"};
    const std::string dir = temp.path().string();

    Tree()
    {
        std::filesystem::create_directories(dir + "/a/b");
        for (const char* name : {"photo1.png", "photo10.png", "a/inside.png"}) file(name);
    }
    void file(const std::string& name) const { std::ofstream(dir + "/" + name, std::ios::binary) << name; }
};

[[nodiscard]] bool listed(const OneFileDialog& dlg)
{
    return QTest::qWaitFor([&] { return dlg.listingDone(); }, 60000);
}

// A key as the user presses it: to the completion's list when it is up
// (it takes the keyboard), else to widget.
void press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* popup = QApplication::activePopupWidget();
    QTest::keyClick(popup ? popup : widget, key, modifiers);
}

// Answers the next modal window that is not `dialog`: the new folder's
// prompt given name and Create, a message box left to the port's double.
class AnswersPrompt {
public:
    AnswersPrompt(QWidget* dialog, QString name) : dialog_(dialog), name_(std::move(name))
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == dialog_) return;
            if (auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("newFolderName"))) {
                seen = edit->text();
                edit->setText(name_);
                QTest::keyClick(edit, Qt::Key_Return);
            }
        });
        timer_.start();
    }
    QString seen;

private:
    QWidget* dialog_;
    QString name_;
    QTimer timer_;
};

FileDialogRequest requestIn(const std::string& folder)
{
    FileDialogRequest rq;
    rq.filter = "Pictures (*.png)|*.png|All files|*";
    rq.initialDir = folder;
    return rq;
}

} // namespace

// Backspace in the list and Alt+Up go to the parent; Alt+Left and
// Alt+Right walk the folders visited, wherever the focus is; Backspace in
// the name box edits the name; a folder opened from the name box drops
// what lay ahead. The buttons follow what the keys can do.
TEST(FileDialogHabits, KeysWalkTheFolders)
{
    const Tree t;
    TestPorts ports;
    OneFileDialog dlg(nullptr, OneFileDialog::Mode::Open, requestIn(t.dir + "/a/b"), kOneFileText);
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    auto* list = dlg.findChild<QTreeView*>(QStringLiteral("listView"));
    auto* name = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* back = dlg.findChild<QToolButton*>(QStringLiteral("backButton"));
    auto* forward = dlg.findChild<QToolButton*>(QStringLiteral("forwardButton"));
    ASSERT_TRUE(list && name && back && forward);
    EXPECT_FALSE(back->isEnabled());

    const struct {
        const char* what;
        QWidget* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::string folder;
        bool back, forward;
    } steps[] = {
        {"Backspace in the list", list, Qt::Key_Backspace, Qt::NoModifier, t.dir + "/a", true, false},
        {"Alt+Up in the name box", name, Qt::Key_Up, Qt::AltModifier, t.dir, true, false},
        {"Alt+Left", list, Qt::Key_Left, Qt::AltModifier, t.dir + "/a", true, true},
        {"Alt+Left again", name, Qt::Key_Left, Qt::AltModifier, t.dir + "/a/b", false, true},
        {"Alt+Left with nothing back", name, Qt::Key_Left, Qt::AltModifier, t.dir + "/a/b", false, true},
        {"Alt+Right", list, Qt::Key_Right, Qt::AltModifier, t.dir + "/a", true, true},
        {"Alt+Right again", name, Qt::Key_Right, Qt::AltModifier, t.dir, true, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.focus->setFocus();
        QTest::keyClick(s.focus, s.key, s.modifiers);
        EXPECT_EQ(dlg.folder(), s.folder);
        EXPECT_EQ(back->isEnabled(), s.back);
        EXPECT_EQ(forward->isEnabled(), s.forward);
    }

    // Backspace in the name box takes back a letter, and stays.
    name->setFocus();
    QTest::keyClicks(name, "x");
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(name->text(), "");
    EXPECT_EQ(dlg.folder(), t.dir);
    // Alt+Left, then a folder typed: the folders ahead are dropped.
    QTest::keyClick(name, Qt::Key_Left, Qt::AltModifier);
    name->setText("b");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(dlg.folder(), t.dir + "/a/b");
    EXPECT_FALSE(forward->isEnabled());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(ports.messageBoxes.shown.empty());
    dlg.hide();
}

// Return acts once: with the completion up, a name highlighted in it is
// the one taken, and the replace question comes once; a name completed
// nowhere is taken as typed, its type's extension added. Return in "Look
// in" goes to the folder typed there and takes no file.
TEST(FileDialogHabits, ReturnActsOnceWithTheCompletionUp)
{
    const Tree t;
    TestPorts ports;
    ports.messageBoxes.answers = {MsgResult::Yes};
    struct Case {
        const char* typed;
        int downs;   // Down presses in the completion before Return
        std::string chosen;
        std::size_t questions;
    };
    const Case cases[] = {
        {"photo1", 1, t.dir + "/photo1.png", 1},
        {"photo1", 2, t.dir + "/photo10.png", 1},
        {"newname", 0, t.dir + "/newname.png", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.typed << " down " << c.downs);
        ports.messageBoxes.shown.clear();
        ports.messageBoxes.answers = {MsgResult::Yes};
        FileDialogRequest rq = requestIn(t.dir);
        rq.typeExtension = true;
        OneFileDialog dlg(nullptr, OneFileDialog::Mode::Save, rq, kOneFileText);
        dlg.setConfirmOverwrite(true);
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        ASSERT_TRUE(listed(dlg));
        auto* name = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setFocus();
        QTest::keyClicks(name, c.typed);
        for (int i = 0; i < c.downs; ++i) press(name, Qt::Key_Down);
        press(name, Qt::Key_Return);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.chosenPath(), c.chosen);
        EXPECT_EQ(ports.messageBoxes.shown.size(), c.questions);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }

    OneFileDialog dlg(nullptr, OneFileDialog::Mode::Open, requestIn(t.dir), kOneFileText);
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    auto* lookIn = dlg.findChild<QLineEdit*>(QStringLiteral("lookInEdit"));
    ASSERT_NE(lookIn, nullptr);
    lookIn->setFocus();
    lookIn->setText("a/b");
    QTest::keyClick(lookIn, Qt::Key_Return);
    EXPECT_EQ(dlg.folder(), t.dir + "/a/b");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    dlg.hide();
}

// "Look in" takes a typed path ("~" the home folder) and offers the
// folders recently used; one that is not there is named, and the dialog
// stays where it was. The places go where they name.
TEST(FileDialogHabits, LookInAndThePlacesGoWhereTheyName)
{
    const Tree t;
    TestPorts ports;
    std::filesystem::create_directories(t.dir + "/home/Pictures");
    std::filesystem::create_directories(t.dir + "/config");
    std::ofstream(t.dir + "/config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
    const ScopedEnv home("HOME", t.dir + "/home");
    const ScopedEnv config("XDG_CONFIG_HOME", t.dir + "/config");
    struct Recent {
        std::vector<std::string> kept = platformContext().dialogRecentFolders;
        ~Recent() { platformContext().dialogRecentFolders = kept; }
    } recent;
    platformContext().dialogRecentFolders = {t.dir + "/a/b"};

    OneFileDialog dlg(nullptr, OneFileDialog::Mode::Open, requestIn(t.dir), kOneFileText);
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    auto* lookIn = dlg.findChild<QComboBox*>(QStringLiteral("lookInCombo"));
    ASSERT_NE(lookIn, nullptr);
    QStringList offered;
    for (int i = 0; i < lookIn->count(); ++i) offered << lookIn->itemText(i);
    EXPECT_EQ(offered, (QStringList{QString::fromStdString(t.dir), QString::fromStdString(t.dir + "/a/b")}));
    emit lookIn->activated(1);
    EXPECT_EQ(dlg.folder(), t.dir + "/a/b");

    const struct {
        QString typed;
        std::string folder;
        std::size_t messages;
    } typed[] = {
        {"~/Pictures", t.dir + "/home/Pictures", 0},
        {"..", t.dir + "/home", 0},
        {QString::fromStdString(t.dir + "/nowhere"), t.dir + "/home", 1},
    };
    for (const auto& c : typed) {
        SCOPED_TRACE(c.typed.toStdString());
        ports.messageBoxes.shown.clear();
        lookIn->lineEdit()->setFocus();
        lookIn->lineEdit()->setText(c.typed);
        QTest::keyClick(lookIn->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(dlg.folder(), c.folder);
        ASSERT_EQ(ports.messageBoxes.shown.size(), c.messages);
        if (c.messages) {
            EXPECT_EQ(ports.messageBoxes.shown[0].text,
                      folderNotShownText(t.dir + "/nowhere", "No such file or directory"));
        }
    }

    auto* places = dlg.findChild<QListView*>(QStringLiteral("placesView"));
    ASSERT_NE(places, nullptr);
    QStringList names;
    for (int row = 0; row < places->model()->rowCount(); ++row) names << places->model()->index(row, 0).data().toString();
    ASSERT_TRUE(names.contains("Pictures")) << names.join(", ").toStdString();
    ASSERT_TRUE(names.contains("File System"));
    const QModelIndex pictures = places->model()->index(int(names.indexOf("Pictures")), 0);
    QTest::mouseClick(places->viewport(), Qt::LeftButton, {}, places->visualRect(pictures).center());
    EXPECT_EQ(dlg.folder(), t.dir + "/home/Pictures");
    QTest::mouseClick(places->viewport(), Qt::LeftButton, {},
                      places->visualRect(places->model()->index(int(names.indexOf("File System")), 0)).center());
    EXPECT_EQ(dlg.folder(), "/");
    dlg.hide();
}

// A save into a folder that is not there says so and stays up; the New
// Folder button makes the folder under the name the user gives, shows it
// picked, and the same save then goes there.
TEST(FileDialogHabits, ANewFolderForASaveIntoOneNotThere)
{
    const Tree t;
    TestPorts ports;
    OneFileDialog dlg(nullptr, OneFileDialog::Mode::Save, requestIn(t.dir), kOneFileText);
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(listed(dlg));
    auto* name = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    name->setText("newdir/x.png");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(ports.messageBoxes.shown.size(), 1u);
    EXPECT_EQ(ports.messageBoxes.shown[0],
              (MessageBoxRequest{missingFolderText(t.dir + "/newdir"), MsgButtons::OK, MsgIcon::Exclamation, ""}));
    EXPECT_FALSE(std::filesystem::exists(t.dir + "/newdir"));

    {
        AnswersPrompt user(&dlg, "newdir");
        QTest::mouseClick(dlg.findChild<QToolButton*>(QStringLiteral("newFolderButton")), Qt::LeftButton);
        EXPECT_EQ(user.seen, "New Folder");
    }
    EXPECT_TRUE(std::filesystem::is_directory(t.dir + "/newdir"));
    auto* list = dlg.findChild<QTreeView*>(QStringLiteral("listView"));
    EXPECT_EQ(list->currentIndex().data(kNameBytesRole).toByteArray(), "newdir");
    EXPECT_EQ(dlg.folder(), t.dir);

    // A name already taken is refused with the reason, and nothing changes.
    {
        AnswersPrompt user(&dlg, "a");
        QTest::mouseClick(dlg.findChild<QToolButton*>(QStringLiteral("newFolderButton")), Qt::LeftButton);
    }
    ASSERT_EQ(ports.messageBoxes.shown.size(), 2u);
    EXPECT_EQ(ports.messageBoxes.shown[1].text, "a already exists.");

    name->setText("newdir/x.png");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.chosenPath(), t.dir + "/newdir/x.png");
}

// A name typed without an extension takes the first of the type chosen,
// or under a type of many formats the picture's current type; the replace
// question names the name with its extension.
TEST(FileDialogHabits, ATypedNameTakesTheChosenTypesExtension)
{
    const testing::TempFolder temp("tq-dialog-ext");
    const std::string dir = temp.path().string();
    std::ofstream(dir + "/photo.jpg") << "x";
    struct Case {
        int type;
        const char* current;
        std::string chosen;
        std::vector<std::string> asked;
    } cases[] = {
        {2, "", dir + "/photo.jpg", {replaceQuestionText("photo.jpg")}},
        {3, "jpg", dir + "/photo.png", {}},
        {1, "png", dir + "/photo.png", {}},
        {1, "jpg", dir + "/photo.jpg", {replaceQuestionText("photo.jpg")}},
        {1, "", dir + "/photo", {}},   // a new picture: the save says which types it writes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " from " << c.current);
        TestPorts ports;
        ports.messageBoxes.answers = {MsgResult::Yes};
        FileDialogRequest rq;
        rq.filter = "All Supported|*.bmp;*.jpg;*.jpeg;*.png|JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|PNG (*.png)|*.png";
        rq.filterIndex = c.type;
        rq.initialDir = dir;
        rq.defaultExt = c.current;
        rq.typeExtension = true;
        testing::TypesNames user({"photo"});
        const std::optional<FileDialogAnswer> answer = QtFileDialogs().save(rq);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->path, c.chosen);
        std::vector<std::string> asked;
        for (const MessageBoxRequest& m : ports.messageBoxes.shown) asked.push_back(m.text);
        EXPECT_EQ(asked, c.asked);
    }
}

// Hidden files are neither listed nor completed until Ctrl+H asks for
// them, in the folder shown and in another one a typed path names, and
// again not after a second Ctrl+H; the next dialog does as the last was
// left.
TEST(FileDialogHabits, CtrlHListsAndCompletesHiddenFiles)
{
    const Tree t;
    std::filesystem::create_directories(t.dir + "/.config");
    for (const char* name : {".secret.png", "a/.inner.png", "a/.notes.txt"}) t.file(name);
    struct Kept {
        bool shows = platformContext().dialogShowsHidden;
        ~Kept() { platformContext().dialogShowsHidden = shows; }
    } kept;
    platformContext().dialogShowsHidden = false;

    const auto listedNames = [](const OneFileDialog& dlg) {
        const QAbstractItemModel* model = dlg.findChild<QTreeView*>(QStringLiteral("listView"))->model();
        QStringList names;
        for (int row = 0; row < model->rowCount(); ++row) names << model->index(row, 0).data().toString();
        return names;
    };
    // The completion's candidates for "." typed in the name box after
    // folder (a path typed, whose folder's names come as it is listed, and
    // among them one that is not hidden).
    const auto candidates = [](QLineEdit* name, const QString& folder) {
        name->clear();
        if (!folder.isEmpty()) {
            QTest::keyClicks(name, folder);
            if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
                return QStringList{"the folder's names did not come"};
        }
        QTest::keyClicks(name, ".");
        QStringList out;
        if (auto* popup = qobject_cast<QAbstractItemView*>(QApplication::activePopupWidget())) {
            for (int row = 0; row < popup->model()->rowCount(); ++row)
                out << popup->model()->index(row, 0).data().toString();
            press(name, Qt::Key_Escape);
        }
        return out;
    };

    const struct {
        bool pressCtrlH;
        QStringList listed;
        QStringList here;    // candidates for "."
        QStringList there;   // candidates for "a/."
    } steps[] = {
        {false, {"a", "photo1.png", "photo10.png"}, {}, {}},
        {true, {".config", "a", ".secret.png", "photo1.png", "photo10.png"}, {".config", ".secret.png"}, {".inner.png"}},
        {false, {".config", "a", ".secret.png", "photo1.png", "photo10.png"}, {".config", ".secret.png"}, {".inner.png"}},
        {true, {"a", "photo1.png", "photo10.png"}, {}, {}},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(::testing::Message() << "step " << i);
        // Each step in a dialog of its own.
        OneFileDialog dlg(nullptr, OneFileDialog::Mode::Open, requestIn(t.dir), kOneFileText);
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        ASSERT_TRUE(listed(dlg));
        auto* name = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setFocus();
        if (steps[i].pressCtrlH) QTest::keyClick(name, Qt::Key_H, Qt::ControlModifier);
        EXPECT_EQ(listedNames(dlg), steps[i].listed);
        EXPECT_EQ(candidates(name, ""), steps[i].here);
        EXPECT_EQ(candidates(name, "a/"), steps[i].there);
        EXPECT_TRUE(dlg.isVisible());
        dlg.hide();
    }
}

// The names have room beside the other columns, at the dialog's first
// size and at its least, with a side panel (the open dialog's preview) or
// without.
TEST(FileDialogHabits, NamesHaveRoomAtAnySize)
{
    const Tree t;
    for (const bool panel : {false, true}) {
        SCOPED_TRACE(panel ? "with a side panel" : "alone");
        OneFileDialog dlg(nullptr, OneFileDialog::Mode::Open, requestIn(t.dir), kOneFileText);
        if (panel) {
            auto* side = new QWidget;
            side->setMinimumWidth(300);
            dlg.addSidePanel(side);
        }
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        const QHeaderView* header = dlg.findChild<QTreeView*>(QStringLiteral("listView"))->header();
        const int digit = dlg.fontMetrics().horizontalAdvance(QLatin1Char('0'));
        EXPECT_GE(header->sectionSize(FolderModel::Name), 12 * digit);
        dlg.resize(dlg.minimumSizeHint());
        QCoreApplication::processEvents();
        EXPECT_GE(header->sectionSize(FolderModel::Name), 12 * digit) << "at " << dlg.width();
    }
}

// A dialog asked for without a title says what it does.
TEST(FileDialogHabits, TitledByWhatItDoes)
{
    const Tree t;
    for (const auto& [mode, title] : {std::pair{OneFileDialog::Mode::Open, "Open"}, std::pair{OneFileDialog::Mode::Save, "Save As"}}) {
        OneFileDialog dlg(nullptr, mode, requestIn(t.dir), kOneFileText);
        EXPECT_EQ(dlg.windowTitle(), title);
    }
    FileDialogRequest rq = requestIn(t.dir);
    rq.title = "Load selection";
    EXPECT_EQ(OneFileDialog(nullptr, OneFileDialog::Mode::Open, rq, kOneFileText).windowTitle(), "Load selection");
}

} // namespace tq::platform
