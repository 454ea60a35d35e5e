// The document half of a texture (TextureApply::applyTexture) on a document
// no window shows: the tile multiplies the selected pixels in an engine of
// the test's own, its progress reaches the sink, and the result is one undo
// step under the label it is given.
#include "document/LoneDocument.h"
#include "tools/TextureApply.h"

#include <string>
#include <vector>

namespace tq {
namespace {

using testing::LoneDocument;

// A w x h tile whose blue byte is `blue` everywhere (128 leaves a pixel as
// it is, 0 makes it black).
BitsBuffer tileOf(int32_t w, int32_t h, uint8_t blue)
{
    BitsBuffer t(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) t.at(0, x, y) = blue;
    return t;
}

TEST_F(LoneDocument, ATextureIsOneUndoStepOverTheSelection)
{
    makePicture(3, 2);
    doc.recordStep("Original");
    const BitsBuffer before = doc.Bits();
    // Columns 0 and 1 selected; column 2 stays.
    doc.BitsRegion.CreateRect(0, 0, 2, 2, 2, false);
    seen.calls.clear();

    const std::string label = TextureApply::actionLabel(TextureApply::kDefined);
    ASSERT_TRUE(TextureApply::applyTexture(doc, engine, tileOf(2, 2, 0), progress, label));

    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(doc.Bits().at(c, x, y), x < 2 ? 0 : before.at(c, x, y)) << x << "," << y << " channel " << c;
    EXPECT_EQ(doc.Undopos(), 2);
    EXPECT_EQ(stepName(1), label);
    EXPECT_TRUE(doc.Changed);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"shown", "snapshot " + label}));
    EXPECT_EQ(engine.Bits(), doc.Bits());

    ASSERT_TRUE(doc.UndoBits());
    EXPECT_EQ(doc.Bits(), before);
}

TEST_F(LoneDocument, ATileTooSmallChangesNothing)
{
    makePicture(3, 2);
    doc.recordStep("Original");
    const BitsBuffer before = doc.Bits();
    seen.calls.clear();

    EXPECT_FALSE(TextureApply::applyTexture(doc, engine, tileOf(1, 2, 0), progress, "Texture"));
    EXPECT_EQ(doc.Bits(), before);
    EXPECT_EQ(doc.Undopos(), 1);
    EXPECT_TRUE(seen.calls.empty());
}

} // namespace
} // namespace tq
