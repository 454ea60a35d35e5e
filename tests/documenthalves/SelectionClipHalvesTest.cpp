// The selection and crop commands on a document no window shows, in the
// program of document halves: what each does to the picture, the selection
// and the undo steps, and what a refusal leaves as it was.
#include "document/LoneDocument.h"
#include "filters/SelectionCommands.h"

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

} // namespace
} // namespace tq
