// The selection and move tools, the floating paste, colour picking and the
// keys, driven with QTest events on the canvas of the real main window.
#include "CanvasFixture.h"

#include "core/Numeric.h"
#include "filters/cBitFilter.h"
#include "platform/Folders.h"
#include "tools/CanvasTools.h"
#include "tools/DocumentPaint.h"
#include "tools/PaintSource.h"
#include "toolwindows/fToolColor.h"
#include "widgets/ColourSwatch.h"

#include <QMdiArea>

namespace tq::testing {
namespace {

// The selection a list of shapes combined from nothing gives, cut to a
// w x h picture.
struct ExpectedSelection {
    // The region is initialised to the picture's size, so each `Create` call in a case is cut to
    // the picture just as the tool's selection is.
    cBitRegion r;
    ExpectedSelection(int w, int h) { r.Init(0, 0, w, h); }
};

::testing::AssertionResult sameSelection(const cBitRegion& got, const cBitRegion& want)
{
    const Region* g = got.Region();
    const Region* w = want.Region();
    const bool gEmpty = got.IsEmptyRegion(), wEmpty = want.IsEmptyRegion();
    // Two empty selections count as equal even if their `Region()` pointers differ or are null.
    if (gEmpty && wEmpty) return ::testing::AssertionSuccess();
    // Otherwise, both sides must be non-empty with non-null regions, and those regions must
    // compare equal.
    if (gEmpty != wEmpty || !g || !w || !(*g == *w))
        return ::testing::AssertionFailure() << "selections differ" << (gEmpty ? " (got none)" : "")
                                             << (wEmpty ? " (want none)" : "");
    return ::testing::AssertionSuccess();
}

// A 100 x 60 clip, every pixel different, a transparent corner.
BitsBuffer clip100x60()
{
    // Channel values fit in a byte at every pixel: at most 198 and 236 in the first two channels,
    // and at least 255 - 99 - 59 = 97 in the third. The fourth byte is 255 only in the 5 x 5
    // corner.
    BitsBuffer c(100, 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            c.at(0, x, y) = static_cast<uint8_t>(x * 2);
            c.at(1, x, y) = static_cast<uint8_t>(y * 4);
            c.at(2, x, y) = static_cast<uint8_t>(255 - x - y);
            c.at(3, x, y) = x < 5 && y < 5 ? 255 : 0;
        }
    return c;
}

} // namespace

// ---- "Select" ------------------------------------------------------------------------

TEST_F(CanvasFixture, SelectionShapesCombineByMode)
{
    // `selectAllFirst` sets a full-picture selection before the stroke, which is needed to see
    // what the subtract and add modes do to an existing selection. `want` builds the expected
    // region.
    struct Case {
        const char* name;
        int16_t shape, mode;
        PointI from, to;
        bool selectAllFirst;
        std::function<void(cBitRegion&)> want;
    };
    const Case cases[] = {
        {"rectangle new", 0, 2, {10, 10}, {20, 30}, true,
         [](cBitRegion& r) { r.CreateRect(10, 10, 20, 30, 2, true); }},
        {"rectangle backwards", 0, 2, {20, 30}, {10, 10}, false,
         [](cBitRegion& r) { r.CreateRect(10, 10, 20, 30, 2, true); }},
        // Both ways the ellipse's box takes both end pixels: (10, 10)-(21, 31).
        {"ellipse", 1, 2, {10, 10}, {20, 30}, false, [](cBitRegion& r) { r.CreateEllipse(10, 10, 21, 31, 2, true); }},
        {"ellipse backwards", 1, 2, {20, 30}, {10, 10}, false,
         [](cBitRegion& r) { r.CreateEllipse(10, 10, 21, 31, 2, true); }},
        {"rectangle past the edge is cut", 0, 2, {50, 40}, {90, 70}, false,
         [](cBitRegion& r) { r.CreateRect(50, 40, 60, 50, 2, true); }},
        {"subtract from everything", 0, 1, {5, 5}, {15, 12}, true,
         [](cBitRegion& r) {
             r.CreateRect(0, 0, 60, 50, 2, false);
             r.CreateRect(5, 5, 15, 12, 4, true);
         }},
        {"subtract from nothing", 0, 1, {5, 5}, {15, 12}, false, [](cBitRegion&) {}},
        {"add to everything", 1, 0, {5, 5}, {15, 12}, true,
         [](cBitRegion& r) { r.CreateRect(0, 0, 60, 50, 2, false); }},
        {"polygon without a vertex", 2, 2, {5, 5}, {30, 30}, false, [](cBitRegion&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fImage* doc = open(60, 50);
        chooseTool("Select");
        programSettings().SelectShape = c.shape;
        programSettings().SelectMode = c.mode;
        if (c.selectAllFirst) doc->BitsRegion.CreateRect(0, 0, 60, 50, 2, false);
        press(*doc, c.from);
        // An intermediate move shows that only the release point, not the path taken, decides the
        // shape.
        moveTo(*doc, {(c.from.x + c.to.x) / 2, c.to.y});
        moveTo(*doc, c.to);
        release(*doc, c.to);
        ExpectedSelection want(60, 50);
        c.want(want.r);
        EXPECT_TRUE(sameSelection(doc->BitsRegion, want.r));
        // No step for a selection, and the engine walks the new selection.
        EXPECT_EQ(newRows(), 0);
        // The engine's filter must walk the same region as the document's selection after each
        // stroke.
        EXPECT_EQ(main->cFilter.BitsRegion(), doc->BitsRegion.walkRegion());
        // The canvas timer runs exactly when the selection is not empty, so an empty result must
        // stop it.
        EXPECT_EQ(doc->iDst->TimerRunning(), !doc->BitsRegion.IsEmptyRegion());
        EXPECT_TRUE(samePixels(doc->Bits(), before));
        closeDocument(doc);
    }
}

TEST_F(CanvasFixture, PolygonVerticesComeFromSpaceAndItClosesOnRelease)
{
    fImage* doc = open(60, 50, 3, true);
    chooseTool("Select");
    programSettings().SelectShape = 2;
    programSettings().SelectMode = 2;
    // The points are view-relative at zoom 3 in a scrolled view, and both the vertex list and the
    // expected polygon use them unchanged.
    const PointI a = inView(*doc, 2, 2), b = inView(*doc, 30, 4), c = inView(*doc, 20, 25);
    // Space before any stroke adds nothing.
    key(*doc, Qt::Key_Space);
    // The press point becomes the first vertex. Each Space during the drag then adds the pointer's
    // current point, here b and then c.
    press(*doc, a);
    moveTo(*doc, b);
    key(*doc, Qt::Key_Space);
    moveTo(*doc, c);
    key(*doc, Qt::Key_Space);
    moveTo(*doc, inView(*doc, 4, 20));
    auto* tools = dynamic_cast<tools::CanvasTools*>(doc->canvasInput());
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->Vertices, (std::vector<int32_t>{a.x, a.y, b.x, b.y, c.x, c.y}));
    // One outline segment is expected for each of the three vertices.
    EXPECT_EQ(doc->iDst->shpLine().size(), 3u);
    // The release point (4, 20) is not added as a vertex. The polygon closes over a, b and c only.
    release(*doc, inView(*doc, 4, 20));
    ExpectedSelection want(60, 50);
    want.r.CreatePolygon({a.x, a.y, b.x, b.y, c.x, c.y}, 2, true);
    EXPECT_TRUE(sameSelection(doc->BitsRegion, want.r));
    // After closing, the vertex list is reset to a single (0, 0) pair and the first outline
    // segment is hidden.
    EXPECT_EQ(tools->Vertices, (std::vector<int32_t>{0, 0}));
    EXPECT_FALSE(doc->iDst->shpLine()[0].visible);
}

TEST_F(CanvasFixture, PixelSelectionTakesEveryPixelThePointerReaches)
{
    fImage* doc = open(60, 50, 2);
    chooseTool("Select");
    programSettings().SelectShape = 3;
    programSettings().SelectMode = 1;
    doc->BitsRegion.CreateRect(0, 0, 60, 50, 2, false);
    // The last two points are not adjacent, and the expectation removes only the three points
    // reached, not the pixels along the line between them.
    drag(*doc, {{5, 5}, {6, 5}, {9, 8}});
    ExpectedSelection want(60, 50);
    want.r.CreateRect(0, 0, 60, 50, 2, false);
    for (PointI p : {PointI{5, 5}, PointI{6, 5}, PointI{9, 8}}) want.r.CreateRect(p.x, p.y, p.x + 1, p.y + 1, 4, true);
    EXPECT_TRUE(sameSelection(doc->BitsRegion, want.r));
    EXPECT_TRUE(doc->iDst->TimerRunning());
}

// ---- "SelectionMove" ---------------------------------------------------------------------

TEST_F(CanvasFixture, MovingTheOutlineFollowsThePointerAndIsCutAtTheRelease)
{
    fImage* doc = open(60, 50);
    doc->BitsRegion.CreateRect(10, 10, 30, 20, 2, false);
    chooseTool("SelectionMove");
    programSettings().MoveSelection = true;
    // Outside the selection: nothing moves.
    drag(*doc, {{40, 40}, {45, 45}});
    ExpectedSelection want(60, 50);
    want.r.CreateRect(10, 10, 30, 20, 2, false);
    EXPECT_TRUE(sameSelection(doc->BitsRegion, want.r));
    // Inside: by exactly the pointer's way, then cut to the picture.
    press(*doc, {12, 12});
    moveTo(*doc, {30, 20});
    moveTo(*doc, {45, 47});
    int32_t x1, y1, x2, y2;
    ASSERT_TRUE(doc->BitsRegion.BoundRect(x1, y1, x2, y2));
    // The press at (12, 12) and the pointer at (45, 47) give an offset of (33, 35), which moves
    // the outline (10, 10)-(30, 20) to (43, 45)-(63, 55). It is not yet cut during the drag.
    EXPECT_EQ(x1, 43);
    EXPECT_EQ(y1, 45);
    EXPECT_EQ(x2, 63);
    EXPECT_EQ(y2, 55);
    release(*doc, {45, 47});
    ASSERT_TRUE(doc->BitsRegion.BoundRect(x1, y1, x2, y2));
    // At the release, the right and bottom edges are cut to the 60 x 50 picture.
    EXPECT_EQ(x2, 60);
    EXPECT_EQ(y2, 50);
    EXPECT_EQ(newRows(), 0);
    EXPECT_TRUE(samePixels(doc->Bits(), before));
}

TEST_F(CanvasFixture, MovingTheContentIsAChangeLikeEveryOther)
{
    // A copy of the selected pixels follows the pointer; at the release it is
    // one undo step and the document is changed. The outline stays.
    fImage* doc = open(60, 50, 2, true);
    const PointI o = inView(*doc, 0, 0);
    doc->BitsRegion.CreateEllipse(o.x + 4, o.y + 4, o.x + 16, o.y + 12, 2, false);
    chooseTool("SelectionMove");
    programSettings().MoveSelection = false;
    programSettings().SelectPressure = 70;
    const PointI from = {o.x + 10, o.y + 8}, to = {o.x + 25, o.y + 20};
    drag(*doc, {from, {o.x + 20, o.y + 9}, to});

    cBitFilter lifter;
    lifter.setBitsRegion(doc->BitsRegion.Region());
    // The expected lifted pixels are the selection's bounding box, cropped through the selection
    // as a mask.
    lifter.BitsCropMasked(before, o.x + 4, o.y + 4, o.x + 16, o.y + 12);
    BitsBuffer want = before;
    cBitRegion whole;
    whole.Init(0, 0, 60, 50);
    DocumentPaint(want, whole)
        .BitsPaintPreMasked(to.x - (from.x - (o.x + 4)), to.y - (from.y - (o.y + 4)),
                            PaintSource::fromBuffer(lifter.Bits()), 70, false);
    EXPECT_TRUE(samePixels(doc->Bits(), want));
    EXPECT_EQ(newRows(), 1);
    EXPECT_EQ(lastRow(), "SelectionMove");
    EXPECT_EQ(recorded(doc).snapshots, 1);
    EXPECT_TRUE(doc->Changed);
    EXPECT_TRUE(engineMirrors(*doc));
    ExpectedSelection outline(60, 50);
    outline.r.CreateEllipse(o.x + 4, o.y + 4, o.x + 16, o.y + 12, 2, false);
    EXPECT_TRUE(sameSelection(doc->BitsRegion, outline.r));

    // A press outside the selection lifts nothing and records nothing.
    const BitsBuffer moved = doc->Bits();
    drag(*doc, {{o.x + 30, o.y + 30}, {o.x + 35, o.y + 33}});
    EXPECT_TRUE(samePixels(doc->Bits(), moved));
    EXPECT_EQ(newRows(), 1);
}

TEST_F(CanvasFixture, CtrlReleaseCutsAMovedSelectionBeforeTheClipboardCommands)
{
    fImage* doc = open(60, 50);
    chooseTool("SelectionMove");
    doc->BitsRegion.CreateRect(40, 40, 58, 48, 2, false);
    // The offset moves the rectangle (40, 40)-(58, 48) to (45, 45)-(63, 53), past both edges.
    doc->BitsRegion.Offset(5, 5);   // past the edge, as a drag leaves it
    key(*doc, Qt::Key_Control);
    int32_t x1, y1, x2, y2;
    ASSERT_TRUE(doc->BitsRegion.BoundRect(x1, y1, x2, y2));
    EXPECT_EQ(x2, 60);
    // Releasing Ctrl with `SelectionMove` cuts the bounds to 60 and 50.
    EXPECT_EQ(y2, 50);

    // Before COPY the dispatcher releases Ctrl on the canvas.
    doc->BitsRegion.CreateRect(55, 45, 70, 60, 2, false);
    main->MenuExec("COPY");
    ASSERT_TRUE(doc->BitsRegion.BoundRect(x1, y1, x2, y2));
    EXPECT_EQ(x2, 60);
    EXPECT_EQ(y2, 50);

    // Another tool: the release changes nothing.
    chooseTool("Pointer");
    doc->BitsRegion.CreateRect(55, 45, 70, 60, 2, false);
    key(*doc, Qt::Key_Control);
    ASSERT_TRUE(doc->BitsRegion.BoundRect(x1, y1, x2, y2));
    // Under the `Pointer` tool, the Ctrl release leaves the bounds at 70, past the edge.
    EXPECT_EQ(x2, 70);
}

// ---- The floating paste ------------------------------------------------------------------

TEST_F(CanvasFixture, AFloatingClipFollowsThePointerCentredOnIt)
{
    fImage* doc = open(300, 200, 1, true);
    // A 100 x 60 clip is centred on the pointer, so its corner sits at the pointer minus (50, 30).
    ClipBits() = clip100x60();
    programSettings().SelectionMovePressure = 100;
    main->MenuExec("PASTE");
    ASSERT_TRUE(PasteFloating());
    const PointI p = inView(*doc, 80, 50);
    // The first hover places the clip 3 pixels to the left. The expectation holds a single copy at
    // p, so moving the clip must restore what it covered.
    hover(*doc, {p.x - 3, p.y});
    hover(*doc, p);
    BitsBuffer want = before;
    cBitRegion whole;
    whole.Init(0, 0, 300, 200);
    DocumentPaint(want, whole).BitsPaintPreMasked(p.x - 50, p.y - 30, PaintSource::fromBuffer(ClipBits()), 100, false);
    EXPECT_TRUE(samePixels(doc->Bits(), want));
    EXPECT_EQ(newRows(), 0);

    // A right click drops it: the picture exactly as before the paste.
    press(*doc, p, Qt::RightButton);
    release(*doc, p, Qt::RightButton);
    EXPECT_FALSE(PasteFloating());
    EXPECT_TRUE(samePixels(doc->Bits(), before));
    EXPECT_EQ(newRows(), 0);
    hover(*doc, {p.x + 4, p.y + 4});
    EXPECT_TRUE(samePixels(doc->Bits(), before)) << "nothing follows the pointer any more";

    // Pasted again, a left click places it as one step.
    main->MenuExec("PASTE");
    const PointI q = inView(*doc, 70, 40);
    hover(*doc, q);
    press(*doc, q);
    release(*doc, q);
    BitsBuffer placed = before;
    DocumentPaint(placed, whole).BitsPaintPreMasked(q.x - 50, q.y - 30, PaintSource::fromBuffer(ClipBits()), 100, false);
    EXPECT_FALSE(PasteFloating());
    EXPECT_TRUE(samePixels(doc->Bits(), placed));
    EXPECT_EQ(newRows(), 1);
    EXPECT_TRUE(doc->Changed);
    EXPECT_TRUE(engineMirrors(*doc));
}

TEST_F(CanvasFixture, SpaceStampsCopiesOfTheFloatingClipAndArrowsNudgeIt)
{
    fImage* doc = open(300, 200, 3, true);
    ClipBits() = clip100x60();
    programSettings().SelectionMovePressure = 60;
    main->MenuExec("PASTE");
    // `SaveUndoOnNudge` is set before the stamps, and the test expects it to be cleared once the
    // first stamp records its row.
    SaveUndoOnNudge() = true;
    const PointI p = inView(*doc, 30, 25);
    hover(*doc, p);
    key(*doc, Qt::Key_Space);
    // The nudges add up to (7, 0) before the second Space and (7, 3) before the third: four down
    // and one up.
    for (int i = 0; i < 7; ++i) key(*doc, Qt::Key_Right);
    key(*doc, Qt::Key_Space);
    for (int i = 0; i < 4; ++i) key(*doc, Qt::Key_Down);
    key(*doc, Qt::Key_Up);
    key(*doc, Qt::Key_Space);
    // Three copies in the picture and one history row.
    press(*doc, p, Qt::RightButton);
    release(*doc, p, Qt::RightButton);
    BitsBuffer want = before;
    cBitRegion whole;
    whole.Init(0, 0, 300, 200);
    DocumentPaint paint(want, whole);
    for (PointI c : {p, PointI{p.x + 7, p.y}, PointI{p.x + 7, p.y + 3}})
        paint.BitsPaintPreMasked(c.x - 50, c.y - 30, PaintSource::fromBuffer(ClipBits()), 60, false);
    EXPECT_TRUE(samePixels(doc->Bits(), want));
    // Three stamps produce a single history row.
    EXPECT_EQ(newRows(), 1);
    EXPECT_FALSE(SaveUndoOnNudge());
}

TEST_F(CanvasFixture, SpaceWithTheMoveToolStampsTheDraggedContent)
{
    fImage* doc = open(60, 50);
    doc->BitsRegion.CreateRect(5, 5, 15, 12, 2, false);
    chooseTool("SelectionMove");
    programSettings().MoveSelection = false;
    programSettings().SelectPressure = 100;
    press(*doc, {8, 8});
    // The press at (8, 8) and the move to (20, 8) give an offset of (12, 0), so the Space stamps
    // the box corner (5, 5) at (17, 5).
    moveTo(*doc, {20, 8});
    key(*doc, Qt::Key_Space);
    // The release at (40, 30) moves the content by (32, 22), putting the corner at (37, 27).
    moveTo(*doc, {40, 30});
    release(*doc, {40, 30});
    cBitFilter lifter;
    lifter.setBitsRegion(doc->BitsRegion.Region());
    lifter.BitsCropMasked(before, 5, 5, 15, 12);
    BitsBuffer want = before;
    cBitRegion whole;
    whole.Init(0, 0, 60, 50);
    DocumentPaint paint(want, whole);
    paint.BitsPaintPreMasked(17, 5, PaintSource::fromBuffer(lifter.Bits()), 100, false);
    paint.BitsPaintPreMasked(37, 27, PaintSource::fromBuffer(lifter.Bits()), 100, false);
    EXPECT_TRUE(samePixels(doc->Bits(), want));
    // The stamp (the nudge flag was set by the tool choice) and the move.
    EXPECT_EQ(newRows(), 2);

    // While the tool is "Select", Space never stamps a floating clip.
    const BitsBuffer kept = doc->Bits();
    ClipBits() = clip100x60();
    main->MenuExec("PASTE");
    // The tool name is set directly, not through `chooseTool`, so `SaveUndoOnNudge` is set by hand
    // on the next line.
    programSettings().ToolName.assign("Select");
    SaveUndoOnNudge() = true;
    hover(*doc, {30, 30});
    key(*doc, Qt::Key_Space);
    press(*doc, {30, 30}, Qt::RightButton);
    release(*doc, {30, 30}, Qt::RightButton);
    EXPECT_TRUE(samePixels(doc->Bits(), kept));
    EXPECT_EQ(newRows(), 2);
    // No stamp was made, so the flag is still set after the right click.
    EXPECT_TRUE(SaveUndoOnNudge());
}

TEST_F(CanvasFixture, SpaceWithTheMoveToolAndNoStrokeRecordsTheFirstStampOnly)
{
    fImage* doc = open(60, 50);
    chooseTool("SelectionMove");
    // Choosing `SelectionMove` sets `SaveUndoOnNudge`.
    ASSERT_TRUE(SaveUndoOnNudge());
    key(*doc, Qt::Key_Space);
    key(*doc, Qt::Key_Space);
    // The first Space records a row and the second records nothing. Neither changes a pixel when
    // nothing was lifted.
    EXPECT_EQ(newRows(), 1);
    EXPECT_TRUE(samePixels(doc->Bits(), before));
    EXPECT_TRUE(engineMirrors(*doc));
}

TEST_F(CanvasFixture, AFloatingClipOnlyFollowsThePointerInTheActiveWindow)
{
    fImage* first = open(120, 90);
    fImage* second = open(120, 90);
    // The second document opened is the active one, so the paste floats there.
    ASSERT_EQ(activeDocument(), second);
    ClipBits() = clip100x60();
    main->MenuExec("PASTE");
    hover(*first, {60, 40});
    // Hovering over the inactive window leaves its picture untouched, while the same hover over
    // the active one draws the clip.
    EXPECT_TRUE(samePixels(first->Bits(), patternBits(120, 90)));
    hover(*second, {60, 40});
    EXPECT_FALSE(samePixels(second->Bits(), patternBits(120, 90)));
}

// ---- "GetColor" ---------------------------------------------------------------------------

TEST_F(CanvasFixture, GetColorTakesTheColourShownUnderThePointer)
{
    fImage* doc = open(60, 50, 2);
    chooseTool("GetColor");
    ASSERT_EQ(programSettings().ToolName.text(), "GetColor");
    // For each pixel, byte 2 of the fill pattern is passed as `rgbColor`'s first argument and byte
    // 0 as its third.
    const auto colourAt = [&](int x, int y) {
        return rgbColor(patternByte(2, x, y), patternByte(1, x, y), patternByte(0, x, y));
    };
    // The press picks the colour immediately, and the moves keep picking, so the release point's
    // colour is what remains.
    press(*doc, {3, 4});
    EXPECT_EQ(programSettings().ActiveColor, colourAt(3, 4));
    moveTo(*doc, {10, 20});
    moveTo(*doc, {11, 21});
    release(*doc, {11, 21});
    EXPECT_EQ(programSettings().ActiveColor, colourAt(11, 21));
    // Picking records no row and does not mark the document changed.
    EXPECT_EQ(newRows(), 0);
    EXPECT_FALSE(doc->Changed);
}

TEST_F(CanvasFixture, GetColorWithTheSecondBoxSelectedChangesTheSecondColour)
{
    auto* colours = new fToolColor(main.get());   // owned by the main window
    fImage* doc = open(60, 50);
    chooseTool("GetColor");
    // `SecondColor` is zeroed first, so a pick into the second box is visible as a change.
    programSettings().SecondColor = 0;
    // This selects the second box, so the pick goes to `SecondColor` and the first box keeps its
    // colour.
    colours->cBox_Click(1);
    const int32_t firstBox = colours->cBox[0]->BackColor();
    drag(*doc, {{7, 9}});
    const int32_t c = rgbColor(patternByte(2, 7, 9), patternByte(1, 7, 9), patternByte(0, 7, 9));
    EXPECT_EQ(programSettings().SecondColor, c);
    EXPECT_EQ(programSettings().ActiveColor, c);
    // The colour window shows it in the selected box; the other keeps its own.
    EXPECT_EQ(colours->cBox[1]->BackColor(), c);
    EXPECT_EQ(colours->cBox[0]->BackColor(), firstBox);
}

// ---- Without a picture, and when the window goes ------------------------------------------

TEST_F(CanvasFixture, AToolWithoutAPictureDoesNothingAndSaysNothing)
{
    auto* empty = new fImage;
    // `recorded` is taken before the document is added, so `seen` counts any snapshot made for it
    // afterwards.
    const auto& seen = recorded(empty);
    main->addDocument(empty);
    ActiveImage() = empty;
    ASSERT_FALSE(empty->PictureExists());
    const int rows = programHistory().rowCount();
    for (const char* tool : {"Pencil", "Brush", "Fill", "Gradient", "Shape", "GetColor", "Select", "SelectionMove"}) {
        chooseTool(tool);
        // The handlers are called directly, since a window without a picture has nothing to aim
        // QTest events at.
        empty->iDst_MouseDown(1, 0, 3, 3);
        empty->idst_MouseMove(1, 0, 9, 9);
        empty->iDst_MouseUp(1, 0, 9, 9);
        empty->iDst_KeyDown(32, 0);
        empty->iDst_KeyDown(39, 0);
        empty->idst_KeyUp(17, 0);
    }
    // This also pastes and moves a floating clip over the empty window.
    main->MenuExec("PASTE");
    empty->idst_MouseMove(0, 0, 4, 4);
    empty->iDst_MouseUp(1, 0, 4, 4);
    EXPECT_EQ(seen.snapshots, 0);
    EXPECT_EQ(programHistory().rowCount(), rows);
    EXPECT_TRUE(ports.messageBoxes.shown.empty());
    EXPECT_FALSE(empty->Changed);
    // Neither the picking tool nor anything else changed the colour from its default.
    EXPECT_EQ(programSettings().ActiveColor, defaultSettings(programDir.path().toStdString()).ActiveColor);
}

TEST_F(CanvasFixture, TheToolsAndTheLiftedContentGoWhenTheWindowUnloads)
{
    fImage* doc = open(60, 50);
    doc->BitsRegion.CreateRect(5, 5, 25, 25, 2, false);
    chooseTool("SelectionMove");
    programSettings().MoveSelection = false;
    press(*doc, {10, 10});
    moveTo(*doc, {12, 14});
    auto* made = dynamic_cast<tools::CanvasTools*>(doc->canvasInput());
    ASSERT_NE(made, nullptr);
    // The lifted pixels are 20 pixels wide, the width of the selection (5, 5)-(25, 25).
    EXPECT_EQ(made->MoveBits.width(), 20);
    // A second holder of the lifted pixels sees when the tools let them go.
    const BitsBuffer lifted = made->MoveBits.share();
    release(*doc, {12, 14});
    // The release does not free the lifted pixels; the tools keep them.
    EXPECT_EQ(lifted.holders(), 2) << "the tools still hold what they lifted";
    int16_t cancel = 0;
    doc->Changed = false;
    doc->Form_Unload(cancel);
    // Unloading the window drops the tools' hold, leaving only the test's own copy.
    EXPECT_EQ(lifted.holders(), 1) << "the tools went with the window";
    EXPECT_EQ(doc->canvasInput(), nullptr) << "an unloaded window makes no new tools";
}

} // namespace tq::testing
