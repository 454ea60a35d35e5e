// Colour values as the program passes them around: 32 bits with red in the
// low byte. A value with 0x80 in its high byte is not a colour but the
// number of a system colour (0x80000005 is the window background, the
// colour of an empty text box); it stands for whatever the desktop paints
// that element with.
#pragma once

#include <cstdint>
#include <optional>

class QColor;

namespace tq {

inline constexpr int32_t kSystemColorFlag = static_cast<int32_t>(0x80000000u);

inline bool isSystemColor(int32_t color) { return (static_cast<uint32_t>(color) >> 24) == 0x80u; }

// The desktop's current colour (0x00BBGGRR) of scheme element index
// (0..30): the running application's palette entry for it, or the classic
// colour when there is no GUI application. nullopt for an index outside the
// scheme and for element 25, which has no colour. The program's one table
// of system colours.
std::optional<int32_t> systemColor(int32_t index);

// The plain colour (0x00BBGGRR) a colour value stands for, the one rule of
// the program for every colour value it is handed: top byte 0 is the colour
// itself, top byte 2 (palette-relative) its low three bytes, a system
// colour the desktop's colour for that element (systemColor). nullopt for
// anything else: a palette index (top byte 1) without a palette, -1 (no
// colour), a system colour the scheme does not have.
std::optional<int32_t> translateColor(int32_t color);

// The colour a colour value stands for, for Qt to paint with
// (translateColor); black for a value that stands for none.
QColor qColorOf(int32_t color);

} // namespace tq
