// The selection, crop, cut, copy and paste commands on a document no window
// shows, in the program of document halves: what each does to the picture,
// the selection, the current clip and the undo steps, and what a refusal
// leaves as it was.
#include "document/LoneDocument.h"
#include "filters/DocumentCommands.h"
#include "filters/SelectionCommands.h"
#include "program/ProgramContext.h"
#include "tools/CanvasTools.h"
#include "tools/ClipCommands.h"

#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace tq {
namespace {

using testing::LoneDocument;

constexpr int32_t kW = 12;
constexpr int32_t kH = 8;

class Halves : public LoneDocument {
protected:
    void SetUp() override
    {
        LoneDocument::SetUp();
        makePicture(kW, kH);
        doc.recordStep("Original");
        doc.Changed = false;
        before = doc.Bits();
    }
    // The selection's bounding box; nullopt when nothing is selected.
    std::optional<RectI> selected() const
    {
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!doc.BitsRegion.BoundRect(x1, y1, x2, y2)) return std::nullopt;
        return RectI{x1, y1, x2, y2};
    }
    void selectRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        doc.BitsRegion.Init(0, 0, doc.PictureWidth(), doc.PictureHeight());
        if (x2 > x1) doc.BitsRegion.CreateRect(x1, y1, x2, y2, 2, false);
    }
    ::testing::AssertionResult engineWalksTheSelection() const
    {
        if (engine.BitsRegion() == doc.BitsRegion.walkRegion()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the engine walks another region";
    }

    BitsBuffer before;
};

constexpr RectI kWhole{0, 0, kW, kH};

// Select All is a step; Select None and Invert change the selection alone.
TEST_F(Halves, SelectAllIsAStepAndNoneAndInvertAreNot)
{
    const struct {
        const char* name;
        RectI from;   // empty: nothing selected
        std::function<bool(Document&, cBitFilter&)> run;
        std::optional<RectI> selects;
        bool step;
    } cases[] = {
        {"Select All", {2, 2, 5, 5}, [](Document& d, cBitFilter& e) { return selectAll(d, e, "Select All"); }, kWhole,
         true},
        {"Select None", {2, 2, 5, 5}, [](Document& d, cBitFilter& e) { return selectNone(d, e); }, std::nullopt, false},
        {"Invert nothing", {}, [](Document& d, cBitFilter& e) { return invertSelection(d, e); }, kWhole, false},
        {"Invert all", kWhole, [](Document& d, cBitFilter& e) { return invertSelection(d, e); }, std::nullopt, false},
        {"Invert the top", {0, 0, kW, 3}, [](Document& d, cBitFilter& e) { return invertSelection(d, e); },
         RectI{0, 3, kW, kH}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        selectRect(c.from.left, c.from.top, c.from.right, c.from.bottom);
        const int steps = doc.Undopos();
        ASSERT_TRUE(c.run(doc, engine));
        EXPECT_EQ(selected(), c.selects);
        EXPECT_TRUE(engineWalksTheSelection());
        EXPECT_EQ(doc.Bits(), before);
        EXPECT_EQ(doc.Undopos(), steps + (c.step ? 1 : 0));
        EXPECT_EQ(doc.Changed, c.step);
        if (c.step) {
            EXPECT_EQ(stepName(steps), c.name);
        }
        doc.Changed = false;
    }

    // Without a picture there is nothing to select.
    Document empty{UndoPlace{folder.path(), &programHistory(), nullptr}, 4};
    EXPECT_FALSE(selectAll(empty, engine, "Select All"));
    EXPECT_FALSE(selectNone(empty, engine));
    EXPECT_FALSE(invertSelection(empty, engine));
    EXPECT_FALSE(empty.hasUndoStore());
}

// A selection comes back from its file cut to the picture; a file that
// holds none leaves the old one, cut likewise. Neither is a step.
TEST_F(Halves, ALoadedSelectionIsCutToThePicture)
{
    const std::filesystem::path saved = folder.path() / "wide.qsf";
    selectRect(4, 2, 30, 6);   // past the right edge
    ASSERT_TRUE(saveSelection(doc, saved));
    EXPECT_FALSE(saveSelection(doc, folder.path() / "missing" / "sel.qsf"));

    selectRect(1, 1, 3, 3);
    ASSERT_TRUE(loadSelection(doc, engine, saved));
    EXPECT_EQ(selected(), (RectI{4, 2, kW, 6}));
    EXPECT_TRUE(engineWalksTheSelection());

    const std::filesystem::path damaged = folder.path() / "damaged.qsf";
    std::ofstream(damaged, std::ios::binary) << "not a selection";
    selectRect(8, 5, 30, 30);
    EXPECT_FALSE(loadSelection(doc, engine, damaged));
    EXPECT_EQ(selected(), (RectI{8, 5, kW, kH}));
    EXPECT_TRUE(engineWalksTheSelection());
    EXPECT_EQ(doc.Undopos(), 1);
    EXPECT_FALSE(doc.Changed);
}

// Crop cuts the picture to the rectangle around the selection, whatever its
// shape, once the box is more than 2 pixels across or down.
TEST_F(Halves, CropTakesTheSelectionsBoxOrNothing)
{
    const struct {
        const char* name;
        std::function<void(cBitRegion&)> select;
        std::optional<RectI> crops;
    } cases[] = {
        {"an ellipse", [](cBitRegion& r) { r.CreateEllipse(2, 1, 9, 7, 2, false); }, RectI{2, 1, 9, 7}},
        {"2 across, 6 down", [](cBitRegion& r) { r.CreateRect(3, 1, 5, 7, 2, false); }, RectI{3, 1, 5, 7}},
        {"2 x 2", [](cBitRegion& r) { r.CreateRect(3, 3, 5, 5, 2, false); }, std::nullopt},
        {"nothing selected", [](cBitRegion&) {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        selectRect(0, 0, 0, 0);
        c.select(doc.BitsRegion);
        const std::optional<RectI> selection = selected();
        const int steps = doc.Undopos();
        ASSERT_EQ(cropToSelection(doc, engine, progress, "Crop"), c.crops.has_value());
        if (!c.crops) {
            EXPECT_EQ(doc.Bits(), before);
            EXPECT_EQ(selected(), selection);
            EXPECT_EQ(doc.Undopos(), steps);
            EXPECT_FALSE(doc.Changed);
            continue;
        }
        const RectI& box = *c.crops;
        ASSERT_EQ(doc.PictureWidth(), box.width());
        ASSERT_EQ(doc.PictureHeight(), box.height());
        for (int32_t y = 0; y < box.height(); ++y)
            for (int32_t x = 0; x < box.width(); ++x)
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_EQ(doc.Bits().at(ch, x, y), before.at(ch, box.left + x, box.top + y)) << x << "," << y;
        EXPECT_EQ(selected(), std::nullopt);
        EXPECT_EQ(engine.Bits(), doc.Bits());
        EXPECT_TRUE(engineWalksTheSelection());
        EXPECT_EQ(doc.Undopos(), steps + 1);
        EXPECT_EQ(stepName(steps), "Crop");
        EXPECT_TRUE(doc.Changed);
        EXPECT_EQ(progress.reports.back(), 100);

        ASSERT_TRUE(doc.UndoBits());
        EXPECT_EQ(doc.Bits(), before);
        doc.Changed = false;
    }
}

// New Image From Crop: a new document takes the box as its first step; the
// document it came from keeps its pixels, selection and steps.
TEST_F(Halves, ANewDocumentFromCropLeavesItsSourceAsItWas)
{
    selectRect(2, 2, 8, 6);
    std::optional<BitsBuffer> box = cropSelectionBox(doc, engine, progress);
    ASSERT_TRUE(box);
    Document fresh{UndoPlace{folder.path(), &programHistory(), nullptr}, 4};
    EXPECT_FALSE(startCroppedDocument(fresh, engine, "New Image From Crop"));
    ASSERT_TRUE(fresh.TakeNewPicture(std::move(*box)));
    ASSERT_TRUE(startCroppedDocument(fresh, engine, "New Image From Crop"));

    EXPECT_EQ(fresh.PictureWidth(), 6);
    EXPECT_EQ(fresh.PictureHeight(), 4);
    EXPECT_EQ(fresh.Bits().at(1, 0, 0), before.at(1, 2, 2));
    EXPECT_EQ(fresh.Undopos(), 1);
    EXPECT_EQ(fresh.undoStore().UndoNames(0), "New Image From Crop");
    EXPECT_TRUE(fresh.Changed);
    EXPECT_EQ(engine.Bits(), fresh.Bits());

    EXPECT_EQ(doc.Bits(), before);
    EXPECT_EQ(selected(), (RectI{2, 2, 8, 6}));
    EXPECT_EQ(doc.Undopos(), 1);
    EXPECT_FALSE(doc.Changed);
}

// Copy and Cut take the box around the selection into the current clip,
// the pixels outside its shape marked as not the clip's; Cut then blacks
// the selected pixels out as one step. A box below 2 x 2 takes nothing.
TEST_F(Halves, CopyAndCutTakeTheBoxWithItsShapeMarked)
{
    doc.BitsRegion.CreateEllipse(2, 1, 10, 7, 2, false);
    const auto clipIsTheEllipse = [&] {
        const BitsBuffer& clip = ClipBits();
        ASSERT_EQ(clip.width(), 8);
        ASSERT_EQ(clip.height(), 6);
        // The corner lies outside the ellipse: black, marked.
        for (int c = 0; c < 4; ++c) EXPECT_EQ(clip.at(c, 0, 0), c == 3 ? 255 : 0) << c;
        for (int c = 0; c < 3; ++c) EXPECT_EQ(clip.at(c, 4, 3), before.at(c, 6, 4)) << c;
        EXPECT_EQ(clip.at(3, 4, 3), 0);
    };

    ASSERT_TRUE(copySelection(doc));
    clipIsTheEllipse();
    EXPECT_EQ(doc.Bits(), before);
    EXPECT_EQ(doc.Undopos(), 1);

    ClipBits() = BitsBuffer();
    ASSERT_TRUE(cutSelection(doc, engine, "Cut"));
    clipIsTheEllipse();
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const bool inside = doc.BitsRegion.Region()->contains(x, y);
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(doc.Bits().at(c, x, y), inside ? 0 : before.at(c, x, y)) << x << "," << y << " " << c;
        }
    EXPECT_EQ(engine.Bits(), doc.Bits());
    EXPECT_EQ(doc.Undopos(), 2);
    EXPECT_EQ(stepName(1), "Cut");
    EXPECT_TRUE(doc.Changed);
    ASSERT_TRUE(doc.UndoBits());
    EXPECT_EQ(doc.Bits(), before);

    const struct {
        const char* name;
        RectI box;   // empty: nothing selected
    } refused[] = {{"nothing selected", {}}, {"1 across", {3, 1, 4, 7}}, {"1 down", {1, 3, 9, 4}}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        selectRect(r.box.left, r.box.top, r.box.right, r.box.bottom);
        ClipBits() = BitsBuffer(3, 3);
        const int steps = doc.Undopos();
        EXPECT_FALSE(copySelection(doc));
        EXPECT_FALSE(cutSelection(doc, engine, "Cut"));
        EXPECT_EQ(ClipBits(), BitsBuffer(3, 3));
        EXPECT_EQ(doc.Bits(), before);
        EXPECT_EQ(doc.Undopos(), steps);
    }
}

// Paste lets the clip float with no tool current; the canvas tools of a
// document no window shows place it under the pointer and merge it with a
// click, at the paste's pressure, as one step; its marked pixels are left.
TEST_F(Halves, APastedClipIsPlacedAndMergedAsOneStep)
{
    struct CurrentDocument : CanvasDisplay {
        bool isCurrentDocument() const override { return true; }
    } display;
    BitsBuffer clip(3, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            for (int c = 0; c < 3; ++c) clip.at(c, x, y) = static_cast<uint8_t>(200 + 10 * y + 3 * x + c);
    clip.at(3, 2, 1) = 255;   // not part of the clip
    ClipBits() = clip;

    Settings params;
    params.ToolName.assign("Brush");
    params.SelectionMovePressure = 100;
    params.SelectPressure = 10;
    startPaste(params);
    EXPECT_EQ(params.ToolName.text(), "");
    EXPECT_TRUE(params.SelectionMoveFromClip);
    EXPECT_TRUE(PasteFloating());
    EXPECT_EQ(doc.Bits(), before);
    EXPECT_EQ(doc.Undopos(), 1);

    mirrorInEngine(engine, doc);
    tools::CanvasTools tools(doc, display, &engine, [&] { return params; }, [] { return std::string("Paste"); });
    // Centred under the pointer: (6, 4) less (3 + 1) / 2 across and (2 + 1) / 2 down.
    tools.idstMouseDown(1, 0, 6, 4);
    tools.idstMouseUp(1, 0, 6, 4);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const int32_t cx = x - 4, cy = y - 3;
            const bool placed = cx >= 0 && cx < 3 && cy >= 0 && cy < 2 && clip.at(3, cx, cy) != 255;
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(doc.Bits().at(c, x, y), placed ? clip.at(c, cx, cy) : before.at(c, x, y))
                    << x << "," << y << " " << c;
        }
    EXPECT_FALSE(PasteFloating());
    EXPECT_EQ(doc.Undopos(), 2);
    EXPECT_EQ(stepName(1), "Paste");
    EXPECT_TRUE(doc.Changed);
}

} // namespace
} // namespace tq
