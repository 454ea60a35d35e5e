// The quality zoom on a document no window shows: the size each key gives,
// the nearest pixels it takes, one undo step whatever the run, and the
// refusals that leave the document as it was.
#include "document/LoneDocument.h"
#include "filters/QualityZoom.h"
#include "core/PictureMemory.h"

#include <string>
#include <utility>
#include <vector>

namespace tq {
namespace {

using testing::LoneDocument;

class Zoom : public LoneDocument {
protected:
    // A w x h picture whose first step is its opening.
    void open(int32_t w, int32_t h)
    {
        makePicture(w, h);
        doc.recordStep("Original");
        doc.Changed = false;
    }
    ZoomOutcome zoom(const char* key, ZoomRun run = ZoomRun::Starts)
    {
        const QualityZoom* row = findQualityZoom(key);
        EXPECT_NE(row, nullptr) << key;
        return row ? zoomPicture(doc, engine, *row, run, progress, key) : ZoomOutcome{};
    }
    std::pair<int32_t, int32_t> size() const { return {doc.PictureWidth(), doc.PictureHeight()}; }
};

TEST_F(Zoom, EachKeyGivesItsSizeAsOneStep)
{
    // For the nearest-pixel keys, the source pixel of each new pixel, row by
    // row (empty: resampled, not worked out here).
    using Sources = std::vector<std::pair<int, int>>;
    const struct {
        const char* key;
        int32_t w, h;
        int32_t newW, newH;
        Sources from;
    } cases[] = {
        // 101 / 2 = 50.5 and 51 / 2 = 25.5, halves to even.
        {"x2", 101, 51, 50, 26, {}},
        {"2x", 3, 2, 6, 4, {}},
        {"5x", 2, 1, 10, 5, {}},
        {"x3", 7, 4, 2, 1, {}},
        // 5 / 2 = 2.5 gives 2 and 3 / 2 = 1.5 gives 2; the steps are 2.5
        // across and 1.5 down.
        {"50", 5, 3, 2, 2, {{0, 0}, {2, 0}, {0, 1}, {2, 1}}},
        // "10" divides by 9.
        {"10", 9, 18, 1, 2, {{0, 0}, {0, 9}}},
        {"15", 14, 7, 2, 1, {{0, 0}, {7, 0}}},
        // Factor 1 keeps every pixel, and still counts as a step.
        {"ORIGINAL", 2, 2, 2, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        open(c.w, c.h);
        doc.BitsRegion.CreateRect(0, 0, 1, 1, 2, false);
        const BitsBuffer before = doc.Bits();
        const int steps = doc.Undopos();

        ASSERT_EQ(zoom(c.key).kind, ZoomOutcome::Done);
        EXPECT_EQ(size(), std::make_pair(c.newW, c.newH));
        for (size_t i = 0; i < c.from.size(); ++i) {
            const int x = int(i) % c.newW, y = int(i) / c.newW;
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_EQ(doc.Bits().at(ch, x, y), before.at(ch, c.from[i].first, c.from[i].second))
                    << x << "," << y << " channel " << ch;
        }
        // Nothing selected afterwards, and the engine walks the new picture.
        EXPECT_TRUE(doc.BitsRegion.IsEmptyRegion());
        EXPECT_EQ(engine.Bits(), doc.Bits());
        EXPECT_EQ(engine.BitsRegion(), doc.BitsRegion.walkRegion());
        EXPECT_EQ(doc.Undopos(), steps + 1);
        EXPECT_EQ(stepName(steps), c.key);
        EXPECT_TRUE(doc.Changed);
        // The window lays the new size out and repaints then.
        ASSERT_GE(seen.calls.size(), 2u);
        EXPECT_EQ(seen.calls[seen.calls.size() - 2], "shown, picture not repainted");

        ASSERT_TRUE(doc.UndoBits());
        EXPECT_EQ(doc.Bits(), before);
    }
}

// A zoom that continues a run starts from the picture before the run and
// replaces its step; one that starts a run builds on whatever is there.
TEST_F(Zoom, ARunOfZoomsKeepsOneStepFromThePictureBeforeIt)
{
    open(4, 3);
    const BitsBuffer original = doc.Bits();
    const int steps = doc.Undopos();

    ASSERT_EQ(zoom("2x").kind, ZoomOutcome::Done);
    ASSERT_EQ(zoom("3x", ZoomRun::Continues).kind, ZoomOutcome::Done);
    EXPECT_EQ(size(), std::make_pair(12, 9));
    EXPECT_EQ(doc.Undopos(), steps + 1);
    EXPECT_EQ(stepName(steps), "3x");
    ASSERT_TRUE(doc.UndoBits());
    EXPECT_EQ(doc.Bits(), original);
    ASSERT_TRUE(doc.RedoBits());

    // A run that starts anew (another step came between) multiplies.
    ASSERT_EQ(zoom("2x").kind, ZoomOutcome::Done);
    EXPECT_EQ(size(), std::make_pair(24, 18));
    EXPECT_EQ(doc.Undopos(), steps + 2);
}

// A size that cannot be made changes nothing and records nothing; within a
// run, the zoom stepped back over is shown again.
TEST_F(Zoom, ARefusedZoomLeavesTheDocumentAsItWas)
{
    const struct {
        const char* label;
        int32_t w, h;
        const char* first;   // a zoom the refused one continues, or nullptr
        const char* key;
        uint64_t budget;     // 0: the machine's
        ZoomOutcome::Kind kind;
    } cases[] = {
        {"a side rounds to 0", 2, 2, nullptr, "x5", 0, ZoomOutcome::NoSuchSize},
        {"a side past the largest", 7000, 1, nullptr, "5x", 0, ZoomOutcome::NoSuchSize},
        {"past the memory budget", 4, 3, nullptr, "2x", 4 * 4 * 3 * 3, ZoomOutcome::OverBudget},
        {"within a run, from the picture before it", 2, 2, "2x", "x5", 0, ZoomOutcome::NoSuchSize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        open(c.w, c.h);
        if (c.first) {
            ASSERT_EQ(zoom(c.first).kind, ZoomOutcome::Done);
        }
        setPictureMemoryBudget(c.budget);
        const BitsBuffer before = doc.Bits();
        const int steps = doc.Undopos();
        const bool changed = doc.Changed;

        const ZoomOutcome outcome = zoom(c.key, c.first ? ZoomRun::Continues : ZoomRun::Starts);
        setPictureMemoryBudget(0);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(doc.Bits(), before);
        EXPECT_EQ(doc.Undopos(), steps);
        EXPECT_EQ(doc.Changed, changed);
        EXPECT_EQ(engine.Bits(), doc.Bits());
    }
}

TEST_F(Zoom, TheOverBudgetRefusalNamesTheSizeAsked)
{
    open(4, 3);
    setPictureMemoryBudget(4 * 4 * 3);
    const ZoomOutcome outcome = zoom("3x");
    setPictureMemoryBudget(0);
    EXPECT_EQ(outcome.kind, ZoomOutcome::OverBudget);
    EXPECT_EQ(std::make_pair(outcome.width, outcome.height), std::make_pair(int64_t{12}, int64_t{9}));
}

} // namespace
} // namespace tq
