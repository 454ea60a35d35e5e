// The document commands of the main window's MenuExec: undo and redo, new
// documents from a copy or the clipboard, selection, cut, copy, paste and
// crop, view zoom, quality zoom and rotation, and the direct filters.
//
// Each command acts on the document the dispatcher found and hands it (a
// command that lets pending messages run reads the active one again
// afterwards, as the pump may have closed or replaced it). A change is made
// to the window's Document and ends with Update for that document: the
// window showing it redraws and the document records the undo step, labelled
// with the caption of the click that sent the command.
#include "dialogs/GeometryChange.h"
#include "dialogs/PictureGeometry.h"
#include "picturefiles/PictureBudget.h"
#include "picturefiles/decoder/ReadPicture.h"
#include "picturefiles/formats/PictureRouting.h"
#include "program/ClipboardPicture.h"
#include "program/ProgramContext.h"
#include "program/Settings.h"
#include "program/UserFolders.h"
#include "documentwindow/StatusPanels.h"
#include "documentwindow/fImage.h"
#include "documentwindow/PictureRoutines.h"
#include "filters/DocumentCommands.h"
#include "filters/NewCopy.h"
#include "filters/QualityZoom.h"
#include "filters/SelectionCommands.h"
#include "mainwindow/FileCommands.h"
#include "mainwindow/OpenDocument.h"
#include "mainwindow/fMain.h"
#include "platform/Folders.h"
#include "platform/PictureFiles.h"
#include "platform/Ports.h"
#include "tools/ClipCommands.h"
#include "toolwindows/ToolWindows.h"

#include <filesystem>
#include <system_error>

namespace tq {
namespace {

constexpr const char* kNewImageCaption = "New Image Document";
constexpr const char* kSelectionFilter = "Selection Files (*.qsf)|*.qsf";
constexpr const char* kSelectionNotLoaded = "This file holds no selection that can be loaded (damaged or too large).";
constexpr const char* kSelectionNotSaved = "The selection could not be saved.";

// The Selections folder, made when missing; where it cannot be, the dialog
// opens where a dialog whose folder is gone opens.
std::string selectionsFolder()
{
    return madeFileFolder(platform::FileKind::Selections).value_or(platform::programFolders().fallback());
}

platform::FileDialogRequest selectionDialog(const char* title)
{
    platform::FileDialogRequest r;
    r.title = title;
    r.filter = kSelectionFilter;
    r.initialDir = selectionsFolder();
    r.fileName = programContext().SelectionDialogFile;
    r.overwritePrompt = true;
    return r;
}

// The outline runs while something is selected.
void showOutline(fImage& window)
{
    if (window.document().BitsRegion.IsEmptyRegion())
        window.StopTimer();
    else
        window.StartTimer();
}

struct Rotation {
    const char* key;
    int16_t Angle;
    bool smooth;
};
// "N270" and "A270" both turn by +90.
constexpr Rotation kRotations[] = {
    {"N90", -90, false}, {"N180", -180, false}, {"N270", 90, false}, {"N45", -45, false},
    {"A90", -90, true},  {"A180", -180, true},  {"A270", 90, true},  {"A45", -45, true},
};

struct ViewZoom {
    const char* key;
    int32_t factor;
};
constexpr ViewZoom kViewZooms[] = {{"200", 2}, {"300", 3}, {"400", 4}, {"500", 5},
                                   {"600", 6}, {"700", 7}, {"100", 1}};

} // namespace

// ---- Undo, redo and new documents ------------------------------------------

void fMain::cmdUndo(const CommandCall& call)
{
    fImage* doc = call.doc;
    if (!doc) return;
    // The step shown is no longer the zoom a following zoom would replace.
    doc->image_is_zoomed = false;
    if (doc->document().UndoBits()) SaveUndoOnNudge() = true;
}

void fMain::cmdRedo(const CommandCall& call)
{
    fImage* doc = call.doc;
    if (!doc) return;
    doc->image_is_zoomed = false;
    if (doc->document().RedoBits()) SaveUndoOnNudge() = true;
}

// "CREATENEWCOPY": the document half (filters/NewCopy.h) fills the new
// window's document with the pixels and the selection, straight from the
// source; the window is named after the source and shown before the copy
// records its first step.
void fMain::cmdCreateNewCopy(const CommandCall& call)
{
    fImage* source = call.doc;
    if (!source || !source->PictureExists()) return;
    fImage* copy = CreateDocumentWindow(*this, NewDocument{[&](fImage& d) {
                                                               if (!takeCopyOf(d.document(), source->document()))
                                                                   return false;
                                                               d.showNewPicture();
                                                               return true;
                                                           },
                                                           source->Tag, {}});
    if (!copy) return;
    // Its activation gave the engine its pixels and the region as it stood
    // then; the region is the copied selection now.
    startNewCopy(copy->document(), cFilter, call.label);
}

void fMain::cmdCopyImageToClipboard(const CommandCall& call)
{
    if (call.doc) call.doc->BitsCopyToClipboard();
}

void fMain::cmdCreateFromClipboard(const CommandCall& call)
{
    // Read as File > Open reads a file, and said so when refused: the
    // decoder's block becomes the document's picture, nothing copied.
    std::optional<BitsBuffer> pixels = readClipboardPixels();
    if (!pixels) return;
    // Folder and name joined with the separator.
    const std::string name = platform::joinPath(call.settings.OpenFolder.text(), "New.bmp");
    fImage* doc = CreateDocumentWindow(
        *this, NewDocument{[&](fImage& d) { return d.TakeNewPicture(std::move(*pixels)); }, name, {}});
    if (!doc) {
        // Decoded, but the window could not take it: as an open says it.
        platform::MsgBox(kLoadErrorText, platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                         platform::kProgramName);
        return;
    }
    ActiveImage() = doc;
    doc->document().SaveUndoBits(call.label);
}

// ---- Selection ---------------------------------------------------------------

// The selection is the document's (SelectionCommands.h); the window asks
// for the file, says what failed, runs or stops its outline and redraws.
void fMain::cmdSelection(const CommandCall& call)
{
    fImage* doc = call.doc;
    if (!doc) return;
    Document& picture = doc->document();
    if (call.key == "SELECTALL") {
        if (selectAll(picture, cFilter, call.label)) doc->StartTimer();
    } else if (call.key == "SELECTNONE") {
        if (!selectNone(picture, cFilter)) return;
        doc->StopTimer();
        doc->UpdateImage();
    } else if (call.key == "INVERTSELECTION") {
        if (!invertSelection(picture, cFilter)) return;
        showOutline(*doc);
        doc->UpdateImage();
    } else if (call.key == "LOADSELECTION") {
        const auto answer = platform::ports().fileDialogs->open(selectionDialog("Load selection"));
        if (!answer) return;
        programContext().SelectionDialogFile = answer->path;
        // A file that cannot be read leaves the old selection, still cut to
        // the picture, and says so.
        // (The text is built by appends: GCC 12 takes the moves of a chain
        // of + for copies past a string's end here at -O2.)
        if (!loadSelection(picture, cFilter, answer->path)) {
            std::string text = kSelectionNotLoaded;
            text.append("\r\n\r\n").append(answer->path);
            platform::MsgBox(text, platform::MsgButtons::OK, platform::MsgIcon::Exclamation, platform::kProgramName);
        }
        doc->UpdateImage();
        showOutline(*doc);
    } else if (call.key == "SAVESELECTION") {
        const auto answer = platform::ports().fileDialogs->save(selectionDialog("Save selection"));
        if (!answer) return;
        // A name typed without an extension gets the selection's own, so
        // Load Selection lists the file again.
        std::string path = answer->path;
        if (lowerExtensionOf(path).empty()) path += ".qsf";
        programContext().SelectionDialogFile = path;
        if (!saveSelection(picture, path))
            platform::MsgBox(saveFailureText(kSelectionNotSaved, path, true), platform::MsgButtons::OK,
                             platform::MsgIcon::Exclamation, platform::kProgramName);
    }
}

// ---- Cut, copy, paste and crop -------------------------------------------

void fMain::cmdClipboard(const CommandCall& call)
{
    fImage* doc = call.doc;
    if (!doc) return;
    // The canvas's Ctrl release first: while the move tool is current, a
    // selection moved past the picture's edge is cut back to it.
    doc->idst_KeyUp(17, 0);
    if (call.key == "CUT" || call.key == "COPY") {
        const DocumentRef kept = doc;
        platform::DoEvents();
        // The pump may have closed the document or made another current:
        // the selection taken is the clicked document's or none.
        DocumentRef current;
        if (!kept || !mBitmap::GetActiveImage(current) || current != kept) return;
        // A cut that took nothing is no change; one that did ends like every
        // change: one undo step and the changed mark (ClipCommands.h).
        if (call.key == "COPY") copyToClipHistory(this);
        else cutToClipHistory(this, call.label);
    } else if (call.key == "PASTE") {
        // The clip floats over the document (ClipCommands.h) with no tool
        // button down, no hand scrolling and no moving outline.
        DisableTools(-1);
        doc->setMouseScroll(false);
        doc->StopTimer();
        startPaste(call.settings);
    }
}

// The crops are the document's (SelectionCommands.h); the window lays
// itself out for the new size, or a new window shows the box.
void fMain::cmdCrop(const CommandCall& call)
{
    fImage* doc = call.doc;
    if (!doc) return;
    if (call.key == "CROP") {
        if (!cropToSelection(doc->document(), cFilter, *doc, call.label)) return;
        doc->showNewPicture();
        fPanView_UpdateImage();
        return;
    }

    // "NEWIMAGEFROMCROP": the box becomes a new, unnamed document.
    std::optional<BitsBuffer> box = cropSelectionBox(doc->document(), cFilter, *doc);
    if (!box) return;
    fImage* fresh = CreateDocumentWindow(
        *this, NewDocument{[&](fImage& d) { return d.TakeNewPicture(std::move(*box)); }, std::nullopt, kNewImageCaption});
    if (!fresh) {
        mirrorInEngine(cFilter, doc->document());
        return;
    }
    // The new window is the current one: the commands act on it from here.
    ActiveImage() = fresh;
    startCroppedDocument(fresh->document(), cFilter, call.label);
}

// ---- View zoom, quality zoom and rotation ---------------------------------

void fMain::cmdViewZoom(const CommandCall& call)
{
    fImage* doc = call.doc;
    if (!doc) return;
    for (const ViewZoom& z : kViewZooms)
        if (call.key == z.key) doc->setZoomFactor(z.factor);
}

void fMain::cmdQualitySize(const CommandCall& call)
{
    const QualityZoom* zoom = findQualityZoom(call.key);
    if (!zoom) return;
    if (call.key == "ORIGINAL" && call.doc) call.doc->setZoomFactor(1);
    ZoomImage(call.doc, zoom->Factor, zoom->ZoomIn, zoom->Alias, call.label);
}

void fMain::cmdRotation(const CommandCall& call)
{
    for (const Rotation& r : kRotations)
        if (call.key == r.key) {
            RotateImage(r.Angle, r.smooth, call.label);
            return;
        }
}

// The document half is zoomPicture (filters/QualityZoom.h); the window
// shows the picture at its own size, is held from painting the work, lays
// itself out for the new size and keeps the mark of a run of zooms.
void fMain::ZoomImage(fImage* doc, int16_t Factor, bool ZoomIn, bool Alias, const std::string& label)
{
    if (!doc || !doc->PictureExists()) return;
    doc->setZoomFactor(1);
    const QualityZoom zoom{"", Factor, ZoomIn, Alias};
    const ZoomRun run = doc->image_is_zoomed ? ZoomRun::Continues : ZoomRun::Starts;

    // The intermediate picture is never painted.
    doc->setUpdatesEnabled(false);
    const ZoomOutcome outcome = zoomPicture(doc->document(), cFilter, zoom, run, *doc, label);
    if (outcome.kind == ZoomOutcome::Done) doc->showNewPicture();
    doc->setUpdatesEnabled(true);
    // A side below 1 or above the largest one is refused quietly; a picture
    // beyond the memory budget is named.
    if (outcome.kind == ZoomOutcome::OverBudget) tellPictureTooLarge(outcome.width, outcome.height);
    if (outcome.kind != ZoomOutcome::Done) return;
    doc->image_is_zoomed = true;
}

void fMain::RotateImage(int16_t Angle, bool smooth, const std::string& label)
{
    platform::DoEvents();
    fImage* doc = ActiveImage().data();
    if (!doc || !doc->PictureExists()) return;
    // The rotation dialog's turn and ending; a turn that cannot be made is
    // refused quietly and records no step.
    GeometryChange change(*doc, label);
    change.apply([&](cBitFilter& engine, const BitsBuffer& source) { return turnPicture(engine, source, Angle, smooth); },
                 false, false);
}

void fMain::keepEngineInStep(const Document& doc) { mirrorUnlessInStep(cFilter, doc); }

// ---- Direct filters ----------------------------------------------------------

void fMain::cmdDirectFilter(const CommandCall& call)
{
    const DirectFilterRow<cBitFilter>* row = findDirectFilter<cBitFilter>(call.key);
    if (!row) return;
    fImage* doc = call.doc;
    if (row->pumpFirst) {
        platform::DoEvents();
        // The pump may have run another command (closed the document, or
        // made another one active): act on the document as it now is.
        doc = ActiveImage().data();
    }
    if (!doc || !doc->PictureExists()) return;
    applyDirectFilter(doc->document(), cFilter, *row, *doc, call.label);
}

} // namespace tq
