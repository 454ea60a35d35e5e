// The common ending of the image size, canvas size, orientation and rotation
// dialogs (and of the main window's rotation keys), in two halves. The
// document half (changeGeometry, GeometryApply.h) builds the new picture
// whole in an engine from a copy of the document's pixels before the
// document is touched; only then does it become the document's picture, as
// one undo step. The window half (GeometryChange) takes the document the
// change is for and that copy first, so the change is computed from that document and made to it even
// when another document becomes active while pending messages run; it holds
// the window from repainting meanwhile and lays it out for the new size. A
// result that is too large or cannot be had is reported and the document
// keeps its picture.
#pragma once

#include "dialogs/GeometryApply.h"
#include "dialogs/PictureGeometry.h"
#include "documentwindow/EngineMirror.h"
#include "documentwindow/DocumentWindows.h"
#include "program/ProgramContext.h"
#include "core/BitsBuffer.h"

#include <string>

namespace tq {

class fImage;

// The messages of the geometry dialogs.
inline constexpr const char* kMinimumSizeText = "Minimum size: 2 x 2";
inline constexpr const char* kMaximumSizeText = "Maximum size: 32767 x 32767";
inline constexpr const char* kNoMemoryText = "Not enough memory for the new picture";

// Tells the user why a change was not made: kMaximumSizeText, kNoMemoryText
// or, for a picture beyond the memory budget, its size and the memory it
// needs, with the exclamation icon.
void reportGeometryFailure(GeometryOutcome outcome);

// True when a picture of W x H pixels may be made; otherwise tells the user
// why not (kMinimumSizeText with the information icon, kMaximumSizeText
// with the exclamation icon, or the memory it needs beyond the budget) and
// returns false.
bool checkPictureSize(int64_t W, int64_t H);

class GeometryChange {
public:
    using Compute = GeometryCompute;

    // Takes the document, a copy of its pixels and the label of the step.
    GeometryChange(fImage& doc, const std::string& label);

    // With pumpFirst lets pending messages run once (the dialog leaves the
    // screen). Then, with the document's window held from repainting and
    // its progress bar showing the work, changes the picture in the shared
    // engine (changeGeometry); the window is laid out for the new size and
    // shows its "Size" panel, is shown again, and the navigator redrawn.
    // Afterwards the engine mirrors the document that is current then. A
    // failure changes no document and, with report, is told to the user; a
    // picture beyond the memory budget is told in any case. True when the
    // document changed.
    bool apply(const Compute& compute, bool pumpFirst, bool report);

private:
    DocumentRef doc_;
    BitsBuffer source_;
    std::string label_;
    bool captured_ = false;
};

} // namespace tq
