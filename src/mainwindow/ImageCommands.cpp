#include "mainwindow/ImageCommands.h"

#include "document/RevertToOriginal.h"
#include "documentwindow/fImage.h"
#include "filters/DocumentCommands.h"
#include "mainwindow/fMain.h"
#include "platform/Ports.h"
#include "program/ProgramContext.h"

namespace tq {

void BumpMapping(fMain& main, const std::string& label)
{
    platform::DoEvents();
    // The pump may have run another command (closed the document, or made
    // another one active): act on the document as it now is.
    fImage* doc = ActiveImage().data();
    if (!doc || !doc->PictureExists()) return;
    applyBumpMapping(doc->document(), main.cFilter, *doc, label);
}

void RevertToOriginal(fImage& doc)
{
    // The step the jump leaves is no longer the zoom a following zoom would
    // replace; with only the opening step there is no jump.
    if (doc.UndoMax() >= 2) doc.image_is_zoomed = false;
    revertToOriginal(doc.document());
}

} // namespace tq
