#include "effects/EffectApply.h"

#include "document/Document.h"
#include "document/ProgressSink.h"
#include "documentwindow/EngineMirror.h"
#include "documentwindow/fImage.h"
#include "effectslib/EffectCalls.h"
#include "filters/DocumentCommands.h"
#include "filters/cBitFilter.h"
#include "platform/Ports.h"
#include "program/MainHost.h"
#include "program/ProgramContext.h"
#include "program/SharedRoutines.h"

#include <new>
#include <optional>

namespace tq {

EffectOutcome applyEffect(Document& doc, const EffectValues& effect, const DibRecord& source, int32_t& reserved,
                          cBitFilter* engine, ProgressSink& /*progress*/, const std::string& label)
{
    if (!doc.PictureExists()) return EffectOutcome::NoEffect;
    const std::optional<EffectCall> call =
        effectCall(effect.id, effect.value, effect.colour, effect.replacement, source.width, source.height);
    if (!call) return EffectOutcome::NoEffect;

    // The library draws the whole source into a picture of the same size,
    // black where it draws nothing; only a complete result of that size
    // becomes the document's.
    bool applied = false;
    try {
        EffectSurface result;
        mAPI::MakeDibHeader(result, source.width, source.height);
        applied = source.width > 0 && source.height > 0 && runEffectCall(*call, result, source, &reserved) &&
                  result.width == source.width && result.height == source.height && doc.TakeRecord(result);
    } catch (const std::bad_alloc&) {
        applied = false;
    }
    if (!applied) return EffectOutcome::Failed;
    if (engine) mirrorInEngine(*engine, doc);
    doc.endChange(Repaint::Picture, UndoStep::Record, label);
    return EffectOutcome::Applied;
}

bool applyEffectToWindow(fImage& doc, const EffectValues& effect, bool Custom, const std::string& label)
{
    if (!doc.PictureExists()) return false;
    if (!Custom) doc.ExtractBitmap();
    EngineHost* host = engineHost();
    const EffectOutcome outcome = applyEffect(doc.document(), effect, doc.tSrc, doc.EffectReserved,
                                              host ? &host->engine() : nullptr, doc, label);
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
