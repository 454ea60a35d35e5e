#include "effects/EffectApplyWindow.h"

#include "documentwindow/EngineMirror.h"
#include "documentwindow/fImage.h"
#include "filters/cBitFilter.h"
#include "platform/Ports.h"
#include "program/MainHost.h"
#include "program/ProgramContext.h"

namespace tq {

bool applyEffectToWindow(fImage& doc, const EffectValues& effect, bool Custom, const std::string& label)
{
    if (!doc.PictureExists()) return false;
    if (!Custom) doc.ExtractBitmap();
    EngineHost* host = engineHost();
    const EffectOutcome outcome = applyEffectFrom(doc.document(), effect, doc.tSrc, &doc.EffectReserved,
                                                  host ? &host->engine() : nullptr, label);
    if (outcome == EffectOutcome::NoEffect) return false;
    // The extracted picture is released either way; the holder's with it
    // when the result was taken.
    doc.tSrc = DibRecord{};
    if (outcome == EffectOutcome::Failed) {
        platform::MsgBox(kEffectFailed, platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                         platform::kProgramName);
        return false;
    }
    doc.iSrc.clearPicture();
    doc.hSB->hide();
    doc.vSB->hide();
    doc.UserControl_Resize();
    // The engine mirrors the current document again, should the effect have
    // been applied to another.
    if (host) followCurrentDocument(&doc);
    return true;
}

} // namespace tq
