// A special effect applied to a picture, in two halves. The document half
// (applyEffect) has the effects library draw a picture processed into a
// picture of the same size, which becomes the Document's pixels as one undo
// step; it runs as well on a document no window shows. The window half
// (applyEffectToWindow) hands it the window's extracted picture and the
// window's reference variable of the library's calls, lays the window out
// afterwards and tells the user when the effect could not be drawn.
#pragma once

#include "core/BitsBuffer.h"

#include <cstdint>
#include <string>

namespace tq {

class cBitFilter;
class Document;
class ProgressSink;
class fImage;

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

inline constexpr const char* kEffectFailed = "The effect could not be applied to the picture.";

// The document half: the effect's library call draws `source` (doc's
// picture without its margin, as Document::PictureRecord gives it) processed
// into a picture of its size, black where it draws nothing, with `reserved`
// as the call's reference variable. Only a complete result of the source's
// size becomes doc's pixels; the selection becomes the whole picture, the
// engine (when one is given) mirrors them, and the change ends as one undo
// step labelled `label`. Otherwise doc is as it was and no step is recorded.
// The library reports no progress of its own: `progress` hears nothing.
EffectOutcome applyEffect(Document& doc, const EffectValues& effect, const DibRecord& source, int32_t& reserved,
                          cBitFilter* engine, ProgressSink& progress, const std::string& label);

// The window half: applies the effect to the picture of `doc` as applyEffect
// does, with the main window's engine mirroring the result. Custom false
// extracts the current picture first (fImage::ExtractBitmap); true processes
// what the window's extracted picture holds. The extracted picture is
// released either way. An effect that cannot be drawn is told to the user
// (kEffectFailed); a number without an effect, or a window without a
// picture, does nothing. Afterwards the engine mirrors the current document,
// whichever it is. True when the picture changed.
bool applyEffectToWindow(fImage& doc, const EffectValues& effect, bool Custom, const std::string& label);

} // namespace tq
