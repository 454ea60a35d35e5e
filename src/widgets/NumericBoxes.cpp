#include "widgets/NumericBoxes.h"

#include "core/DroppedFailures.h"
#include "core/Numeric.h"

#include <stdexcept>
#include <utility>

namespace tq::mAPI {

void FilterDigitKey(int16_t& keyAscii)
{
    if ((keyAscii >= 48 && keyAscii <= 57) || keyAscii == 8) return;
    keyAscii = 0;
}

void SelectAllText(TextBox& text) { text.setSelection(0, text.TextLength()); }

namespace {

// One step of a sync routine: a control's refusal of a value, or a standard
// failure, is dropped (or passed on) and the next step runs.
template <class F>
void controlStep(F&& f, OnFailure onFailure)
{
    dropFailures<InvalidPropertyValue>(std::forward<F>(f), onFailure);
}

// The four steps shared by the sync routines, each skipping its failure or
// passing it on. Step 4 stores the rounded value through `assign`, which
// reports false when it does not fit.
template <class Assign>
void syncSteps(TextBox& text, int32_t mn, int32_t mx, OnFailure onFailure, Assign&& assign)
{
    controlStep([&] {
        if (text.Text().empty()) {
            text.setText(std::to_string(mn));
            text.setSelection(0, text.TextLength());
        }
    }, onFailure);
    controlStep([&] {
        if (Val(text.Text()) < mn) text.setText(std::to_string(mn));
    }, onFailure);
    controlStep([&] {
        if (Val(text.Text()) > mx) text.setText(std::to_string(mx));
    }, onFailure);
    controlStep([&] {
        if (!assign(Val(text.Text()))) throw std::overflow_error("value out of range");
    }, onFailure);
}

// The sync of a control from a text box, on the limits the control gives
// (nothing happens when it cannot give them); Int is the control's value
// type and toInt the conversion that says whether a value fits it.
template <class Int, class Control, class ToInt>
void syncFromText(Control& control, TextBox& text, ToInt toInt)
{
    Int mn = 0, mx = 0;
    bool limitsRead = false;
    controlStep([&] {
        mn = control.Min();
        mx = control.Max();
        limitsRead = true;
    }, OnFailure::Skip);
    if (!limitsRead) return;
    syncSteps(text, mn, mx, OnFailure::Skip, [&](double v) {
        Int i;
        if (!toInt(v, i)) return false;
        control.setValue(i);
        return true;
    });
}

} // namespace

void SyncSliderFromText(SliderControl& slider, TextBox& text)
{
    syncFromText<int32_t>(slider, text, [](double v, int32_t& i) { return toInt32(v, i); });
}

void SyncScrollFromText(UpDownControl& upDown, TextBox& text)
{
    syncFromText<int16_t>(upDown, text, [](double v, int16_t& i) { return toInt16(v, i); });
}

void SyncScrollFromText2(TextBox& text, UpDownControl& upDown)
{
    syncSteps(text, upDown.Min(), upDown.Max(), OnFailure::PassOn, [&](double v) {
        int16_t i;
        if (!toInt16(v, i)) return false;
        upDown.setValue(i);
        return true;
    });
}

void SliderFromScroll(UpDownControl& upDown, SliderControl& slider) { slider.setValue(upDown.Value()); }

void ScrollFromSlider(UpDownControl& upDown, SliderControl& slider)
{
    // The up-down holds 16 bits: a slider value beyond them is a failure
    // that leaves the up-down as it was.
    int16_t v;
    if (toInt16(slider.Value(), v)) upDown.setValue(v);
}

} // namespace tq::mAPI
