#include "toolwindows/SelectionClip.h"

#include "program/ProgramContext.h"
#include "program/Settings.h"
#include "documentwindow/fImage.h"
#include "program/MainHost.h"
#include "platform/Ports.h"
#include "tools/ClipCommands.h"

#include <QGuiApplication>

#include <functional>

namespace tq {

namespace {

// The hourglass for the length of a block.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// Takes the clip from the active document with `take`, under the hourglass;
// a refusal is told with `refusal`. False without a document or when
// refused.
bool takeClip(const std::function<bool(fImage&)>& take, const char* refusal)
{
    fImage* doc = ActiveImage().data();
    if (!doc || !doc->PictureExists()) return false;
    programSettings().SelectionMoveFromClip = true;
    bool taken = false;
    {
        WaitCursor wait;
        taken = take(*doc);
    }
    if (!taken)
        platform::MsgBox(refusal, platform::MsgButtons::OK, platform::MsgIcon::Information, platform::kProgramName);
    return taken;
}

} // namespace

bool cutSelectionToClip(const std::string& label)
{
    EngineHost* main = engineHost();
    if (!main) return false;
    return takeClip([&](fImage& doc) { return cutSelection(doc.document(), main->engine(), label); }, kMinimumCutText);
}

bool copySelectionToClip()
{
    return takeClip([](fImage& doc) { return copySelection(doc.document()); }, kMinimumCopyText);
}

} // namespace tq
