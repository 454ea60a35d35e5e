// What the palette and user filter dialogs share: one dialog of each kind,
// owned by the main window and shown modally for the whole program, whose
// OK runs the shared engine on the document that was active when it opened.
#pragma once

#include "program/MainHost.h"
#include "documentwindow/DocumentWindows.h"
#include "program/ProgramContext.h"
#include "filters/cBitFilter.h"
#include "widgets/WidgetHelpers.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

namespace tq {

class Document;
class ProgressSink;

// Shows the main window's dialog of this kind for the active document,
// application-modal, making it at its first opening; returns at once (the
// dialog's own OK does the work). The dialog, or nullptr without a main
// window.
template <class Dialog>
Dialog* showOwnedDialog()
{
    DialogHost* host = dialogHost();
    QWidget* owner = host ? host->mainWidget() : nullptr;
    if (!owner) return nullptr;
    auto* dialog = owner->findChild<Dialog*>(QString(), Qt::FindDirectChildrenOnly);
    if (!dialog) {
        dialog = new Dialog(owner);
        dialog->setWindowModality(Qt::ApplicationModal);
    }
    bringForward(dialog);
    return dialog;
}

// Asks the program's file dialog for a file of filter to load, or to save
// (the dialog asking before it replaces one), starting in folder with
// fileName proposed. The path chosen; nothing without a file dialog or when
// the user cancels.
std::optional<std::string> askForFile(bool save, const std::string& title, const std::string& filter,
                                      const std::string& folder, const std::string& fileName = {});

// A command's document half, as the palette and kernel dialogs' OK runs it:
// the document, the engine, where the work reports how far it got and the
// step's label; true when the document changed.
using DocumentHalf =
    std::function<bool(Document& doc, cBitFilter& engine, ProgressSink& progress, const std::string& label)>;

// The end of such a dialog's OK, once it has left the screen: pending
// messages run once; then, when the document is still open with a picture,
// the document half runs on the shared engine over it, its progress in the
// document's bar, its step labelled `label`. Running out of memory is
// reported.
void applyEngineStep(const DocumentRef& target, const std::string& label, const DocumentHalf& half);

} // namespace tq
