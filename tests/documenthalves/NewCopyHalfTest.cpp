// "Create New Copy" on documents no window shows: the copy takes the
// source's pixels and selection and starts with one snapshot of its own;
// the source keeps everything.
#include "document/LoneDocument.h"
#include "filters/NewCopy.h"

#include <optional>
#include <string>

namespace tq {
namespace {

using testing::LoneDocument;

class NewCopy : public LoneDocument {
protected:
    std::optional<RectI> selected(const Document& d) const
    {
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!d.BitsRegion.BoundRect(x1, y1, x2, y2)) return std::nullopt;
        return RectI{x1, y1, x2, y2};
    }
    // A document just made for the copy, with no picture, numbered number.
    UndoPlace place() { return UndoPlace{folder.path(), &programHistory(), nullptr}; }
};

TEST_F(NewCopy, TheCopyHoldsThePictureAndSelectionAndStartsItsOwnSteps)
{
    const struct {
        const char* label;
        std::optional<RectI> selection;
    } cases[] = {
        {"a box selected", RectI{1, 0, 3, 2}},
        {"nothing selected", std::nullopt},
    };
    int32_t number = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Document fresh(place(), number++);
        makePicture(4, 3);
        if (c.selection) doc.BitsRegion.CreateRect(c.selection->left, c.selection->top, c.selection->right,
                                                   c.selection->bottom, 2, false);
        const BitsBuffer source = doc.Bits();
        const int sourceSteps = doc.Undopos();

        ASSERT_TRUE(takeCopyOf(fresh, doc));
        ASSERT_TRUE(startNewCopy(fresh, engine, "Create New Copy"));
        EXPECT_EQ(fresh.Bits(), source);
        EXPECT_EQ(selected(fresh), c.selection);
        // The engine works on the copy, within its selection.
        EXPECT_EQ(engine.Bits(), fresh.Bits());
        EXPECT_EQ(engine.BitsRegion(), fresh.BitsRegion.walkRegion());
        // One snapshot, the copy's first, and no change to ask about.
        EXPECT_EQ(fresh.Undopos(), 1);
        EXPECT_EQ(fresh.undoStore().UndoNames(0), "Create New Copy");
        EXPECT_FALSE(fresh.Changed);
        // A block of its own: painting the copy leaves the source alone.
        fresh.paintBits().at(0, 0, 0) ^= 0xFF;
        EXPECT_EQ(doc.Bits(), source);
        EXPECT_EQ(doc.Undopos(), sourceSteps);
        EXPECT_FALSE(doc.Changed);
        EXPECT_EQ(selected(doc), c.selection);
    }
}

TEST_F(NewCopy, NoPictureMakesNoCopy)
{
    Document fresh(place(), 4);
    EXPECT_FALSE(takeCopyOf(fresh, doc));
    EXPECT_FALSE(fresh.PictureExists());
    EXPECT_FALSE(startNewCopy(fresh, engine, "Create New Copy"));
    EXPECT_EQ(fresh.Undopos(), 0);
}

} // namespace
} // namespace tq
