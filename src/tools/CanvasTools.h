// The painting tools at work on one document: the stroke engine that hands
// the press, each drag step and the release to the current tool (the ToolKey
// in the parameters, ToolParameters.h, which the tools take afresh from
// their maker at every phase and key), the tools themselves,
// the floating paste and the keys Space, the arrows and Ctrl. A document
// window makes one through the main window the first time its canvas needs
// it and releases it when it unloads (CanvasInput.h). The tools paint into
// and select on the Document and record its undo steps; the window showing
// it is reached only through CanvasDisplay: it redraws, runs the outline,
// shows the rubber bands and the pointer, and repeats the keyboard's steps.
// Tools given a display that shows nothing work on a document no window
// shows.
//
// Two copies of the picture are at work: the document's pixels, which the
// canvas shows and the tools paint into in place, and the engine's (the
// main window's shared one, EngineHost::engine), the picture as last
// committed. A preview (a shape, a floating clip, dragged selection content,
// a stamp that follows the pointer) goes back to the engine's picture before
// it is drawn again; a stroke that changed pixels commits at its release:
// the engine takes the document's pixels and the change ends on the
// document (Document::endChange): the window redraws and the document
// records the undo step, labelled with the tool's name (a stroke no tool
// names takes the caption its maker hands it, read when the step is made).
//
// A stamp chosen but not read yet (ProgramContext::PendingStamp) is read,
// with the windows answering, as the phase that first paints with it
// begins: the press of the stamp tool or of the brush's stamp mode, the
// release of the fill's texture mode; never during a drag step. What
// reaches these tools while it is read is held off: a release of the left
// button is kept and ends the stroke once its press has run, anything else
// is dropped. A read the user cancels leaves the stroke without a stamp.
//
// A read's wait box (platform/Waiting.h) is modal: while it shows, the
// button's release over the canvas reaches no window. A stroke that such a
// box showed through (this stroke's own stamp read, or any other read) is
// therefore ended as its own step as soon as the tools next run (at once,
// when the box showed during its press): what the user made before the box
// is one stroke, never merged with the next. What the left button does
// after that belongs to no stroke until it is pressed again.
//
// A drag step repaints only the band of picture pixels it changed, so the
// cost of a step does not grow with the size of the picture; only a step
// that has to take the engine's whole picture back (the first preview after
// a press) repaints everything.
#pragma once

#include "program/CanvasInput.h"
#include "document/ChangeEnd.h"
#include "core/BitsBuffer.h"
#include "core/Region.h"
#include "tools/DocumentPaint.h"
#include "tools/ToolParameters.h"

#include <QCursor>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tq {
class cBitFilter;
class Document;
}

namespace tq::tools {

// The tools the canvas knows, from the ToolKey.
enum class CanvasTool {
    None,   // the empty key, "Pointer", "Layers", "MouseScroll" or any other
    SelectionMove,
    Select,
    Pencil,
    Brush,
    Airbrush,
    Fill,
    Gradient,
    Stamp,
    Shape,
    GetColor,
};
CanvasTool canvasToolOf(const std::string& key);

class CanvasTools : public CanvasInput {
public:
    // The label of a step whose tool gives none: the caption the last click
    // of a menu or the tool bar stored, as the main window hands it over.
    using CaptionSource = std::function<std::string()>;
    // Where the "GetColor" tool's colour goes: the maker keeps it (the
    // program makes it the active colour and shows it).
    using ColourSink = std::function<void(int32_t colour)>;

    // Tools for doc, shown by display, with the engine that keeps the
    // committed picture (nullptr: none; previews are then not taken back
    // and a gradient draws nothing), where their parameters come from (none:
    // the defaults, no tool), the label of a step no tool names (none:
    // such a step is labelled "") and where a picked colour goes (none: it
    // is dropped).
    CanvasTools(Document& doc, CanvasDisplay& display, cBitFilter* engine, ToolParametersSource parameters = {},
                CaptionSource caption = {}, ColourSink picked = {});
    ~CanvasTools() override;
    CanvasTools(const CanvasTools&) = delete;
    CanvasTools& operator=(const CanvasTools&) = delete;

    // ---- CanvasInput ----------------------------------------------------------
    void setLastPoint(int32_t X, int32_t Y) override;
    void idstMouseDown(int16_t Button, int16_t Shift, int32_t X, int32_t Y) override;
    void idstMouseMove(int16_t Button, int16_t Shift, int32_t X, int32_t Y) override;
    void idstMouseUp(int16_t Button, int16_t Shift, int32_t X, int32_t Y) override;
    void iDst_KeyDown(int16_t KeyCode, int16_t Shift) override;
    void idst_KeyUp(int16_t KeyCode, int16_t Shift) override;

    // ---- Stroke state (read by tests) -------------------------------------------
    int32_t StartX = 0, StartY = 0;     // the press; a polygon's current vertex
    int32_t TraceX = 0, TraceY = 0;     // the brush's previous position
    int32_t LastX = 0, LastY = 0;       // the last picture point handled
    int32_t OffsetX = 0, OffsetY = 0;   // pointer to top-left of a picture that follows it
    BitsBuffer MoveBits;                // the lifted selection content
    bool Grabbed = false;               // the move tool's press was inside the selection
    bool OutlineMoved = false;          // the outline was dragged in this stroke
    bool StrokeActive = false;          // a left-button stroke is in progress
    // The left button went down on this canvas and has not come up: only
    // its release ends a tool's stroke. (A release can come alone, when the
    // press went elsewhere, such as to close a popup.)
    bool LeftPressed = false;
    // The polygon selection's vertices as x, y pairs; one slot (two zeros)
    // when no polygon is in progress.
    std::vector<int32_t> Vertices{0, 0};

    DocumentPaint& paint() { return paint_; }

private:
    // ---- Per tool (CanvasTools_Selection.cpp, _Strokes.cpp, _Fills.cpp) ------------
    void selectStart(int16_t Shift, int32_t X, int32_t Y);
    void selectStep(int32_t X, int32_t Y);
    void selectEnd(int32_t X, int32_t Y);
    void selectSpace();
    // False when the start ends before the floating clip's step.
    bool moveStart(int16_t Shift, int32_t X, int32_t Y);
    void moveStep(int32_t X, int32_t Y);
    void moveEnd();

    void freehandStart(int16_t Shift, int32_t X, int32_t Y, int16_t picture, const char* label);
    void pencilStart(int16_t Shift, int32_t X, int32_t Y);
    void pencilStep(int32_t X, int32_t Y);
    void pencilEnd();
    void brushStart(int16_t Shift, int32_t X, int32_t Y);
    void brushStep(int32_t X, int32_t Y);
    void airbrushStart(int16_t Shift, int32_t X, int32_t Y);
    void airbrushStep(int32_t X, int32_t Y);
    void stampStart(int16_t Shift, int32_t X, int32_t Y);
    void stampStep(int32_t X, int32_t Y);

    void fillEnd(int32_t X, int32_t Y);
    void gradientStart();
    void gradientStep(int32_t X, int32_t Y);
    void gradientEnd(int32_t X, int32_t Y);
    void shapeStart(int16_t Shift, int32_t X, int32_t Y);
    void shapeStep(int32_t X, int32_t Y);
    void getColorStart(int16_t Shift, int32_t X, int32_t Y);
    void getColorStep(int32_t X, int32_t Y);

    // ---- Floating paste and the Space stamp ------------------------------------------
    void floatingStep(int32_t X, int32_t Y);
    void floatingCommit();
    void floatingDrop();
    void stampCopy();
    // The opacity of dragged or floating pixels.
    int32_t moveOpacity() const;

    // ---- A stamp read before a phase paints with it --------------------------------
    // Whether the press (the release) about to run paints with the stamp.
    bool pressPaintsWithStamp() const;
    bool releasePaintsWithStamp() const;
    // Reads a stamp chosen but not read yet, holding off input meanwhile.
    void readStampFirst();
    struct HeldRelease {
        int16_t Shift;
        int32_t X, Y;
    };
    bool readingStamp_ = false;
    // The left button's release that came while the stamp was read.
    std::optional<HeldRelease> heldRelease_;

    // ---- A stroke a wait box showed through ---------------------------------------
    // Ends the stroke in progress, at the last point it handled, when a wait
    // box has shown since its press: its release may have been lost under
    // the box.
    void endStrokeCutByWaitBox();
    // The count of wait boxes shown when the stroke in progress was pressed.
    int boxesAtPress_ = 0;
    // The stroke was ended so: left-button moves paint nothing until the
    // next press.
    bool strokeCut_ = false;

    // ---- Shared by the tools --------------------------------------------------------
    // The tool the parameters name.
    CanvasTool currentTool() const { return canvasToolOf(params_.ToolName.text()); }
    // The parameters are taken afresh from the maker.
    void takeParameters();
    // The engine, or nullptr without one.
    cBitFilter* engine() const { return engine_; }
    // The label of the step a commit records: the tool's name given at the
    // stroke's start, or the caption the maker hands over.
    std::string stepLabel() const;
    // The document's pixels become the engine's picture again. Pixels the
    // previews changed since the last full restore are all that is copied.
    void restoreFromEngine();
    // The picture pixels in r changed: repainted, and remembered as what a
    // preview must take back at its next restore.
    void changed(const RectI& r);
    // The engine takes the document's pixels; then the change ends on the
    // document: its window redraws and, with UndoStep::Record, the document
    // records the undo step (labelled stepLabel(), and the changed mark).
    void commit(Repaint repaint, UndoStep undoStep);
    // Every release: the outline runs while something is selected and the
    // engine walks the selection (or the whole picture).
    void handOverSelection();
    void setPointer(int16_t pointer);
    // The tool's picture pointer (99 with the picture of tool-bar button i).
    void setToolPointer(int16_t buttonIndex);
    RectI pictureBounds() const;

    // The window's part: redraws, the outline, rubber bands, the pointer.
    CanvasDisplay& display_;
    // The document's: pixels, selection and undo steps.
    Document& doc_;
    cBitFilter* engine_;
    ToolParametersSource parameters_;
    ToolParameters params_;
    CaptionSource caption_;
    ColourSink picked_;
    // The name of the step of the stroke in progress; empty when its tool
    // gives none.
    std::string strokeLabel_;
    DocumentPaint paint_;
    // What previews changed since the document's pixels were last the
    // engine's picture; valid only while previewKnown_.
    RectI preview_{};
    bool previewKnown_ = false;
    std::array<std::optional<QCursor>, 16> cursors_{};
};

} // namespace tq::tools
