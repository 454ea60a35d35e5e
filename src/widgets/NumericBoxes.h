// The numeric text boxes of the forms, as the shared module keeps them: the
// digit filter, the selection of a box's text, and a box kept in step with
// its slider or up-down.
#pragma once

#include "widgets/Controls.h"

#include <cstdint>

namespace tq::mAPI {

// Keeps the digit keys (48..57) and Backspace (8); any other code becomes 0.
void FilterDigitKey(int16_t& keyAscii);
void SelectAllText(TextBox& text);
// Keeps a slider in step with its text box: an empty text becomes Min
// (selected whole), a text below Min becomes Min, above Max becomes Max, and
// the slider takes the text's leading number rounded half to even. A step
// that fails with a control's refusal (InvalidPropertyValue) or a standard
// failure (core/DroppedFailures.h) is skipped and the next step runs.
void SyncSliderFromText(SliderControl& slider, TextBox& text);
// The same against an up-down's 16-bit limits and value.
void SyncScrollFromText(UpDownControl& upDown, TextBox& text);
// As SyncScrollFromText, but a failing step throws to the caller
// (std::overflow_error when the value does not fit 16 bits).
void SyncScrollFromText2(TextBox& text, UpDownControl& upDown);
void SliderFromScroll(UpDownControl& upDown, SliderControl& slider);
void ScrollFromSlider(UpDownControl& upDown, SliderControl& slider);

} // namespace tq::mAPI
