// The stroke engine of the canvas tools: the phases handed to the current
// tool, what every release does, the keys, the floating paste, and the
// restore, repaint and commit the tools share.
#include "tools/CanvasTools.h"

#include "documentwindow/ImageCanvas.h"
#include "program/ProgramContext.h"
#include "document/Document.h"
#include "filters/cBitFilter.h"
#include "platform/Waiting.h"
#include "tools/CanvasToolsSupport.h"
#include "tools/PaintSource.h"
#include "tools/ToolIcons.h"

#include <QPixmap>

#include <algorithm>
#include <cstring>

namespace tq::tools {

CanvasTool canvasToolOf(const std::string& key)
{
    struct Entry {
        const char* key;
        CanvasTool tool;
    };
    static constexpr Entry kTools[] = {
        {"SelectionMove", CanvasTool::SelectionMove}, {"Select", CanvasTool::Select},
        {"Pencil", CanvasTool::Pencil},               {"Brush", CanvasTool::Brush},
        {"Airbrush", CanvasTool::Airbrush},           {"Fill", CanvasTool::Fill},
        {"Gradient", CanvasTool::Gradient},           {"Stamp", CanvasTool::Stamp},
        {"Shape", CanvasTool::Shape},                 {"GetColor", CanvasTool::GetColor},
    };
    for (const Entry& e : kTools)
        if (key == e.key) return e.tool;
    return CanvasTool::None;
}

CanvasTools::CanvasTools(Document& doc, CanvasDisplay& display, cBitFilter* engine,
                         ToolParametersSource parameters, CaptionSource caption, ColourSink picked)
    : display_(display), doc_(doc), engine_(engine), parameters_(std::move(parameters)), caption_(std::move(caption)),
      picked_(std::move(picked)),
      paint_(doc_.paintBits(), doc_.BitsRegion)
{
}

CanvasTools::~CanvasTools() = default;

void CanvasTools::setLastPoint(int32_t X, int32_t Y)
{
    if (readingStamp_) return;
    LastX = X;
    LastY = Y;
}

// ---- The phases -------------------------------------------------------------------

void CanvasTools::idstMouseDown(int16_t Button, int16_t Shift, int32_t X, int32_t Y)
{
    if (readingStamp_) return;
    endStrokeCutByWaitBox();
    takeParameters();
    if (Button != 1) return;
    strokeCut_ = false;
    const int boxesBefore = platform::waitBoxesShown();
    if (pressPaintsWithStamp()) readStampFirst();
    boxesAtPress_ = platform::waitBoxesShown();
    // A stroke starts from the engine's picture as it is now.
    previewKnown_ = false;
    TraceX = StartX = X;
    TraceY = StartY = Y;
    StrokeActive = true;
    LeftPressed = true;
    strokeLabel_.clear();
    bool floatingStepToo = true;
    step([&] {
        switch (currentTool()) {
        case CanvasTool::Select: selectStart(Shift, X, Y); break;
        case CanvasTool::SelectionMove: floatingStepToo = moveStart(Shift, X, Y); break;
        case CanvasTool::Pencil: pencilStart(Shift, X, Y); break;
        case CanvasTool::Brush: brushStart(Shift, X, Y); break;
        case CanvasTool::Airbrush: airbrushStart(Shift, X, Y); break;
        case CanvasTool::Stamp: stampStart(Shift, X, Y); break;
        case CanvasTool::Fill:
            setToolPointer(kFillPicture);
            strokeLabel_ = "Fill";
            break;
        case CanvasTool::Gradient: gradientStart(); break;
        case CanvasTool::Shape: shapeStart(Shift, X, Y); break;
        case CanvasTool::GetColor: getColorStart(Shift, X, Y); break;
        case CanvasTool::None: break;
        }
    });
    // A floating clip is drawn under the pointer at once.
    if (floatingStepToo && PasteFloating()) step([&] { idstMouseMove(1, Shift, X, Y); });
    // The button came up while the stamp was read: the stroke ends now.
    if (heldRelease_) {
        const HeldRelease up = *std::exchange(heldRelease_, std::nullopt);
        idstMouseUp(1, up.Shift, up.X, up.Y);
    }
    // A box the stamp's read showed may have taken the release: the press
    // has run, and ends the stroke now.
    boxesAtPress_ = boxesBefore;
    endStrokeCutByWaitBox();
}

void CanvasTools::idstMouseMove(int16_t Button, int16_t Shift, int32_t X, int32_t Y)
{
    if (readingStamp_) return;
    endStrokeCutByWaitBox();
    takeParameters();
    const CanvasTool tool = currentTool();
    if (Button == 1 && !strokeCut_) {
        step([&] {
            switch (tool) {
            case CanvasTool::Select: selectStep(X, Y); break;
            case CanvasTool::SelectionMove: moveStep(X, Y); break;
            case CanvasTool::Pencil: pencilStep(X, Y); break;
            case CanvasTool::Brush: brushStep(X, Y); break;
            case CanvasTool::Airbrush: airbrushStep(X, Y); break;
            case CanvasTool::Stamp: stampStep(X, Y); break;
            case CanvasTool::Fill: setToolPointer(kFillPicture); break;
            case CanvasTool::Gradient: gradientStep(X, Y); break;
            case CanvasTool::Shape: shapeStep(X, Y); break;
            case CanvasTool::GetColor: getColorStep(X, Y); break;
            case CanvasTool::None: break;
            }
        });
    }
    // Whatever the button: pasted pixels follow the pointer.
    step([&] { floatingStep(X, Y); });
    (void)Shift;
    if (tool == CanvasTool::Brush) {
        TraceX = X;
        TraceY = Y;
    }
    LastX = X;
    LastY = Y;
}

void CanvasTools::idstMouseUp(int16_t Button, int16_t Shift, int32_t X, int32_t Y)
{
    if (readingStamp_) {
        if (Button == 1) heldRelease_ = HeldRelease{Shift, X, Y};
        return;
    }
    endStrokeCutByWaitBox();
    takeParameters();
    // A stroke is one step: its own release ends it, once.
    const bool endsStroke = Button == 1 && LeftPressed;
    if (Button == 1) LeftPressed = false;
    if (endsStroke && releasePaintsWithStamp()) {
        readStampFirst();
        heldRelease_.reset();
    }
    if (endsStroke) {
        step([&] {
            switch (currentTool()) {
            case CanvasTool::Select: selectEnd(X, Y); break;
            case CanvasTool::SelectionMove: moveEnd(); break;
            case CanvasTool::Pencil: pencilEnd(); break;
            case CanvasTool::Brush:
                setToolPointer(kBrushPicture);
                commit(Repaint::OnCanvasAlready, UndoStep::Record);
                break;
            case CanvasTool::Airbrush:
                setToolPointer(kAirbrushPicture);
                commit(Repaint::OnCanvasAlready, UndoStep::Record);
                break;
            case CanvasTool::Stamp:
                setToolPointer(kStampPicture);
                commit(Repaint::OnCanvasAlready, UndoStep::Record);
                break;
            case CanvasTool::Fill: fillEnd(X, Y); break;
            case CanvasTool::Gradient: gradientEnd(X, Y); break;
            case CanvasTool::Shape: commit(Repaint::OnCanvasAlready, UndoStep::Record); break;
            case CanvasTool::GetColor: setToolPointer(kPickerPicture); break;
            case CanvasTool::None: break;
            }
        });
        // The floating clip's commit follows the tool's own end.
        if (PasteFloating()) step([&] { floatingCommit(); });
    } else if (Button == 2 && PasteFloating()) {
        step([&] { floatingDrop(); });
    }
    step([&] { handOverSelection(); });
    StrokeActive = false;
    previewKnown_ = false;
}

// ---- Keys ---------------------------------------------------------------------------

void CanvasTools::iDst_KeyDown(int16_t KeyCode, int16_t /*Shift*/)
{
    if (readingStamp_) return;
    endStrokeCutByWaitBox();
    takeParameters();
    const CanvasTool tool = currentTool();
    switch (KeyCode) {
    case kKeySpace:
        if (tool == CanvasTool::Select) {
            if (params_.SelectShape == kShapePolygon && StrokeActive) step([&] { selectSpace(); });
        } else if (tool == CanvasTool::SelectionMove || PasteFloating()) {
            step([&] { stampCopy(); });
        }
        return;
    case kKeyLeft: --LastX; break;
    case kKeyUp: --LastY; break;
    case kKeyRight: ++LastX; break;
    case kKeyDown: ++LastY; break;
    default: return;
    }
    // An arrow: a floating clip moves one picture pixel; for any other tool
    // only the last point moves.
    step([&] { display_.KeyboardStep(0, LastX, LastY); });
}

void CanvasTools::idst_KeyUp(int16_t KeyCode, int16_t /*Shift*/)
{
    if (readingStamp_) return;
    endStrokeCutByWaitBox();
    takeParameters();
    if (KeyCode != kKeyCtrl || currentTool() != CanvasTool::SelectionMove) return;
    // A selection dragged past the picture's edge is cut back to it.
    step([&] {
        doc_.BitsRegion.Crop();
        display_.UpdateRegion();
    });
}

// ---- Floating paste -------------------------------------------------------------

int32_t CanvasTools::moveOpacity() const
{
    const ToolParameters& s = params_;
    return s.SelectionMoveFromClip ? s.SelectionMovePressure : s.SelectPressure;
}

void CanvasTools::floatingStep(int32_t X, int32_t Y)
{
    const BitsBuffer& clip = ClipBits();
    if (!clip.allocated() || clip.width() < 1 || clip.height() < 1 || !PasteFloating()) return;
    // Only in the window the main window shows as its active one.
    if (!display_.isCurrentDocument()) return;
    OffsetX = (clip.width() + 1) / 2;
    OffsetY = (clip.height() + 1) / 2;
    restoreFromEngine();
    const int32_t x = X - OffsetX;
    const int32_t y = Y - OffsetY;
    paint_.BitsPaintPreMasked(x, y, PaintSource::fromBuffer(clip), moveOpacity(), false);
    changed(placedRect(x, y, clip.width(), clip.height()));
}

void CanvasTools::floatingCommit()
{
    PasteFloating() = false;
    commit(Repaint::Picture, UndoStep::Record);
}

void CanvasTools::floatingDrop()
{
    PasteFloating() = false;
    restoreFromEngine();
    display_.UpdateImage();
}

void CanvasTools::stampCopy()
{
    // The dragged or floating pixels become part of the picture before the
    // next step; only the first stamp after the flag was set is a step.
    commit(Repaint::Picture, SaveUndoOnNudge() ? UndoStep::Record : UndoStep::Skip);
    SaveUndoOnNudge() = false;
    if (PasteFloating())
        display_.KeyboardStep(0, LastX, LastY);
    else if (StrokeActive)
        display_.KeyboardStep(1, LastX, LastY);
}

// ---- A stamp read before a phase paints with it ---------------------------------

bool CanvasTools::pressPaintsWithStamp() const
{
    const CanvasTool tool = currentTool();
    return tool == CanvasTool::Stamp || (tool == CanvasTool::Brush && params_.BrushMode == kBrushStampMode);
}

bool CanvasTools::releasePaintsWithStamp() const
{
    return currentTool() == CanvasTool::Fill && params_.FillMode == kFillTextureMode;
}

void CanvasTools::readStampFirst()
{
    if (!programContext().PendingStamp) return;
    heldRelease_.reset();
    readingStamp_ = true;
    takePendingStamp();
    readingStamp_ = false;
}

// ---- A stroke a wait box showed through -------------------------------------------

void CanvasTools::endStrokeCutByWaitBox()
{
    if (!LeftPressed || platform::waitBoxesShown() == boxesAtPress_) return;
    boxesAtPress_ = platform::waitBoxesShown();
    // Ended where the user last took it, as its release would have ended it;
    // the pixels it paints are the document's own first (a key's release
    // reaches the tools without that).
    doc_.paintBits();
    idstMouseUp(1, 0, LastX, LastY);
    strokeCut_ = true;
}

// ---- Shared by the tools ------------------------------------------------------------

void CanvasTools::takeParameters() { params_ = parameters_ ? parameters_() : ToolParameters{}; }

std::string CanvasTools::stepLabel() const
{
    if (!strokeLabel_.empty()) return strokeLabel_;
    return caption_ ? caption_() : std::string();
}

RectI CanvasTools::pictureBounds() const
{
    const BitsBuffer& b = doc_.BitsRef();
    return b.allocated() ? RectI{0, 0, b.width(), b.height()} : RectI{};
}

void CanvasTools::restoreFromEngine()
{
    cBitFilter* e = engine();
    if (!e) return;
    const BitsBuffer& src = e->Bits();
    BitsBuffer& dst = doc_.paintBits();
    // A picture of another size is refused, as the document refuses it.
    if (!src.allocated() || !dst.allocated() || !src.sameShape(dst)) return;
    if (!previewKnown_) {
        std::memcpy(dst.data(), src.data(), dst.byteSize());
        previewKnown_ = true;
        preview_ = RectI{};
        display_.UpdateImage();
        return;
    }
    // Since the last whole copy only the previews' pixels differ.
    const RectI r = intersect(preview_, pictureBounds());
    if (!r.isEmpty()) {
        const size_t bytes = 4u * static_cast<size_t>(r.width());
        for (int32_t y = r.top; y < r.bottom; ++y) std::memcpy(dst.pixel(r.left, y), src.pixel(r.left, y), bytes);
        display_.UpdatePictureRect(r);
    }
    preview_ = RectI{};
}

void CanvasTools::changed(const RectI& r)
{
    const RectI inside = intersect(r, pictureBounds());
    if (inside.isEmpty()) return;
    preview_ = unite(preview_, inside);
    display_.UpdatePictureRect(inside);
}

void CanvasTools::commit(Repaint repaint, UndoStep undoStep)
{
    step([&] {
        if (engine_) engine_->setBits(doc_.paintBits());
        previewKnown_ = true;
        preview_ = RectI{};
    });
    step([&] { doc_.endChange(repaint, undoStep, stepLabel()); });
}

void CanvasTools::handOverSelection()
{
    const cBitRegion& sel = doc_.BitsRegion;
    cBitFilter* e = engine();
    if (sel.IsEmptyRegion()) {
        display_.StopTimer();
        if (e) e->setBitsRegion(sel.RegionMain());
    } else {
        display_.StartTimer();
        if (e) e->setBitsRegion(sel.Region());
    }
}

void CanvasTools::setPointer(int16_t pointer) { display_.setCanvasPointer(pointer); }

void CanvasTools::setToolPointer(int16_t buttonIndex)
{
    if (buttonIndex < 1 || buttonIndex >= static_cast<int16_t>(cursors_.size())) return;
    std::optional<QCursor>& c = cursors_[static_cast<size_t>(buttonIndex)];
    if (!c) {
        // The tool bar's picture, pointing from its lower-left corner; the
        // stamp is placed around its middle.
        const QPixmap picture = QPixmap::fromImage(toolPicture(buttonIndex));
        if (buttonIndex == kStampPicture)
            c = QCursor(picture, picture.width() / 2, picture.height() / 2);
        else
            c = QCursor(picture, 2, picture.height() - 3);
    }
    display_.setCanvasPointer(kPointerCustom, &*c);
}

} // namespace tq::tools
