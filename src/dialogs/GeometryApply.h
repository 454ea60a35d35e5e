// The document half of a geometry change (image size, canvas size,
// orientation, rotation), apart from any window: the new picture is built
// whole in an engine from a copy of the document's pixels before the
// document is touched, and only then becomes the document's picture, as one
// undo step. The window half is GeometryChange.h.
#pragma once

#include "dialogs/PictureGeometry.h"
#include "core/BitsBuffer.h"

#include <functional>
#include <string>

namespace tq {

class cBitFilter;
class Document;
class ProgressSink;

using GeometryCompute = std::function<GeometryOutcome(cBitFilter& engine, const BitsBuffer& source)>;

// Computes the new picture from `source` in `engine` (its progress to
// `progress`; the source is let go once it is computed) and makes it doc's
// picture: its size, its pixels, the whole picture selected by nothing, the
// engine walking it; the change ends as one undo step labelled `label`, its
// views told that the picture is not yet on the canvas to repaint
// (Repaint::OnCanvasAlready: a window repaints when it lays the new size
// out). Done when doc changed; otherwise doc is as it was, no step is
// recorded, and the engine may hold part of the work.
GeometryOutcome changeGeometry(Document& doc, cBitFilter& engine, BitsBuffer source, const GeometryCompute& compute,
                               ProgressSink& progress, const std::string& label);

} // namespace tq
