// The window half of Cut and Copy of the active document's selection
// (their document half is tools/ClipCommands.h): the history window keeps
// what is taken in its clip slots; without that window the clip is taken
// all the same.
#pragma once

#include <string>

namespace tq {

inline constexpr const char* kMinimumCutText = "Minimum cut size: 2 x 2";
inline constexpr const char* kMinimumCopyText = "Minimum copy size: 2 x 2";

// The active document's selection cut into the current clip (cutSelection),
// with the hourglass pointer while it is taken: its window shows the change,
// recorded as one undo step labelled `label`. A box narrower or lower than 2
// pixels (nothing selected included) is refused with "Minimum cut size: 2 x
// 2", leaving the picture and the clip as they were. Either way the floating
// pixels that follow come from a clip (SelectionMoveFromClip). True when a
// clip was taken and the document changed.
bool cutSelectionToClip(const std::string& label);
// As cutSelectionToClip without touching the document (copySelection);
// "Minimum copy size: 2 x 2". True when a clip was taken.
bool copySelectionToClip();

} // namespace tq
