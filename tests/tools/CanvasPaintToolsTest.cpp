// The painting tools driven with QTest mouse events on the canvas of the
// real main window, at zoom 1 to 4 with the view scrolled: every stroke
// leaves exactly the pixels the routines give when called directly, and
// ends as one undo step labelled with the tool.
#include "CanvasFixture.h"

#include "core/Numeric.h"
#include "filters/cBitFilter.h"
#include "platform/Random.h"
#include "tools/CanvasTools.h"
#include "tools/DocumentPaint.h"
#include "tools/PaintSource.h"

#include <QEvent>
#include <QPaintEvent>

#include <functional>

namespace tq::testing {
namespace {

using Points = std::vector<PointI>;
using Expect = std::function<void(DocumentPaint&, BitsBuffer&, const Points&)>;

// The picture is made larger than the view, so that `open` with its last argument true leaves the
// view scrolled. The test asserts this before each stroke, so a stroke has to map window points
// through the scroll offset as well as the zoom.
constexpr int kW = 400;
constexpr int kH = 300;
// Every case sets `ActiveColor` to this ink. The expectation lambdas pass `kInk` directly rather
// than reading the settings back, so a tool that painted with some other colour would fail the
// comparison.
constexpr int32_t kInk = rgbColor(30, 140, 220);

// A 7 x 5 stamp, every pixel different.
BitsBuffer smallStamp()
{
    // Channel values stay inside a byte for the whole 7 x 5 range. At (6, 4), channel 0 is 180,
    // channel 1 is 200 and channel 2 is 200 - 54 - 44 = 102. The fourth channel is left as the
    // buffer starts it.
    BitsBuffer s(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            s.at(0, x, y) = static_cast<uint8_t>(30 * x);
            s.at(1, x, y) = static_cast<uint8_t>(50 * y);
            s.at(2, x, y) = static_cast<uint8_t>(200 - 9 * x - 11 * y);
        }
    return s;
}

// The source is rebuilt from `StampBits` at each call, so an expectation reads whatever stamp the
// case's options installed just before the stroke.
PaintSource stampSource() { return PaintSource::fromBuffer(StampBits()); }

// Each point of the stroke: the start's step at the press point, then one
// step per move.
template <class F>
void eachStep(const Points& p, F&& f)
{
    // For points {A, B, C} this calls f(A, A), f(A, B) and then f(B, C). The zero-length first
    // call stands for the press, which paints before any move.
    for (size_t i = 0; i < p.size(); ++i) f(i == 0 ? p[0] : p[i - 1], p[i]);
}

// The expected gradient comes from a separate `cBitFilter` that is given the picture and a region
// covering all of it. It reads the gradient settings as they stand when the expectation runs,
// which is after the stroke.
BitsBuffer engineGradient(const BitsBuffer& picture, bool circular, PointI a, PointI b)
{
    const Settings& s = programSettings();
    const Region whole = Region::rect(0, 0, picture.width(), picture.height());
    cBitFilter e;
    e.setBits(picture);
    e.setBitsRegion(&whole);
    // Each end marked transparent is passed as -1 in place of its colour, so the colour stored in
    // the settings for that end is not used.
    const int32_t c1 = s.GradientTransparent1 ? -1 : s.GradientColor1;
    const int32_t c2 = s.GradientTransparent2 ? -1 : s.GradientColor2;
    return circular ? e.GradientCircular(a.x, a.y, b.x, b.y, c1, c2, s.GradientPressure, s.GradientFrequency)
                    : e.GradientLinear(a.x, a.y, b.x, b.y, c1, c2, s.GradientPressure, s.GradientFrequency);
}

// `tool` is the name given to `chooseTool`, and `label` is the text the history's last row must
// carry. `options` adjusts the settings before the stroke. `expect` replays the stroke on a
// painter over a copy of the starting picture, or replaces that copy outright, as the gradient
// cases do.
struct PaintCase {
    const char* name;
    const char* tool;
    const char* label;
    std::function<void(Settings&)> options;
    Expect expect;
};

// The expectation for `ShapeType` kind reads `ActiveColor` and `ShapePressure` from the live
// settings. The values that `shapeOptions` and the test set before the drag therefore apply to
// both sides.
Expect shape(int kind)
{
    return [kind](DocumentPaint& p, BitsBuffer&, const Points& pts) {
        const Settings& s = programSettings();
        const PointI a = pts.front(), b = pts.back();
        const int32_t K = s.ActiveColor, P = s.ShapePressure;
        switch (kind) {
        // Kind 0 expects a single line from the press point to the release point; the points
        // between leave no trace.
        case 0: p.BitsLine(a.x, a.y, b.x, b.y, K, P); break;
        // Kind 1 expects a polyline through every step, starting with the zero-length press step.
        case 1: eachStep(pts, [&](PointI f, PointI t) { p.BitsLine(f.x, f.y, t.x, t.y, K, P); }); break;
        case 2: {
            // Kind 2 expects a square whose side is the horizontal distance, turned toward the end
            // point by the sign of each difference. For example, a = (6, 7) and b = (14, 38) give
            // r = 8, sx = 1 and sy = 1, which yields the rectangle (6, 7)-(14, 15).
            const int r = std::abs(b.x - a.x);
            const int sx = (b.x > a.x) - (b.x < a.x), sy = (b.y > a.y) - (b.y < a.y);
            p.BitsRectangle(a.x, a.y, a.x + r * sx, a.y + r * sy, K, P);
            break;
        }
        case 3: p.BitsRectangle(a.x, a.y, b.x, b.y, K, P); break;
        // Kind 4 uses the horizontal distance for both radii, which gives a circle about the press
        // point. Kind 5 takes each radius from its own axis.
        case 4: p.BitsEllipse(a.x, a.y, std::abs(b.x - a.x), std::abs(b.x - a.x), K, P); break;
        case 5: p.BitsEllipse(a.x, a.y, std::abs(b.x - a.x), std::abs(b.y - a.y), K, P); break;
        // Kind 6 expects a polygon with `ShapeSides` sides, set to 5 by `shapeOptions`.
        case 6: p.BitsPolygon(a.x, a.y, b.x, b.y, s.ShapeSides, K, P); break;
        }
    };
}

// Every shape kind is given the same pressure and side count, so only `ShapeType` differs between
// the seven shape cases.
std::function<void(Settings&)> shapeOptions(int kind)
{
    return [kind](Settings& s) {
        s.ShapeType = static_cast<int16_t>(kind);
        s.ShapePressure = 70;
        s.ShapeSides = 5;
    };
}

std::vector<PaintCase> paintCases()
{
    std::vector<PaintCase> cases = {
        {"pencil", "Pencil", "Pencil", [](Settings& s) { s.BrushSize = 40; s.BrushPressure = 3; },
         [](DocumentPaint& p, BitsBuffer&, const Points& pts) {
             // The case sets `BrushSize` 40 and `BrushPressure` 3, but the expectation draws
             // one-pixel lines at pressure 100. The test therefore holds the pencil to ignore the
             // brush settings.
             eachStep(pts, [&](PointI f, PointI t) { p.BitsLine(f.x, f.y, t.x, t.y, kInk, 100); });
         }},
        {"brush traced", "Brush", "Brush",
         [](Settings& s) { s.BrushMode = 0; s.BrushSize = 9; s.BrushPressure = 60; s.BrushContinuous = true; },
         [](DocumentPaint& p, BitsBuffer&, const Points& pts) {
             // There is one fresh map for the stroke, so pixels that overlapping steps reach blend
             // once within the stroke.
             p.CreateDoneBitsTable();
             eachStep(pts, [&](PointI f, PointI t) { p.BitsBrushLine(f.x, f.y, t.x, t.y, 9, 60, kInk, 0); });
         }},
        {"brush stamp traced", "Brush", "Brush",
         [](Settings& s) {
             // `BrushMode` 6 makes the brush lay the stamp along the path. The expectation below
             // accordingly uses a masked line fed from the stamp source.
             s.BrushMode = 6; s.BrushSize = 11; s.BrushPressure = 45; s.BrushContinuous = true;
             StampBits() = smallStamp();
         },
         [](DocumentPaint& p, BitsBuffer&, const Points& pts) {
             p.CreateDoneBitsTable();
             eachStep(pts, [&](PointI f, PointI t) { p.BitsMaskedLine(f.x, f.y, t.x, t.y, 11, 45, stampSource()); });
         }},
        {"airbrush", "Airbrush", "AirBrush",
         [](Settings& s) {
             s.AirbrushSize = 15; s.AirbrushPressure = 50; s.AirbrushQuantity = 60; s.AirbrushDefinition = 20;
             // The generator is seeded before the stroke and again before the expectation, so both
             // spray the same random sequence.
             programRandom().seed(77);
         },
         [](DocumentPaint& p, BitsBuffer&, const Points& pts) {
             programRandom().seed(77);
             // There is one spray per point, the press point included, and nothing is drawn
             // between the points.
             for (PointI t : pts) p.BitsAirbrush(t.x, t.y, 15, 50, 60, 20, kInk);
         }},
        {"stamp trail", "Stamp", "Stamp",
         [](Settings& s) {
             // The mask colour is given as red here and passed the same way to `BitsPaint` below,
             // with the pressure of 80 also matching.
             s.StampMask = false; s.StampUseMaskColor = true; s.StampMaskColor = rgbColor(200, 0, 0);
             s.StampClearBack = false; s.StampPressure = 80;
             StampBits() = smallStamp();
         },
         [](DocumentPaint& p, BitsBuffer&, const Points& pts) {
             // (w - 1) \ 2 + 1 and (h - 1) \ 2 + 1
             for (PointI t : pts) p.BitsPaint(t.x - 4, t.y - 3, stampSource(), rgbColor(200, 0, 0), 80, true);
         }},
        {"stamp following", "Stamp", "Stamp",
         [](Settings& s) {
             s.StampMask = true; s.StampClearBack = true; s.StampPressure = 65;
             StampBits() = smallStamp();
         },
         [](DocumentPaint& p, BitsBuffer&, const Points& pts) {
             // In following mode, only the release point's stamp stays in the picture, drawn as a
             // black-and-white mask in the ink.
             p.BitsBWMask(pts.back().x - 4, pts.back().y - 3, stampSource(), kInk, 65);
         }},
        {"fill", "Fill", "Fill", [](Settings& s) { s.FillMode = 0; s.FillTolerance = 90; s.FillPressure = 75; },
         [](DocumentPaint& p, BitsBuffer&, const Points& pts) {
             p.CreateDoneBitsTable();
             // The fill starts from the last point, the release, whatever the press point was.
             p.BitsFill(pts.back().x, pts.back().y, kInk, 90, 75);
         }},
        {"fill with the stamp", "Fill", "Fill",
         [](Settings& s) {
             s.FillMode = 1; s.FillTolerance = 120; s.FillPressure = 100;
             StampBits() = smallStamp();
         },
         [](DocumentPaint& p, BitsBuffer&, const Points& pts) {
             p.CreateDoneBitsTable();
             // `FillMode` 1 fills with the stamp as a texture instead of the ink.
             p.BitsFillTexture(pts.back().x, pts.back().y, stampSource(), 120, 100);
         }},
        {"gradient linear", "Gradient", "Gradient",
         [](Settings& s) {
             s.GradientMode = 0; s.GradientColor1 = rgbColor(250, 10, 10); s.GradientColor2 = rgbColor(0, 0, 90);
             s.GradientPressure = 70; s.GradientFrequency = 2;
         },
         [](DocumentPaint&, BitsBuffer& want, const Points& pts) {
             // The gradient runs from the press point to the release point and replaces the whole
             // expected picture.
             want = engineGradient(want, false, pts.front(), pts.back());
         }},
        {"gradient circular", "Gradient", "Gradient",
         [](Settings& s) {
             // The first end is transparent, so `engineGradient` passes -1 for it and
             // `GradientColor1` is left at whatever value it already held.
             s.GradientMode = 1; s.GradientTransparent1 = true; s.GradientColor2 = rgbColor(0, 255, 0);
             s.GradientPressure = 55; s.GradientFrequency = 1;
         },
         [](DocumentPaint&, BitsBuffer& want, const Points& pts) {
             want = engineGradient(want, true, pts.front(), pts.back());
         }},
    };
    // The brush's own dabs, Trace off.
    for (int mode = 0; mode <= 5; ++mode)
        cases.push_back({"brush dabs", "Brush", "Brush",
                         [mode](Settings& s) {
                             // Modes 0 to 5 each place one dab per point, the press point
                             // included, and draw no line between the points. In the switch below,
                             // modes 1 and 2 differ only in `BitsSoften`'s last argument, and
                             // modes 4 and 5 likewise differ only in `BitsBrightness`'s last
                             // argument.
                             s.BrushMode = static_cast<int16_t>(mode); s.BrushSize = 13; s.BrushPressure = 40;
                             s.BrushContinuous = false;
                         },
                         [mode](DocumentPaint& p, BitsBuffer&, const Points& pts) {
                             p.CreateDoneBitsTable();
                             for (PointI t : pts) {
                                 switch (mode) {
                                 case 0: p.BitsBrush(t.x, t.y, 13, 40, kInk); break;
                                 case 1: p.BitsSoften(t.x, t.y, 13, 40, false); break;
                                 case 2: p.BitsSoften(t.x, t.y, 13, 40, true); break;
                                 case 3: p.BitsSharpen(t.x, t.y, 13, 40); break;
                                 case 4: p.BitsBrightness(t.x, t.y, 13, 40, true); break;
                                 case 5: p.BitsBrightness(t.x, t.y, 13, 40, false); break;
                                 }
                             }
                         }});
    // This adds one case for each of the seven shape kinds handled in `shape`.
    for (int kind = 0; kind <= 6; ++kind) cases.push_back({"shape", "Shape", "Shape", shapeOptions(kind), shape(kind)});
    return cases;
}

} // namespace

// A fresh document is opened for every zoom and case, so one case's pixels or history rows never
// reach the next.
TEST_F(CanvasFixture, EveryPaintingToolPaintsItsStrokeAsOneStep)
{
    for (int z = 1; z <= 4; ++z) {
        for (const PaintCase& c : paintCases()) {
            SCOPED_TRACE(std::string(c.name) + " (" + c.tool + ") at zoom " + std::to_string(z));
            fImage* doc = open(kW, kH, z, true);
            // These asserts confirm the view is scrolled. Without them, a stroke mapped only
            // through the zoom could still pass.
            ASSERT_GT(doc->hSB->Max(), 0);
            ASSERT_GT(doc->vSB->Value(), 0);
            chooseTool(c.tool);
            programSettings().ActiveColor = kInk;
            c.options(programSettings());
            // The same view-relative points drive both the mouse and the expectation, so the
            // expectation needs no knowledge of the zoom or the scroll.
            const Points pts = {inView(*doc, 6, 7), inView(*doc, 21, 15), inView(*doc, 33, 31), inView(*doc, 14, 38)};
            drag(*doc, pts);

            // `before` is the fixture's copy of the picture as opened, and the expectation is
            // painted onto a copy of it.
            BitsBuffer want = before;
            cBitRegion whole;
            whole.Init(0, 0, kW, kH);
            DocumentPaint direct(want, whole);
            c.expect(direct, want, pts);
            EXPECT_TRUE(samePixels(doc->Bits(), want));
            EXPECT_EQ(newRows(), 1);
            EXPECT_EQ(lastRow(), c.label);
            EXPECT_EQ(recorded(doc).snapshots, 1);
            EXPECT_TRUE(doc->Changed);
            EXPECT_TRUE(engineMirrors(*doc));
            closeDocument(doc);
            // The stamp is cleared so a case that installed one does not leave it for the next
            // case, which may expect no stamp.
            StampBits().clear();
        }
    }
}

// After the click, the pencil's row exists but the undo snapshot is still pending. Choosing the
// next tool settles it: a second row, labelled with the new tool, appears, and nothing stays
// pending.
TEST_F(CanvasFixture, APencilStrokeLeavesOneMoreSnapshotForTheNextTool)
{
    fImage* doc = open(60, 40);
    chooseTool("Pencil");
    programSettings().ActiveColor = kInk;
    press(*doc, {5, 5});
    release(*doc, {5, 5});
    // A click without a move: the line from the point to itself.
    BitsBuffer want = before;
    cBitRegion whole;
    whole.Init(0, 0, 60, 40);
    // A click with no move is expected to draw the line from the point to itself.
    DocumentPaint(want, whole).BitsLine(5, 5, 5, 5, kInk, 100);
    EXPECT_TRUE(samePixels(doc->Bits(), want));
    EXPECT_EQ(newRows(), 1);
    EXPECT_TRUE(UndoPending());
    chooseTool("Brush");
    EXPECT_EQ(newRows(), 2);
    EXPECT_EQ(lastRow(), "Brush");
    EXPECT_FALSE(UndoPending());
}

TEST_F(CanvasFixture, EveryBrushStrokeStartsAFreshMapAndTheStampNeedsAPicture)
{
    // Two strokes over one place paint it twice; within a stroke once.
    fImage* doc = open(60, 40);
    chooseTool("Brush");
    Settings& s = programSettings();
    s.ActiveColor = kInk;
    brushOptions(0, 9, 30, true);
    // The first stroke comes back to (10, 10) and so passes over the same pixels twice, but they
    // blend once. The second stroke starts its own map and blends them again.
    drag(*doc, {{10, 10}, {11, 10}, {10, 10}});
    drag(*doc, {{10, 10}, {11, 10}});
    BitsBuffer want = before;
    cBitRegion whole;
    whole.Init(0, 0, 60, 40);
    DocumentPaint p(want, whole);
    // The expectation replays both strokes, calling `CreateDoneBitsTable` once before each of
    // them.
    p.CreateDoneBitsTable();
    p.BitsBrushLine(10, 10, 10, 10, 9, 30, kInk, 0);
    p.BitsBrushLine(10, 10, 11, 10, 9, 30, kInk, 0);
    p.BitsBrushLine(11, 10, 10, 10, 9, 30, kInk, 0);
    p.CreateDoneBitsTable();
    p.BitsBrushLine(10, 10, 10, 10, 9, 30, kInk, 0);
    p.BitsBrushLine(10, 10, 11, 10, 9, 30, kInk, 0);
    EXPECT_TRUE(samePixels(doc->Bits(), want));
    EXPECT_EQ(newRows(), 2);

    // No stamp: the stamp tool and the stamp brush change nothing, and still
    // record their step.
    StampBits().clear();
    // With no stamp, the stamp brush and the stamp tool must leave these pixels as they are, yet
    // each adds a row, bringing the count from 2 to 4.
    const BitsBuffer painted = doc->Bits();
    s.BrushMode = 6;
    drag(*doc, {{20, 20}, {30, 25}});
    chooseTool("Stamp");
    drag(*doc, {{20, 20}, {30, 25}});
    EXPECT_TRUE(samePixels(doc->Bits(), painted));
    EXPECT_EQ(newRows(), 4);
    EXPECT_EQ(lastRow(), "Stamp");
}

TEST_F(CanvasFixture, FillStartsFromTheReleasePointWithTheColourActiveThen)
{
    fImage* doc = open(60, 40);
    chooseTool("Fill");
    Settings& s = programSettings();
    s.FillMode = 0;
    s.FillTolerance = 60;
    s.FillPressure = 100;
    // The colour active at the press differs from the one set before the release, so the
    // comparison shows which one the fill used.
    s.ActiveColor = rgbColor(1, 2, 3);
    press(*doc, {3, 3});
    moveTo(*doc, {40, 30});
    s.ActiveColor = kInk;
    // The fill does nothing on the press or the move; every pixel must still match the starting
    // picture until the release.
    EXPECT_TRUE(samePixels(doc->Bits(), before)) << "nothing changes before the release";
    release(*doc, {40, 30});
    BitsBuffer want = before;
    cBitRegion whole;
    whole.Init(0, 0, 60, 40);
    DocumentPaint p(want, whole);
    p.CreateDoneBitsTable();
    p.BitsFill(40, 30, kInk, 60, 100);
    EXPECT_TRUE(samePixels(doc->Bits(), want));
}

// The pointer sits (3, 4) from the press, so the radius is 5. That gives a box from 45 to 55, 11
// pixels wide and high, shifted by the scroll because the outline is placed in canvas coordinates.
TEST_F(CanvasFixture, GradientAndShapePreviewsWhileDragging)
{
    fImage* doc = open(120, 90);
    chooseTool("Gradient");
    programSettings().GradientMode = 1;
    press(*doc, {50, 50});
    moveTo(*doc, {53, 54});
    // A circle outline around the press through the pointer (r = 5), over
    // the canvas; no pixel changes.
    const ImageCanvas::ShapeOutline& circle = doc->iDst->shpEllp();
    EXPECT_TRUE(circle.visible);
    EXPECT_EQ(circle.left, 45 - doc->hSB->Value());
    EXPECT_EQ(circle.top, 45 - doc->vSB->Value());
    EXPECT_EQ(circle.width, 11);
    EXPECT_EQ(circle.height, 11);
    EXPECT_TRUE(samePixels(doc->Bits(), before));
    release(*doc, {53, 54});
    EXPECT_FALSE(doc->iDst->shpEllp().visible);

    // A line shape shows only the current line while dragging.
    chooseTool("Shape");
    Settings& s = programSettings();
    s.ShapeType = 0;
    s.ShapePressure = 100;
    s.ActiveColor = kInk;
    const BitsBuffer start = doc->Bits();
    press(*doc, {10, 10});
    moveTo(*doc, {60, 20});
    // The second move must replace the first preview line. The expectation holds only the line
    // from the press to the latest point.
    moveTo(*doc, {30, 70});
    BitsBuffer want = start;
    cBitRegion whole;
    whole.Init(0, 0, 120, 90);
    DocumentPaint(want, whole).BitsLine(10, 10, 30, 70, kInk, 100);
    EXPECT_TRUE(samePixels(doc->Bits(), want));
    release(*doc, {30, 70});
    // The release adds nothing beyond the last preview, so the picture is unchanged from what the
    // drag left.
    EXPECT_TRUE(samePixels(doc->Bits(), want));
}

TEST_F(CanvasFixture, ADragStepRepaintsOnlyTheBandItChanged)
{
    // A 50-pixel brush on a picture far larger than the view: every paint
    // after a step covers the dab's band, never the whole canvas.
    fImage* doc = open(kW, kH, 1, true);
    chooseTool("Brush");
    // The brush is 50 pixels wide at pressure 50, so each repaint is allowed the dab plus 12
    // pixels on every side, at most 74 by 74.
    brushOptions(0, 50, 50, true);
    // The filter records the rectangle of every paint event on the canvas. It returns false, so
    // painting goes on as normal.
    struct PaintSpy : QObject {
        std::vector<QRect> rects;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) rects.push_back(static_cast<QPaintEvent*>(e)->rect());
            return false;
        }
    } spy;
    doc->iDst->installEventFilter(&spy);
    const PointI a = inView(*doc, 60, 60);
    press(*doc, a);
    // Paints queued by the press are flushed here, so that the first step's rectangles contain
    // only that step's own repaint.
    QCoreApplication::processEvents();
    for (int i = 1; i <= 5; ++i) {
        spy.rects.clear();
        moveTo(*doc, {a.x + i, a.y});
        QCoreApplication::processEvents();
        ASSERT_FALSE(spy.rects.empty()) << "step " << i << " repainted nothing";
        for (const QRect& r : spy.rects) {
            EXPECT_LE(r.width(), 50 + 2 * 12) << i;
            EXPECT_LE(r.height(), 50 + 2 * 12) << i;
            // Each repainted rectangle must contain the pointer's new pixel, which ties every
            // repaint to the dab being drawn.
            EXPECT_TRUE(r.intersects(QRect(at(*doc, {a.x + i, a.y}), QSize(1, 1)))) << i;
        }
    }
    release(*doc, {a.x + 5, a.y});
    doc->iDst->removeEventFilter(&spy);
}

TEST_F(CanvasFixture, AStrokeThatLeavesThePictureNeverWritesOutsideIt)
{
    // Pressed near a corner and dragged far past every edge: the buffer's
    // margin and marker bytes stay as they were, for every tool.
    const char* tools[] = {"Pencil", "Brush", "Airbrush", "Stamp", "Fill", "Gradient", "Shape", "Select", "SelectionMove"};
    for (const char* tool : tools) {
        SCOPED_TRACE(tool);
        fImage* doc = open(50, 40);
        chooseTool(tool);
        Settings& s = programSettings();
        s.BrushSize = 30;
        s.AirbrushSize = 40;
        s.ShapeType = 5;
        s.StampClearBack = false;
        StampBits() = smallStamp();
        // A selection is set so that the selection tools have an outline to act on or move past
        // the edges.
        doc->BitsRegion.CreateRect(0, 0, 20, 20, 2, false);
        press(*doc, {1, 1});
        moveTo(*doc, {-30, -25});
        moveTo(*doc, {200, -10});
        moveTo(*doc, {120, 90});
        // The handlers take canvas points far outside the canvas as well.
        doc->idst_MouseMove(1, 0, -4000.0f, 3000.0f);
        release(*doc, {-60, 70});
        const BitsBuffer got = doc->Bits();
        // The scan covers a two-pixel band around the 50 x 40 picture. In the band, all four bytes
        // must be zero; inside the picture, only the fourth byte is checked, since the tools may
        // change the other three.
        for (int y = -2; y < 42; ++y)
            for (int x = -2; x < 52; ++x) {
                const bool margin = x < 0 || y < 0 || x >= 50 || y >= 40;
                for (int c = margin ? 0 : 3; c < 4; ++c) ASSERT_EQ(got.at(c, x, y), 0) << x << "," << y << " " << c;
            }
        closeDocument(doc);
        StampBits().clear();
    }
}

} // namespace tq::testing
