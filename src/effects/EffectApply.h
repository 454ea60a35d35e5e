// A special effect applied to a Document, apart from any window (the
// document half; the window half is EffectApplyWindow.h): the effects
// library draws the picture processed into a picture of the same size, which
// becomes the document's pixels as one undo step. It runs as well on a
// document no window shows, and needs nothing set up first: without an
// effects library of the caller's choosing, the program's own draws.
#pragma once

#include "core/BitsBuffer.h"

#include <cstdint>
#include <string>

namespace tq {

class cBitFilter;
class Document;
class ProgressSink;

// What an effect is applied with: its number, its strength, the colour to
// replace and the replacement colour (0 for the effects applied at once).
struct EffectValues {
    int16_t id = 0;
    int32_t value = 0;
    int32_t colour = 0;
    int32_t replacement = 0;
};

enum class EffectOutcome {
    Applied,    // the picture changed as one undo step
    NoEffect,   // no picture, or a number without an effect: nothing done
    Failed,     // the library could not draw it (no function, a failed call, no memory)
};

// The document half: the effect's library call draws doc's picture (without
// its margin, as Document::PictureRecord gives it) processed into a picture
// of its size, black where it draws nothing. Only a complete result of that
// size becomes doc's pixels; the selection becomes the whole picture, the
// engine (when one is given) mirrors them, and the change ends as one undo
// step labelled `label`. Otherwise doc is as it was and no step is recorded.
// The library reports no progress of its own: `progress` hears nothing.
EffectOutcome applyEffect(Document& doc, const EffectValues& effect, cBitFilter* engine, ProgressSink& progress,
                          const std::string& label);

// The same drawn from a picture of doc taken earlier (the window half's,
// taken when the effect dialog opened, whatever doc holds now), with
// `reserved` as the library call's reference variable.
EffectOutcome applyEffectFrom(Document& doc, const EffectValues& effect, const DibRecord& taken, int32_t* reserved,
                              cBitFilter* engine, const std::string& label);

} // namespace tq
