// The document half of a geometry change (changeGeometry) on a document no
// window shows: the new picture is built from a copy in an engine of the
// test's own and becomes the document's, with a fresh selection, as one undo
// step under the label it is given; a change that cannot be made leaves the
// document as it was.
#include "dialogs/GeometryApply.h"
#include "dialogs/PictureGeometry.h"
#include "document/LoneDocument.h"

#include <string>
#include <vector>

namespace tq {
namespace {

using testing::LoneDocument;

GeometryCompute canvasOf(int64_t W, int64_t H, int64_t dx, int64_t dy)
{
    return [=](cBitFilter& engine, const BitsBuffer& source) { return placeOnCanvas(engine, source, W, H, dx, dy); };
}

TEST_F(LoneDocument, ACanvasSizeIsOneUndoStepWithTheNewSize)
{
    makePicture(3, 2);
    doc.recordStep("Original");
    const BitsBuffer before = doc.Bits();
    doc.BitsRegion.CreateRect(0, 0, 2, 2, 2, false);
    seen.calls.clear();

    ASSERT_EQ(changeGeometry(doc, engine, doc.Bits(), canvasOf(4, 3, 1, 1), progress, "Canvas ..."),
              GeometryOutcome::Done);

    // The old picture one pixel in from the top-left corner, black around it.
    ASSERT_EQ(doc.PictureWidth(), 4);
    ASSERT_EQ(doc.PictureHeight(), 3);
    EXPECT_EQ(doc.ImageRect(), (RectI{0, 0, 4, 3}));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c) {
                const bool old = x >= 1 && y >= 1;
                EXPECT_EQ(doc.Bits().at(c, x, y), old ? before.at(c, x - 1, y - 1) : 0) << x << "," << y;
            }
    // The whole new picture, nothing selected; the engine walks it.
    EXPECT_TRUE(doc.BitsRegion.IsEmptyRegion());
    EXPECT_EQ(doc.BitsRegion.RegionMain()->boundingBox(), (RectI{0, 0, 4, 3}));
    EXPECT_EQ(engine.BitsRegion(), doc.BitsRegion.RegionMain());
    EXPECT_EQ(engine.Bits(), doc.Bits());
    // Shown (a window lays the new size out and repaints then), then the step.
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"shown, picture not repainted", "snapshot Canvas ..."}));
    EXPECT_EQ(doc.Undopos(), 2);
    EXPECT_EQ(stepName(1), "Canvas ...");
    EXPECT_TRUE(doc.Changed);

    // A step back gives the old size and picture back.
    ASSERT_TRUE(doc.UndoBits());
    EXPECT_EQ(doc.PictureWidth(), 3);
    EXPECT_EQ(doc.Bits(), before);
}

TEST_F(LoneDocument, AGeometryChangeThatCannotBeMadeLeavesTheDocumentAsItWas)
{
    makePicture(3, 2);
    doc.recordStep("Original");
    doc.Changed = false;
    const BitsBuffer before = doc.Bits();
    seen.calls.clear();

    EXPECT_EQ(changeGeometry(doc, engine, doc.Bits(), canvasOf(kMaxPictureSide + 1, 2, 0, 0), progress, "Canvas ..."),
              GeometryOutcome::TooLarge);
    EXPECT_EQ(doc.Bits(), before);
    EXPECT_EQ(doc.PictureWidth(), 3);
    EXPECT_TRUE(seen.calls.empty());
    EXPECT_EQ(doc.Undopos(), 1);
    EXPECT_FALSE(doc.Changed);
}

TEST_F(LoneDocument, ATurnReportsItsProgressToTheSink)
{
    makePicture(30, 20);
    ASSERT_EQ(changeGeometry(
                  doc, engine, doc.Bits(),
                  [](cBitFilter& e, const BitsBuffer& source) { return turnPicture(e, source, 30, true); }, progress,
                  "Rotation ..."),
              GeometryOutcome::Done);
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_EQ(progress.reports.back(), 100);
    EXPECT_EQ(stepName(0), "Rotation ...");
}

} // namespace
} // namespace tq
