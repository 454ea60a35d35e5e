// SAVE and SAVEAS against a recording document and a scripted save dialog.
#include "picturefiles/formats/PictureRouting.h"
#include "picturefiles/formats/SavePicture.h"
#include "program/Settings.h"
#include "mainwindow/FileCommands.h"
#include "mainwindow/SaveCommands.h"
#include "support/TestPorts.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

using namespace tq;

namespace {

// Stands in for the document that SaveCommand and SaveAsCommand act on: it records each write as a
// (path, extension) pair and keeps the tag, caption and changed mark the commands set. It starts
// changed, untagged and captioned "before", so a test can tell whether a command touched any of
// them.
struct RecordingDocument : SaveableDocument {
    std::string tag;
    std::string caption = "before";
    bool changed = true;
    bool writeSucceeds = true;
    int writeError = 0;   // the system's reason of a failed write
    std::vector<std::pair<std::string, std::string>> saves;

    std::string Tag() const override { return tag; }
    void setTag(const std::string& t) override { tag = t; }
    void setCaption(const std::string& c) override { caption = c; }
    void setChanged(bool c) override { changed = c; }
    // Reports success or failure as writeSucceeds says. The error code is passed on only for a
    // failed write, so setting writeError alone changes nothing.
    mBitmap::SaveResult save(const std::string& path, const std::string& ext) override
    {
        saves.push_back({path, ext});
        return {writeSucceeds, {}, writeSucceeds ? 0 : writeError};
    }
};

// Each test gets fresh temporary program and save folders and empty settings. The dialog and
// message box fakes are references into ports, so the answers a test scripts and the requests it
// reads are the ones the commands see.
struct SaveFixture : ::testing::Test {
    QTemporaryDir programDir, saveDir;
    Settings settings;
    platform::TestPorts ports;
    platform::FakeFileDialogs& dialog = ports.fileDialogs;
    platform::FakeMessageBoxes& messages = ports.messageBoxes;
    // Members are built in declaration order, so ctx must stay below settings and programDir,
    // which it reads while it is built. One test below also sets ctx.uniqueDocName.
    SaveContext ctx{settings, programDir.path().toStdString(), {}};
    RecordingDocument doc;
};

} // namespace

TEST_F(SaveFixture, SaveInPlaceKeepsTheNameAsItIs)
{
    // The upper-case ".JPG" still counts as the in-place type: the save gets the lower-cased
    // "jpg", and the path stays exactly as it was.
    doc.tag = "/pics/Photo.JPG";
    EXPECT_TRUE(SaveCommand(doc, ctx));
    ASSERT_EQ(doc.saves.size(), 1u);
    EXPECT_EQ(doc.saves[0], (std::pair<std::string, std::string>{"/pics/Photo.JPG", "jpg"}));
    EXPECT_EQ(doc.tag, "/pics/Photo.JPG");   // never rewritten to ".jpg": that is another file
    EXPECT_EQ(doc.caption, "Photo.JPG");
    EXPECT_FALSE(doc.changed);
    EXPECT_TRUE(dialog.saveRequests.empty());
}

TEST_F(SaveFixture, OtherExtensionsAndUnnamedDocumentsGoToSaveAs)
{
    // ".jpeg", an empty tag and ".tiff" all fall through to the save dialog. The dialog has no
    // scripted answer, so SaveCommand returns false and leaves the tag and the changed mark alone.
    for (const char* tag : {"/pics/photo.jpeg", "", "/pics/scan.tiff"}) {
        SCOPED_TRACE(tag);
        // The recorders are cleared on each pass so that "one request" counts only this tag's
        // dialog.
        dialog.saveRequests.clear();
        doc.saves.clear();
        doc.tag = tag;
        EXPECT_FALSE(SaveCommand(doc, ctx));   // cancelled
        EXPECT_EQ(dialog.saveRequests.size(), 1u);
        EXPECT_TRUE(doc.saves.empty());
        EXPECT_EQ(doc.tag, tag);
        EXPECT_TRUE(doc.changed);
    }
}

TEST_F(SaveFixture, SaveAsNamesTheDocumentAndKeepsTheFolder)
{
    settings.SaveFolder.assign(saveDir.path().toStdString());
    const std::string target = saveDir.filePath("New Name.PNG").toStdString();
    dialog.answerPath(target);
    // Appending " [2]" shows that the tag and caption take the name after this mapping, while the
    // file itself is written under the path the dialog returned.
    ctx.uniqueDocName = [](const std::string& p) { return p + " [2]"; };
    doc.tag = "/pics/old.jpeg";
    EXPECT_TRUE(SaveAsCommand(doc, ctx));
    ASSERT_EQ(dialog.saveRequests.size(), 1u);
    EXPECT_EQ(dialog.saveRequests[0].title, "Save as");
    EXPECT_EQ(dialog.saveRequests[0].filter, SaveFileFilter());
    EXPECT_EQ(dialog.saveRequests[0].initialDir, saveDir.path().toStdString());
    EXPECT_TRUE(dialog.saveRequests[0].overwritePrompt);
    ASSERT_EQ(doc.saves.size(), 1u);
    EXPECT_EQ(doc.saves[0], (std::pair<std::string, std::string>{target, "png"}));
    EXPECT_EQ(doc.tag, target + " [2]");
    EXPECT_EQ(doc.caption, "New Name.PNG [2]");
    EXPECT_FALSE(doc.changed);
    // The folder of the chosen file is kept with a trailing slash.
    EXPECT_EQ(settings.SaveFolder.text(), saveDir.path().toStdString() + "/");
}

TEST_F(SaveFixture, MissingSaveFolderFallsBackToTheProgramFolder)
{
    // The save folder names no existing folder, so the dialog opens in the program folder. That
    // folder is then stored, here without a trailing slash.
    settings.SaveFolder.assign("/no/such/place");
    doc.tag = "";
    SaveAsCommand(doc, ctx);
    ASSERT_EQ(dialog.saveRequests.size(), 1u);
    EXPECT_EQ(dialog.saveRequests[0].initialDir, programDir.path().toStdString());
    EXPECT_EQ(settings.SaveFolder.text(), programDir.path().toStdString());
}

// A folder too long for its field is not kept: cut, it could name another.
TEST_F(SaveFixture, ASaveFolderTooLongForTheFieldIsNotKept)
{
    settings.SaveFolder.assign(saveDir.path().toStdString());
    // The save folder plus 250 'd' characters. The save still goes through, but the stored folder
    // keeps its earlier value.
    const std::string deep = saveDir.path().toStdString().append("/").append(250, 'd');
    dialog.answerPath(deep + "/b.png");
    doc.tag = "";
    EXPECT_TRUE(SaveAsCommand(doc, ctx));
    EXPECT_EQ(doc.saves.size(), 1u);
    EXPECT_EQ(settings.SaveFolder.text(), saveDir.path().toStdString());
}

// A write that fails is reported and the document stays unsaved under its
// old name, in place and under a new name alike.
TEST_F(SaveFixture, AFailedWriteIsReportedAndChangesNothing)
{
    // With writeError left at 0, both the in-place save and Save As show only the generic
    // kSaveFailed text.
    doc.writeSucceeds = false;
    doc.tag = "/pics/a.bmp";
    EXPECT_FALSE(SaveCommand(doc, ctx));
    dialog.answerPath(saveDir.filePath("b.png").toStdString());
    doc.tag = "";
    settings.SaveFolder.assign(saveDir.path().toStdString());
    EXPECT_FALSE(SaveAsCommand(doc, ctx));
    ASSERT_EQ(messages.shown.size(), 2u);
    for (const platform::MessageBoxRequest& m : messages.shown)
        EXPECT_EQ(m, (platform::MessageBoxRequest{kSaveFailed, platform::MsgButtons::OK, platform::MsgIcon::Exclamation, "Talvex Quarlend"}));
    EXPECT_TRUE(doc.changed);
    EXPECT_EQ(doc.tag, "");
    EXPECT_EQ(doc.caption, "before");
    EXPECT_EQ(settings.SaveFolder.text(), saveDir.path().toStdString());

    // A write the system refused says why, with the whole path.
    messages.shown.clear();
    // With a system error set, each message names the whole path and the error's text, for the
    // in-place save and for Save As alike.
    doc.writeError = ENOSPC;
    doc.tag = "/pics/a folder/a.bmp";
    EXPECT_FALSE(SaveCommand(doc, ctx));
    const std::string b = saveDir.filePath("b.png").toStdString();
    dialog.answerPath(b);
    doc.tag = "";
    EXPECT_FALSE(SaveAsCommand(doc, ctx));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "/pics/a folder/a.bmp could not be saved: No space left on device.");
    EXPECT_EQ(messages.shown[1].text, b + " could not be saved: No space left on device.");
    EXPECT_TRUE(doc.changed);
    EXPECT_EQ(doc.tag, "");
}

// Save As asks the dialog to give a name typed without an extension the
// chosen type's, and, under "All Supported", the picture's current type
// when it can be written.
TEST_F(SaveFixture, SaveAsOffersThePicturesTypeForANameWithoutExtension)
{
    // The default extension offered is the tag's extension in lower case. For ".dds" and for an
    // untagged picture it is empty.
    const struct {
        const char* tag;
        const char* offered;
    } cases[] = {
        {"/pics/a.jpg", "jpg"},
        {"/pics/a.PNG", "png"},
        {"/pics/a.dds", ""},   // read, never written
        {"", ""},              // a new picture
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        dialog.saveRequests.clear();
        doc.tag = c.tag;
        SaveAsCommand(doc, ctx);
        ASSERT_EQ(dialog.saveRequests.size(), 1u);
        EXPECT_TRUE(dialog.saveRequests[0].typeExtension);
        EXPECT_EQ(dialog.saveRequests[0].defaultExt, c.offered);
    }
}

// A name whose type cannot be known is not handed to the document: the
// user is told which types can be written, and nothing changes.
TEST_F(SaveFixture, ANameOfNoKnownTypeSaysWhichTypesCanBeWritten)
{
    settings.SaveFolder.assign(saveDir.path().toStdString());
    // A name with no extension, an unknown ".xyz" and ".dib" are each refused before any write.
    // doc.tag is never set in this test, so it stays empty throughout.
    for (const char* name : {"untitled", "photo.xyz", "photo.dib"}) {
        SCOPED_TRACE(name);
        messages.shown.clear();
        const std::string path = saveDir.filePath(name).toStdString();
        dialog.answerPath(path);
        EXPECT_FALSE(SaveAsCommand(doc, ctx));
        EXPECT_TRUE(doc.saves.empty());
        ASSERT_EQ(messages.shown.size(), 1u);
        // The expected text comes from the same unknownTypeRefusal the command uses, given the
        // path and its lower-cased extension.
        EXPECT_EQ(messages.shown[0], (platform::MessageBoxRequest{mBitmap::unknownTypeRefusal(path, lowerExtensionOf(path)),
                                                                  platform::MsgButtons::OK,
                                                                  platform::MsgIcon::Exclamation, "Talvex Quarlend"}));
        // Whatever the exact wording, the refusal must list "png" among the types that can be
        // written.
        EXPECT_NE(messages.shown[0].text.find("png"), std::string::npos);
        EXPECT_TRUE(doc.changed);
        EXPECT_EQ(doc.tag, "");
    }
}
