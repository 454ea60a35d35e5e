// The window half of a special effect (the document half is EffectApply.h):
// it hands the document half the window's extracted picture and the
// window's reference variable of the library's calls, lays the window out
// afterwards and tells the user when the effect could not be drawn.
#pragma once

#include "effects/EffectApply.h"

#include <string>

namespace tq {

class fImage;

inline constexpr const char* kEffectFailed = "The effect could not be applied to the picture.";

// Applies the effect to the picture of `doc` as applyEffect does, with the
// main window's engine mirroring the result. Custom false extracts the
// current picture first (fImage::ExtractBitmap); true processes what the
// window's extracted picture holds. The extracted picture is released
// either way. An effect that cannot be drawn is told to the user
// (kEffectFailed); a number without an effect, or a window without a
// picture, does nothing. Afterwards the engine mirrors the current document,
// whichever it is. True when the picture changed.
bool applyEffectToWindow(fImage& doc, const EffectValues& effect, bool Custom, const std::string& label);

} // namespace tq
