// The canvas tools on a document no window shows: a brush stroke and a fill
// paint into the document's pixels and end as one undo step under the
// tool's name, shown only through the display they were given.
#include "document/LoneDocument.h"
#include "program/Settings.h"
#include "tools/CanvasTools.h"
#include "tools/CanvasToolsSupport.h"
#include "tools/DocumentPaint.h"

#include <string>
#include <vector>

namespace tq {
namespace {

using testing::LoneDocument;

constexpr int32_t kInk = 30 + 256 * 140 + 65536 * 220;   // red in the low byte

// What the tools ask of the window that shows their document.
struct RecordingDisplay : CanvasDisplay {
    int repaints = 0;
    std::vector<RectI> bands;
    void UpdateImage() override { ++repaints; }
    void UpdatePictureRect(const RectI& r) override { bands.push_back(r); }
};

class ToolsAlone : public LoneDocument {
protected:
    void SetUp() override
    {
        LoneDocument::SetUp();
        makePicture(20, 10);
        doc.recordStep("Original");
        doc.Changed = false;
        before = doc.Bits();
        // The engine holds the picture as last committed.
        engine.setBits(doc.Bits());
        // A label a menu left behind: a stroke names its own step.
        LastActionName() = "Menu";
        seen.calls.clear();
    }
    BitsBuffer paintedCopy(const std::function<void(DocumentPaint&)>& paint) const
    {
        BitsBuffer want = before;
        cBitRegion whole;
        whole.Init(0, 0, 20, 10);
        DocumentPaint p(want, whole);
        paint(p);
        return want;
    }

    RecordingDisplay display;
    // The tools' parameters, as their maker hands them at each phase; the
    // program's settings are not read.
    tools::ToolParameters params;
    tools::ToolParametersSource fromTest = [this] { return params; };
    BitsBuffer before;
};

TEST_F(ToolsAlone, ABrushStrokeIsOneUndoStepNamedBrush)
{
    tools::ToolParameters& s = params;
    s.ToolName.assign("Brush");
    s.BrushMode = 0;
    s.BrushSize = 5;
    s.BrushPressure = 100;
    s.BrushContinuous = false;
    s.ActiveColor = kInk;
    tools::CanvasTools tools(doc, display, &engine, fromTest);
    tools.idstMouseDown(1, 0, 5, 5);
    tools.idstMouseMove(1, 0, 12, 5);
    tools.idstMouseUp(1, 0, 12, 5);

    EXPECT_EQ(doc.Bits(), paintedCopy([](DocumentPaint& p) {
                  p.CreateDoneBitsTable();
                  p.BitsBrush(5, 5, 5, 100, kInk);
                  p.BitsBrush(12, 5, 5, 100, kInk);
              }));
    EXPECT_NE(doc.Bits(), before);
    EXPECT_EQ(doc.Undopos(), 2);
    EXPECT_EQ(stepName(1), "Brush");
    EXPECT_EQ(LastActionName(), "Menu");
    EXPECT_TRUE(doc.Changed);
    // The dabs were repainted as they came; the end shows the change without
    // repainting the whole picture, then records the step.
    EXPECT_FALSE(display.bands.empty());
    EXPECT_EQ(display.repaints, 0);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"shown, picture not repainted", "snapshot Brush"}));
    // The engine holds the committed picture.
    EXPECT_EQ(engine.Bits(), doc.Bits());

    ASSERT_TRUE(doc.UndoBits());
    EXPECT_EQ(doc.Bits(), before);
}

TEST_F(ToolsAlone, AFillIsOneUndoStepNamedFill)
{
    tools::ToolParameters& s = params;
    s.ToolName.assign("Fill");
    s.FillMode = 0;
    s.FillTolerance = 60;
    s.FillPressure = 100;
    s.ActiveColor = kInk;
    tools::CanvasTools tools(doc, display, &engine, fromTest);
    tools.idstMouseDown(1, 0, 3, 3);
    tools.idstMouseUp(1, 0, 3, 3);

    EXPECT_EQ(doc.Bits(), paintedCopy([](DocumentPaint& p) {
                  p.CreateDoneBitsTable();
                  p.BitsFill(3, 3, kInk, 60, 100);
              }));
    EXPECT_NE(doc.Bits(), before);
    EXPECT_EQ(doc.Undopos(), 2);
    EXPECT_EQ(stepName(1), "Fill");
    EXPECT_TRUE(doc.Changed);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"shown", "snapshot Fill"}));
    EXPECT_EQ(engine.Bits(), doc.Bits());
}

TEST_F(ToolsAlone, WithoutAnEngineAStrokeIsStillItsStep)
{
    tools::ToolParameters& s = params;
    s.ToolName.assign("Pencil");
    s.ActiveColor = kInk;
    tools::CanvasTools tools(doc, display, nullptr, fromTest);
    tools.idstMouseDown(1, 0, 2, 2);
    tools.idstMouseMove(1, 0, 9, 6);
    tools.idstMouseUp(1, 0, 9, 6);
    EXPECT_NE(doc.Bits(), before);
    EXPECT_EQ(doc.Undopos(), 2);
    EXPECT_EQ(stepName(1), "Pencil");
}

// A step no tool names (Space stamping the selection move's pixels) takes
// the caption its maker hands the tools, read when the step is made, and
// not what the program's context holds.
TEST_F(ToolsAlone, AStepNoToolNamesTakesTheCaptionHandedOver)
{
    params.ToolName.assign("SelectionMove");
    std::string caption = "Selection";
    tools::CanvasTools tools(doc, display, &engine, fromTest, [&] { return caption; });
    caption = "Move";
    SaveUndoOnNudge() = true;
    tools.iDst_KeyDown(tools::kKeySpace, 0);
    EXPECT_EQ(doc.Undopos(), 2);
    EXPECT_EQ(stepName(1), "Move");
    EXPECT_EQ(LastActionName(), "Menu");
}

} // namespace
} // namespace tq
