// What the end of a change of a document's pixels does, named at each call
// (Document::endChange and the commands that end on it).
#pragma once

namespace tq {

// How the change is shown: the picture repainted, or only what follows the
// picture (the navigator) because the change is on the canvas already (a
// tool drew it there as it went).
enum class Repaint { Picture, OnCanvasAlready };
// Whether the change ends as an undo step of its own.
enum class UndoStep { Record, Skip };

} // namespace tq
