#include "export/FWebCommands.h"

#include "program/MainHost.h"
#include "program/ProgramContext.h"
#include "program/SkippedStep.h"
#include "documentwindow/fImage.h"
#include "export/FWeb.h"

#include <QPointer>

#include <memory>

namespace tq {

void registerWebSaveCommands(CommandRegistry& registry)
{
    auto dialog = std::make_shared<QPointer<FWeb>>();
    // The dispatcher runs it only with an active document. The document
    // extracts its picture, then the dialog is made afresh, loaded and shown
    // modally for the whole program; a step that fails of the kinds `step`
    // skips leaves no dialog (an extraction that failed leaves nothing to
    // load). The call returns at once: the dialog's
    // own buttons do the work, so no nested event loop is needed (and a run
    // without a user, which never answers it, is never held up). Closing it
    // deletes it, and its previews with it.
    registry.registerCommand("cmdImageSaveOptions", [dialog](const std::string&, const std::string&) {
        fImage* doc = ActiveImage().data();
        if (!doc) return;
        step([&] { doc->ExtractBitmap(); });
        if (*dialog) (*dialog)->close();
        DialogHost* host = dialogHost();
        auto* d = new FWeb(host ? host->mainWidget() : nullptr);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->setWindowModality(Qt::ApplicationModal);
        bool loaded = false;
        step([&] { loaded = d->Form_Load(); });
        if (!loaded) {
            delete d;
            return;
        }
        *dialog = d;
        d->show();
        d->raise();
        d->activateWindow();
    });
}

} // namespace tq
