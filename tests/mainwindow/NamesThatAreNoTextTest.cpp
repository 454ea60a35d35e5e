// A picture whose file name is no UTF-8 (FF FE ".png"), opened and saved
// through the real open and save dialogs, driven as the user drives them.
// Its twin, EF BF BD EF BF BD ".png", is the name the path becomes when it
// goes through a QString (each undecodable byte turned into U+FFFD): it
// holds another picture, so a path mangled anywhere on the way opens or
// writes the wrong file and shows here.
#include "DecodeHere.h"
#include "TempFolder.h"
#include "mainwindow/OpenPreviewDialog.h"
#include "mainwindow/StartedProgramFixture.h"
#include "documentwindow/StatusPanels.h"
#include "picturefiles/PictureFixtures.h"
#include "picturefiles/formats/SavePicture.h"
#include "platform/QtPorts.h"
#include "support/PicksEntries.h"

#include <QAction>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>

using namespace tq;
namespace fs = std::filesystem;

namespace {

const std::string kNoText = "\xFF\xFE.png";
const std::string kTwin = "\xEF\xBF\xBD\xEF\xBF\xBD.png";
const QString kShown = QString::fromUtf16(u"\uFFFD\uFFFD.png");

struct NamesThatAreNoText : StartedProgramFixture {
    const tq::testing::TempFolder pictures{"tq-names"};
    const std::string folder = pictures.path().string();
    const std::string noText = folder + "/" + kNoText;
    const std::string twin = folder + "/" + kTwin;
    platform::QtFileDialogs plainDialogs;
    std::optional<platform::ScopedPorts> realDialogs;
    std::unique_ptr<mStart> shell;

    void SetUp() override
    {
        ASSERT_TRUE(mBitmap::SaveImageFile(noText, "png", tq::testing::makePicture(5, 3)));
        ASSERT_TRUE(mBitmap::SaveImageFile(twin, "png", tq::testing::makePicture(7, 4)));
        shell = makeShell();
        ASSERT_TRUE(shell->StartApplication());
        programSettings().OpenFolder.assign(folder);
        programSettings().SaveFolder.assign(folder);
        platform::Ports real;
        real.fileDialogs = &plainDialogs;
        real.pictureDialogs = &pictureOpenDialogs();
        realDialogs.emplace(real);
    }
    void TearDown() override
    {
        realDialogs.reset();
        if (shell) shell->main()->close();
        shell.reset();
    }

    // File > Open, the user picking `name` in the dialog.
    fImage* openPicked(const std::string& name)
    {
        const int before = documents();
        {
            tq::testing::PicksEntries user({name});
            shell->menus().item("FILE", 1)->trigger();
            EXPECT_EQ(user.picked, 1);
            EXPECT_EQ(user.listed, QStringList{kShown});
            EXPECT_EQ(user.nameBox, kShown);
        }
        if (documents() != before + 1) return nullptr;
        return qobject_cast<fImage*>(shell->main()->mdiArea()->subWindowList().back()->widget());
    }
    int documents() const { return static_cast<int>(shell->main()->mdiArea()->subWindowList().size()); }
    std::set<std::string> names() const
    {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
        return out;
    }
    // The picture in the file, by its bytes.
    static DecodedPicture decoded(const std::string& path) { return decodedPicture(path, "png"); }
};

} // namespace

// The open dialog lists the file and opens it: the document holds its
// picture and its path as the file system names it, shows its name as
// text in the caption and the status bar, and Save writes back to those
// very bytes. The path is not kept under Recent: the record's fields hold
// UTF-8 alone.
TEST_F(NamesThatAreNoText, TheOpenDialogOpensItAndSaveWritesItBack)
{
    fImage* doc = openPicked(kNoText);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(ports.messageBoxes.shown.empty());
    EXPECT_EQ(doc->Tag, noText);
    EXPECT_EQ(doc->windowTitle(), kShown);
    EXPECT_EQ(doc->sbInfo->panelText(3), QString::fromUtf8(noText.data(), qsizetype(noText.size())));
    ASSERT_EQ(doc->PictureWidth(), 5);
    ASSERT_EQ(doc->PictureHeight(), 3);
    EXPECT_EQ(tq::testing::maxColourDifference(DibRecord::fromPixels(doc->Bits()), tq::testing::makePicture(5, 3)), 0);
    EXPECT_TRUE(shell->IsImageOpen(noText));
    EXPECT_FALSE(shell->IsImageOpen(twin));
    for (const RecentFileEntry& e : programSettings().RecentFiles) EXPECT_TRUE(e.isUnassigned());
    EXPECT_FALSE(shell->menus().RF[0]->isVisible() && shell->menus().RF[0]->isEnabled());
    EXPECT_EQ(programSettings().OpenFolder.text(), folder);

    // Changed and saved in place: the same file, and no other.
    BitsBuffer bits = doc->Bits();
    bits.at(0, 1, 1) = 200;
    doc->setBits(bits);
    doc->Changed = true;
    shell->menus().item("FILE", 6)->trigger();
    EXPECT_TRUE(ports.messageBoxes.shown.empty());
    EXPECT_FALSE(doc->Changed);
    EXPECT_EQ(doc->Tag, noText);
    EXPECT_EQ(doc->windowTitle(), kShown);
    EXPECT_EQ(names(), (std::set<std::string>{kNoText, kTwin}));
    const DecodedPicture saved = decoded(noText);
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.picture.row(1)[4 * 1], 200);
    EXPECT_EQ(tq::testing::maxColourDifference(decoded(twin).picture, tq::testing::makePicture(7, 4)), 0);

    // The twin opens as itself, beside it.
    fImage* other = openPicked(kTwin);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Tag, twin);
    EXPECT_EQ(other->PictureWidth(), 7);
}

// The save dialog lists the file, and a save onto it, after the program's
// own question, writes that very file: the twin's picture lands in FF FE
// ".png", the twin stays as it was, and no file of another name appears.
TEST_F(NamesThatAreNoText, TheSaveDialogSavesOntoItAfterTheQuestion)
{
    fImage* doc = openPicked(kTwin);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->PictureWidth(), 7);
    ports.messageBoxes.answers = {platform::MsgResult::Yes};
    {
        tq::testing::PicksEntries user({kNoText});
        shell->menus().item("FILE", 7)->trigger();
        EXPECT_EQ(user.picked, 1);
        EXPECT_EQ(user.listed, QStringList{kShown});
        EXPECT_FALSE(user.leftOpen);
    }
    ASSERT_EQ(ports.messageBoxes.shown.size(), 1u);
    EXPECT_EQ(ports.messageBoxes.shown[0].text, platform::replaceQuestionText(kShown.toStdString()));
    EXPECT_EQ(doc->Tag, noText);
    EXPECT_EQ(doc->windowTitle(), kShown);
    EXPECT_FALSE(doc->Changed);
    EXPECT_EQ(programSettings().SaveFolder.text(), folder + "/");
    EXPECT_EQ(names(), (std::set<std::string>{kNoText, kTwin}));
    const DecodedPicture saved = decoded(noText);
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.picture.width, 7);
    EXPECT_EQ(tq::testing::maxColourDifference(saved.picture, tq::testing::makePicture(7, 4)), 0);
    EXPECT_EQ(tq::testing::maxColourDifference(decoded(twin).picture, tq::testing::makePicture(7, 4)), 0);
}
