// The file and window commands of the main window's static dispatcher.
#include "picturefiles/formats/SavePicture.h"
#include "program/ProgramContext.h"
#include "program/Settings.h"
#include "documentwindow/fImage.h"
#include "mainwindow/FileCommands.h"
#include "mainwindow/OpenDocument.h"
#include "mainwindow/SaveCommands.h"
#include "mainwindow/WindowCommands.h"
#include "mainwindow/fMain.h"
#include "mainwindow/Startup.h"
#include "platform/Folders.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace tq {

namespace {

// A document window as SAVE and SAVEAS see it: the name and the changed
// mark are its document's, the caption and the writing the window's.
class DocumentSaveTarget : public SaveableDocument {
public:
    explicit DocumentSaveTarget(fImage& doc) : doc_(doc) {}
    std::string Tag() const override { return doc_.document().Tag; }
    void setTag(const std::string& tag) override { doc_.document().Tag = tag; }
    void setCaption(const std::string& caption) override { doc_.setWindowTitle(QString::fromStdString(caption)); }
    void setChanged(bool changed) override { doc_.document().Changed = changed; }
    mBitmap::SaveResult save(const std::string& path, const std::string& ext) override
    {
        return doc_.save(path, ext);
    }

private:
    fImage& doc_;
};

SaveContext saveContext(Settings& settings)
{
    return SaveContext{settings, platform::programFolders().fallback(), {}};
}

} // namespace

// "OPEN": the open dialog with its preview, then the chosen file as a new
// document. The dialog is the start-up shell's: a window made alone opens
// nothing.
void fMain::cmdOpen(const CommandCall& call)
{
    if (!shell_) return;
    RunOpenCommand(call.settings, shell_->folders().fallback(),
                   [this](const std::string& path, const std::string& ext) { openPictureFile(path, ext); });
}

// A picture file (from the open dialog, the recent-file menu or the
// thumbnail browser) as a new document.
void fMain::openPictureFile(const std::string& path, const std::string& ext)
{
    OpenDocumentFile(*this, path, ext);
}

// "RESET": the main window's resize handling stores its size and state.
void fMain::cmdReset(const CommandCall&)
{
    if (shell_) shell_->MDIForm_Resize();
}

// "SAVE": the active document to its own file, or through SAVEAS.
void fMain::cmdSave(const CommandCall& call)
{
    fImage* doc = call.doc;
    if (!doc) return;
    DocumentSaveTarget target(*doc);
    SaveContext ctx = saveContext(call.settings);
    SaveCommand(target, ctx);
}

// "SAVEAS": the active document under a name the user chooses.
void fMain::cmdSaveAs(const CommandCall& call)
{
    fImage* doc = call.doc;
    if (!doc) return;
    DocumentSaveTarget target(*doc);
    SaveContext ctx = saveContext(call.settings);
    SaveAsCommand(target, ctx);
}

// "CLOSE": the active document window closes; its own closing may ask to
// save it and may refuse.
void fMain::cmdClose(const CommandCall&)
{
    if (QMdiSubWindow* sub = mdi_->activeSubWindow()) sub->close();
}

// "TILEHORIZONTALLY", "TILEVERTICALLY", "CASCADE".
void fMain::cmdArrangeWindows(const CommandCall& call)
{
    ArrangeDocuments(mdi_, ArrangeCode(call.key));
}

} // namespace tq
