// System colours: colour values with the top byte &H80 name an element of
// the desktop's colour scheme by index (&H8000000F is the button face), the
// way swatches and control colours carry them. The scheme is the program's
// one table of system colours, and translateColor its one rule for colour
// values (platform/SystemColors.h); here are the indices the drawing code
// asks for.
#pragma once

#include <cstdint>

namespace tq {

// Indices of the scheme elements the drawing code asks for.
enum SystemColourIndex : int32_t {
    kColourWindow = 5,
    kColourWindowFrame = 6,
    kColourWindowText = 8,
    kColourButtonFace = 15,
    kColourButtonShadow = 16,
    kColourButtonText = 18,
    kColourButtonHighlight = 20,
    kColourDarkShadow3D = 21,
    kColourLight3D = 22,
};

} // namespace tq
