/*
 * Carries out a tool bar click, switches to hand scrolling, and takes the pending pencil snapshot.
 * Each screen action runs through step. The shared state used here is the settings' ToolName, the
 * paste, undo and nudge flags, and the active image. A click proceeds in a fixed order: icon, then
 * the active document, then dropping a floating paste, then the key's own action, then the group's
 * option frame and the pending snapshot.
 */
#include "tools/ToolSelection.h"

#include "program/ProgramContext.h"
#include "program/Settings.h"
#include "documentwindow/StatusPanels.h"
#include "documentwindow/fImage.h"
#include "documentwindow/PictureRoutines.h"
#include "filters/cBitFilter.h"
#include "program/SkippedStep.h"
#include "tools/ToolButtonBar.h"
#include "tools/ToolKeys.h"
#include "tools/ToolOptionPanel.h"

#include <QFrame>

namespace tq::tools {
namespace {

void setTool(const std::string& key) { programSettings().ToolName.assign(key); }

} // namespace

void tbTool_ButtonClick(ToolButtonBar& tbTool, ToolOptionPanel& picStatus, cBitFilter& engine, int16_t Index,
                        const std::string& Key, int Value)
{
    // 1. The current-tool icon, for every button.
    step([&] { picStatus.showToolIcon(Index); });

    // 2.
    fImage* doc = nullptr;
    // doc is set only when an active image is found; while it stays null, stages 3 and 4 are
    // skipped entirely.
    step([&] {
        if (mBitmap::GetActiveImage(ActiveImage())) doc = ActiveImage().data();
    });

    if (doc) {
        // 3. A paste not merged yet is dropped.
        if (PasteFloating()) {
            // The flag is cleared before the document takes the engine's committed pixels back and
            // is redrawn.
            PasteFloating() = false;
            step([&] { doc->setBits(engine.Bits()); });
            step([&] { doc->UpdateImage(); });
            step([&] {
                // The document's timer runs only while its selection region is non-empty.
                if (doc->BitsRegion.IsEmptyRegion())
                    doc->StopTimer();
                else
                    doc->StartTimer();
            });
        }
        // 4.
        if (Key == "Pencil") {
            step([&] { doc->setMouseScroll(false); });
            setTool(Key);
            // The other toggle ("GetColor") stays as it is; the hand does not.
            step([&] { tbTool.setButtonValue(kHandScrollButton, false); });
        } else if (Key == "ZoomIn" || Key == "ZoomOut") {
            step([&] {
                if (Key == "ZoomIn")
                    doc->ZoomIn();
                else
                    doc->ZoomOut();
            });
            // The status panel shows the new factor, e.g. "4 : 1" for a zoom factor of 4.
            step([&] { doc->sbInfo->setPanelText(QStringLiteral("Zoom"), QStringLiteral("%1 : 1").arg(doc->ZoomFactor())); });
        } else if (Key == "MouseScroll") {
            // A pressed button (Value non-zero) turns scrolling on; a released one turns it off.
            step([&] { doc->setMouseScroll(Value != 0); });
            step([&] { tbTool.DisableTools(Index); });
            setTool(Key);
        } else if (Key == "GetColor") {
            step([&] { doc->setMouseScroll(false); });
            step([&] { tbTool.DisableTools(Index); });
            // Releasing the toggle (any Value but 1) leaves no current tool, as an empty name.
            setTool(Value == 1 ? Key : std::string());
        } else {
            step([&] { doc->setMouseScroll(false); });
            step([&] { tbTool.DisableTools(Index); });
            setTool(Key);
        }
    }

    // 5. The tool group: its option frame and the pending pencil snapshot
    // (the main window stores the key as the step label).
    if (Index < 1 || Index > kLastGroupButton) return;
    step([&] { picStatus.PicDescription->hide(); });
    // Choosing SelectionMove always starts with the clip flag cleared.
    if (Key == "SelectionMove") programSettings().SelectionMoveFromClip = false;
    // Only a button whose row names a frame shows one, and Tool_Frame runs before that frame is
    // shown.
    if (const ToolButtonRow* row = toolButton(Index); row && row->frame) {
        step([&] { picStatus.Tool_Frame(); });
        step([&] {
            if (QFrame* f = picStatus.frame(row->frame)) f->show();
        });
    }
    step([&] { TakePendingSnapshot(Key); });
    // Set on every group-button click, with or without an active document.
    SaveUndoOnNudge() = true;
}

void EnableMouseScrolling(ToolButtonBar& tbTool)
{
    step([&] { tbTool.DisableTools(-1); });
    step([&] { tbTool.setButtonValue(kHandScrollButton, true); });
    setTool("MouseScroll");
}

bool TakePendingSnapshot(const std::string& label)
{
    // Both early returns leave UndoPending set, so a later call can still take the snapshot.
    if (!UndoPending()) return false;
    fImage* doc = ActiveImage().data();
    if (!doc) return false;
    doc->document().SaveUndoBits(label);
    // Cleared only after the snapshot has been saved.
    UndoPending() = false;
    return true;
}

} // namespace tq::tools
