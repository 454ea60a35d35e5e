// What the painting tools do with a document's canvas input. The document
// window turns canvas events into picture points (scrolling by hand and
// skipping moves that stay on one picture pixel) and hands each phase of a
// stroke and each key to the tools of that window through this interface;
// the tools implement it one object per document window, holding the state
// of the stroke in progress, the brush's per-stroke map, the lifted
// selection content and the floating paste's placement. The main window
// makes that object (MainHost::makeCanvasInput) the first time the window
// needs it, and the window releases it when it unloads.
//
// Button and Shift are the platform's numbers: Button 1 left, 2 right, 4
// middle (a move carries the pressed buttons as bits); Shift 1 Shift, 2 Ctrl,
// 4 Alt. Key codes: 17 Ctrl, 32 Space, 37 to 40 the arrows left, up, right,
// down. X and Y are picture pixels; points outside the picture do reach the
// tools, which clip.
//
// The tools reach the window that shows their document only through
// CanvasDisplay, for the showing: repaints, the selection outline, rubber
// bands, the pointer and the keyboard's repeated steps. The pixels, the
// selection and the undo steps are the document's.
#pragma once

#include "core/Region.h"

#include <cstdint>

class QCursor;

namespace tq {

// What the painting tools need of the window that shows their document. Every
// member may be left as it is: tools at work on a document no window shows
// have nothing to show.
class CanvasDisplay {
public:
    virtual ~CanvasDisplay() = default;
    // Repaints the visible part of the picture; only the canvas over picture
    // pixels r (right and bottom exclusive).
    virtual void UpdateImage() {}
    virtual void UpdatePictureRect(const RectI& r) { (void)r; }
    // Draws the selection outline once; runs and stops the moving outline.
    virtual void UpdateRegion() {}
    virtual void StartTimer() {}
    virtual void StopTimer() {}
    // Rubber bands of the tools, corners in picture coordinates.
    virtual void ShowShape(int32_t shpType, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, bool NewLine)
    {
        (void)shpType, (void)X1, (void)Y1, (void)X2, (void)Y2, (void)NewLine;
    }
    virtual void HideShape(int32_t shpType) { (void)shpType; }
    virtual void SetAutoRedraw(bool Auto) { (void)Auto; }
    // The canvas pointer (a CanvasPointer number, see ImageCanvas.h), with
    // the picture of a custom one.
    virtual void setCanvasPointer(int16_t MousePointer, const QCursor* MouseIcon = nullptr)
    {
        (void)MousePointer, (void)MouseIcon;
    }
    // A move made by a key: the drag step at picture pixel (X, Y), when that
    // is another pixel than the last move's.
    virtual void KeyboardStep(int16_t Button, int32_t X, int32_t Y) { (void)Button, (void)X, (void)Y; }
    // The window is the one the main window shows as its current document.
    virtual bool isCurrentDocument() const { return false; }
};

class CanvasInput {
public:
    virtual ~CanvasInput() = default;

    // A left press landed on picture pixel (X, Y): the last point handled.
    virtual void setLastPoint(int32_t X, int32_t Y) = 0;
    // The start of a stroke, one drag step, the end of a stroke.
    virtual void idstMouseDown(int16_t Button, int16_t Shift, int32_t X, int32_t Y) = 0;
    virtual void idstMouseMove(int16_t Button, int16_t Shift, int32_t X, int32_t Y) = 0;
    virtual void idstMouseUp(int16_t Button, int16_t Shift, int32_t X, int32_t Y) = 0;
    // A key pressed or released while the canvas has the focus (or, for the
    // Ctrl release, before a clipboard command).
    virtual void iDst_KeyDown(int16_t KeyCode, int16_t Shift) = 0;
    virtual void idst_KeyUp(int16_t KeyCode, int16_t Shift) = 0;
};

} // namespace tq
