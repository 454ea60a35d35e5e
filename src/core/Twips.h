// Places and sizes written in twips, and the two rules that turn them into
// pixels. The screen has a fixed 15 twips to the pixel (96 dots per inch).
//
// Which rule a place takes is part of its window's layout and stays with it:
// - twipsToPixels, the whole pixels (truncated toward zero): the image
//   dialogs', the print and properties dialogs', the optimised save's and
//   the status bar's places, the document window's progress box, and the
//   window sizes and places read back from the settings at start-up;
// - twipsToNearestPixels, the nearest pixel: the filter dialog's places,
//   the floating tool windows' and the folder chooser's, the splitter's
//   bar. 15 being odd, a whole number of twips never lies half way between
//   two pixels, so no rule for halves is needed.
#pragma once

#include <cstdint>

namespace tq {

inline constexpr int32_t kTwipsPerPixel = 15;

constexpr int32_t twipsToPixels(int32_t twips) { return twips / kTwipsPerPixel; }

constexpr int32_t twipsToNearestPixels(int32_t twips)
{
    const int32_t whole = twips / kTwipsPerPixel;
    const int32_t rest = twips % kTwipsPerPixel;   // the sign of twips
    if (rest > kTwipsPerPixel / 2) return whole + 1;
    if (rest < -(kTwipsPerPixel / 2)) return whole - 1;
    return whole;
}

constexpr int32_t pixelsToTwips(int32_t pixels) { return pixels * kTwipsPerPixel; }

} // namespace tq
