// The program's file dialog with names that are no UTF-8: a name on Linux
// is bytes, and the file FF FE ".png" must be listed, shown and handed back
// as those bytes. Its twin EF BF BD EF BF BD ".png" is what the name
// becomes when it goes through a QString (each undecodable byte turned into
// U+FFFD): the two show alike, and the dialog must never give one for the
// other.
#include "TempFolder.h"
#include "platform/OneFileDialog.h"
#include "platform/QtPorts.h"
#include "support/PicksEntries.h"
#include "support/TestPorts.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace tq::platform {
namespace {

const std::string kNoText = "\xFF\xFE.png";
const std::string kTwin = "\xEF\xBF\xBD\xEF\xBF\xBD.png";   // kNoText through a QString
const std::string kNoTextFolder = "\xFF\xFE folder";
const std::string kInner = "inner \xFE.png";
// What the user reads for kNoText (and for its twin).
const QString kShown = QString::fromUtf16(u"\uFFFD\uFFFD.png");

// A folder of the test's own holding the names above and some company:
// files of another type, a hidden one, a pipe, a link and a broken link
// named like pictures, and two folders.
struct NamesFolder {
    // Removed through std::filesystem: Qt's own removal cannot list the
    // names that are no UTF-8, and would leave them behind.
    const testing::TempFolder temp{"tq-dialog-names"};
    const std::string dir = temp.path().string();

    NamesFolder()
    {
        for (const std::string& name : {kNoText, kTwin, std::string("plain.png"), std::string("notes.txt"),
                                        std::string(".hidden.png")})
            write(name, name);
        std::filesystem::create_directory(dir + "/sub");
        std::filesystem::create_directory(dir + "/" + kNoTextFolder);
        write(kNoTextFolder + "/" + kInner, "inner");
        ::mkfifo((dir + "/pipe.png").c_str(), 0600);
        std::filesystem::create_symlink("plain.png", dir + "/link.png");
        std::filesystem::create_symlink("nowhere.png", dir + "/gone.png");
    }
    void write(const std::string& name, const std::string& content) const
    {
        std::ofstream(dir + "/" + name, std::ios::binary) << content;
    }
    std::string read(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    FileDialogRequest request() const
    {
        FileDialogRequest rq;
        rq.title = "Talvex Quarlend";
        rq.filter = "Pictures (*.png)|*.png|All files|*";
        rq.initialDir = dir;
        return rq;
    }
};

// The dialog lists its folder in the background: the list once it is whole.
[[nodiscard]] bool listed(const OneFileDialog& dlg)
{
    return QTest::qWaitFor([&] { return dlg.listingDone(); }, 60000);
}

std::vector<std::string> listedNames(const OneFileDialog& dlg)
{
    const QAbstractItemModel* model = dlg.findChild<QTreeView*>(QStringLiteral("listView"))->model();
    std::vector<std::string> names;
    for (int row = 0; row < model->rowCount(); ++row)
        names.push_back(model->index(row, 0).data(kNameBytesRole).toByteArray().toStdString());
    return names;
}

} // namespace

// Every folder and file of the type is listed whatever bytes its name
// holds, folders first; what the list shows is the name as text, an
// undecodable byte as U+FFFD. Hidden files, pipes and broken links are not
// listed; a link to a file is.
TEST(OneFileDialog, ListsEveryFileWhateverBytesItsNameHolds)
{
    const NamesFolder folder;
    TestPorts ports;
    OneFileDialog dlg(nullptr, OneFileDialog::Mode::Open, folder.request(), kOneFileText);
    EXPECT_EQ(dlg.folder(), folder.dir);
    ASSERT_TRUE(listed(dlg));
    EXPECT_EQ(listedNames(dlg),
              (std::vector<std::string>{"sub", kNoTextFolder, "link.png", "plain.png", kTwin, kNoText}));
    const QAbstractItemModel* model = dlg.findChild<QTreeView*>(QStringLiteral("listView"))->model();
    EXPECT_EQ(model->index(1, 0).data().toString(), QString::fromUtf16(u"\uFFFD\uFFFD folder"));
    EXPECT_EQ(model->index(4, 0).data().toString(), kShown);
    EXPECT_EQ(model->index(5, 0).data().toString(), kShown);

    auto* types = dlg.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(dlg.filterCaptions(), (QStringList{"Pictures (*.png)", "All files"}));
    types->setCurrentIndex(1);
    EXPECT_EQ(listedNames(dlg), (std::vector<std::string>{"sub", kNoTextFolder, "link.png", "notes.txt",
                                                          "plain.png", kTwin, kNoText}));
    EXPECT_EQ(dlg.filterIndex(), 2);
}

// Driven as the user drives it through the file-dialog port: the entry
// clicked is the file handed back, by its bytes, in a folder whose name is
// no text too; a save onto it asks first, with the name as shown, and a No
// keeps the dialog up.
TEST(OneFileDialog, HandsBackTheBytesOfTheEntryPicked)
{
    const NamesFolder folder;
    struct Case {
        const char* what;
        bool saving;
        std::vector<std::string> picks;
        std::vector<MsgResult> answers;
        std::string chosen;   // "" for none
        size_t questions;
    };
    const Case cases[] = {
        {"opening it", false, {kNoText}, {}, kNoText, 0},
        {"opening its twin", false, {kTwin}, {}, kTwin, 0},
        {"opening inside a folder of no text", false, {kNoTextFolder, kInner}, {}, kNoTextFolder + "/" + kInner, 0},
        {"saving over it", true, {kNoText}, {MsgResult::Yes}, kNoText, 1},
        {"saving over it, refused", true, {kNoText}, {MsgResult::No}, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestPorts ports;
        ports.messageBoxes.answers.assign(c.answers.begin(), c.answers.end());
        QtFileDialogs dialogs;
        FileDialogRequest rq = folder.request();
        std::optional<FileDialogAnswer> answer;
        testing::PicksEntries user(c.picks);
        answer = c.saving ? dialogs.save(rq) : dialogs.open(rq);
        EXPECT_EQ(user.picked, static_cast<int>(c.picks.size()));
        if (c.chosen.empty()) {
            EXPECT_FALSE(answer);
            EXPECT_TRUE(user.leftOpen);
        } else {
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->path, folder.dir + "/" + c.chosen);
            EXPECT_EQ(answer->filterIndex, 1);
            EXPECT_FALSE(user.leftOpen);
        }
        EXPECT_EQ(user.nameBox, user.listed.back()) << "the name box shows the name the list shows";
        if (c.picks.back() != kInner) {
            EXPECT_EQ(user.listed.back(), kShown);
        }
        ASSERT_EQ(ports.messageBoxes.shown.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(ports.messageBoxes.shown[0],
                      (MessageBoxRequest{replaceQuestionText(kShown.toStdString()), MsgButtons::YesNo,
                                         MsgIcon::Exclamation, ""}));
        }
    }
    // Nothing was written by the dialogs, and each file is still its own.
    EXPECT_EQ(folder.read(folder.dir + "/" + kNoText), kNoText);
    EXPECT_EQ(folder.read(folder.dir + "/" + kTwin), kTwin);
}

// A name the request proposes (a save offering the last file) is a path
// of bytes too: its folder is shown and its entry picked, and Return takes
// that very file, listed or not.
TEST(OneFileDialog, AProposedPathIsPickedByItsBytes)
{
    const NamesFolder folder;
    TestPorts ports;
    ports.messageBoxes.answers = {MsgResult::Yes};
    FileDialogRequest rq = folder.request();
    rq.initialDir = folder.dir + "/sub";
    rq.fileName = folder.dir + "/" + kNoText;
    OneFileDialog dlg(nullptr, OneFileDialog::Mode::Save, rq, kOneFileText);
    dlg.setConfirmOverwrite(true);
    EXPECT_EQ(dlg.folder(), folder.dir);
    auto* name = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), kShown);
    dlg.show();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.chosenPath(), folder.dir + "/" + kNoText);
    EXPECT_EQ(ports.messageBoxes.shown.size(), 1u);

    // A name not there yet (a print to a file offering the last one) is
    // given back as its bytes too.
    rq.fileName = folder.dir + "/sub/\xFE new.pdf";
    OneFileDialog fresh(nullptr, OneFileDialog::Mode::Save, rq, kOneFileText);
    fresh.show();
    QTest::keyClick(fresh.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
    EXPECT_EQ(fresh.chosenPath(), rq.fileName);

    // The same text typed by hand is text: it names the twin.
    OneFileDialog typed(nullptr, OneFileDialog::Mode::Open, folder.request(), kOneFileText);
    EXPECT_EQ(typed.pathNamed(kShown), folder.dir + "/" + kTwin);
}

} // namespace tq::platform

namespace tq::platform {

// Return on an entry of the list opens a folder and takes a file, once:
// the replace question is asked a single time for each press, and a No
// keeps the dialog up without asking again.
TEST(OneFileDialog, ReturnOnAnEntryOpensAFolderAndTakesAFileOnce)
{
    const NamesFolder folder;
    TestPorts ports;
    ports.messageBoxes.answers = {MsgResult::No, MsgResult::Yes};
    OneFileDialog dlg(nullptr, OneFileDialog::Mode::Save, folder.request(), kOneFileText);
    dlg.setConfirmOverwrite(true);
    auto* list = dlg.findChild<QTreeView*>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    dlg.show();
    list->setFocus();
    const auto enter = [&](const std::string& name) {
        ASSERT_TRUE(listed(dlg));
        const std::vector<std::string> names = listedNames(dlg);
        const auto at = std::find(names.begin(), names.end(), name);
        ASSERT_NE(at, names.end()) << name;
        list->setCurrentIndex(list->model()->index(int(at - names.begin()), 0));
        QTest::keyClick(list, Qt::Key_Return);
    };
    enter(kNoTextFolder);
    EXPECT_EQ(dlg.folder(), folder.dir + "/" + kNoTextFolder);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(ports.messageBoxes.shown.empty());
    enter(kInner);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(ports.messageBoxes.shown.size(), 1u);
    enter(kInner);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.chosenPath(), folder.dir + "/" + kNoTextFolder + "/" + kInner);
    EXPECT_EQ(ports.messageBoxes.shown.size(), 2u);
}

} // namespace tq::platform
