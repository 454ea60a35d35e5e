// "Revert to Original" on a document no window shows, in the program of
// document halves: the opening state comes back from its snapshot, with its
// own size, while the later steps stay listed for redo, and nothing is
// recorded or marked.
#include "document/LoneDocument.h"
#include "document/HistoryModel.h"
#include "document/RevertToOriginal.h"

#include <filesystem>

namespace tq {
namespace {

using testing::LoneDocument;

// Opened 4 x 3, then a changed pixel and a crop to 2 x 2: steps 0, 1 and 2.
class Reverting : public LoneDocument {
protected:
    void SetUp() override
    {
        LoneDocument::SetUp();
        makePicture(4, 3);
        doc.recordStep("Original");
        opened = doc.Bits();
        doc.paintBits().at(0, 1, 1) = 0;
        doc.recordStep("Pencil");
        painted = doc.Bits();
        BitsBuffer cropped(2, 2);
        ASSERT_TRUE(doc.TakeNewPicture(std::move(cropped)));
        doc.recordStep("Crop");
        doc.settleSnapshots();
        seen = {};
    }

    BitsBuffer opened;
    BitsBuffer painted;
};

TEST_F(LoneDocument, RevertWithOnlyTheOpeningStepDoesNothing)
{
    makePicture(4, 3);
    doc.recordStep("Original");
    doc.Changed = false;
    const BitsBuffer before = doc.Bits();

    EXPECT_FALSE(revertToOriginal(doc));
    EXPECT_EQ(doc.Bits(), before);
    EXPECT_EQ(doc.Undopos(), 1);
    EXPECT_EQ(doc.UndoMax(), 1);
    EXPECT_FALSE(doc.Changed);
}

TEST_F(Reverting, TheOpeningStepComesBackAndTheLaterOnesStayForRedo)
{
    ASSERT_TRUE(revertToOriginal(doc));
    EXPECT_EQ(doc.PictureWidth(), 4);
    EXPECT_EQ(doc.PictureHeight(), 3);
    EXPECT_EQ(doc.Bits(), opened);
    EXPECT_EQ(doc.Undopos(), 1);
    EXPECT_EQ(doc.UndoMax(), 3);
    // A jump, not a step: no snapshot, no view change end, the mark kept.
    EXPECT_EQ(seen.snapshots, 0);
    EXPECT_EQ(seen.shown, 0);
    EXPECT_TRUE(doc.Changed);
    // The rows still list every step, the marker on "Original".
    const HistoryModel& rows = programHistory();
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.row(2).Ltext, "Crop");
    EXPECT_EQ(rows.Pindicator().row, 0);
    for (int step = 0; step < 3; ++step)
        EXPECT_TRUE(std::filesystem::exists(doc.undoStore().snapshotPath(step))) << "step " << step;

    // Redo walks forward from the original again.
    ASSERT_TRUE(doc.RedoBits());
    EXPECT_EQ(doc.Bits(), painted);
    EXPECT_EQ(doc.Undopos(), 2);
}

TEST_F(Reverting, AnUnreadableOpeningStepLeavesTheDocumentAsItWas)
{
    const BitsBuffer before = doc.Bits();
    std::filesystem::remove(doc.undoStore().snapshotPath(0));

    EXPECT_FALSE(revertToOriginal(doc));
    EXPECT_EQ(doc.Bits(), before);
    EXPECT_EQ(doc.PictureWidth(), 2);
    EXPECT_EQ(doc.Undopos(), 3);
    EXPECT_EQ(doc.UndoMax(), 3);
    EXPECT_EQ(programHistory().Pindicator().row, 2);
}

} // namespace
} // namespace tq
