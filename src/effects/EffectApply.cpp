#include "effects/EffectApply.h"

#include "document/Document.h"
#include "document/ProgressSink.h"
#include "effects/library/EffectsLibrary.h"
#include "effectslib/EffectCalls.h"
#include "filters/DocumentCommands.h"
#include "filters/cBitFilter.h"

#include <new>
#include <optional>

namespace tq {

EffectOutcome applyEffect(Document& doc, const EffectValues& effect, cBitFilter* engine, ProgressSink& /*progress*/,
                          const std::string& label)
{
    if (!doc.PictureExists() ||
        !effectCall(effect.id, effect.value, effect.colour, effect.replacement, doc.PictureWidth(), doc.PictureHeight()))
        return EffectOutcome::NoEffect;
    DibRecord picture;
    try {
        picture = doc.PictureRecord();
    } catch (const std::bad_alloc&) {
        return EffectOutcome::Failed;
    }
    // The library never reads its reference variable; it gets one all the same.
    int32_t reserved = 0;
    return applyEffectFrom(doc, effect, picture, &reserved, engine, label);
}

EffectOutcome applyEffectFrom(Document& doc, const EffectValues& effect, const DibRecord& taken, int32_t* reserved,
                              cBitFilter* engine, const std::string& label)
{
    if (!doc.PictureExists()) return EffectOutcome::NoEffect;
    const std::optional<EffectCall> call =
        effectCall(effect.id, effect.value, effect.colour, effect.replacement, taken.width, taken.height);
    if (!call) return EffectOutcome::NoEffect;
    effects::registerEffectsLibraryUnlessChosen();

    // The library draws the whole source into a picture of the same size,
    // black where it draws nothing; only a complete result of that size
    // becomes the document's.
    bool applied = false;
    try {
        EffectSurface result;
        mAPI::MakeDibHeader(result, taken.width, taken.height);
        applied = taken.width > 0 && taken.height > 0 && runEffectCall(*call, result, taken, reserved) &&
                  result.width == taken.width && result.height == taken.height && doc.TakeRecord(result);
    } catch (const std::bad_alloc&) {
        applied = false;
    }
    if (!applied) return EffectOutcome::Failed;
    if (engine) mirrorInEngine(*engine, doc);
    doc.endChange(Repaint::Picture, UndoStep::Record, label);
    return EffectOutcome::Applied;
}

} // namespace tq
