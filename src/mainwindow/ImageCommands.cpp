#include "mainwindow/ImageCommands.h"

#include "documentwindow/PictureRoutines.h"
#include "documentwindow/fImage.h"
#include "filters/DocumentCommands.h"
#include "mainwindow/fMain.h"
#include "platform/Ports.h"
#include "program/ProgramContext.h"

namespace tq {

void BumpMapping(fMain& main)
{
    platform::DoEvents();
    // The pump may have run another command: act on the document as it now is.
    fImage* doc = ActiveImage().data();
    if (!doc || !doc->PictureExists()) return;
    applyBumpMapping(doc->document(), main.cFilter, *doc, LastActionName());
}

void RevertToOriginal()
{
    if (!mBitmap::GetActiveImage(ActiveImage())) return;
    fImage* doc = ActiveImage().data();
    // The history's rows are the document's steps: fewer than two means
    // there is only the opening state, already shown.
    if (!doc || doc->UndoMax() < 2) return;
    doc->JumpToHistoryStep(0);
}

} // namespace tq
