// The document half of a special effect (applyEffect) on a document no
// window shows, with no effects library registered first: the library's
// picture becomes the document's pixels as one undo step under the label it
// is given, the selection the whole picture, the engine of the test's own
// mirroring it; an effect that cannot be drawn, or a number without one,
// leaves the document as it was.
#include "document/LoneDocument.h"
#include "effects/EffectApply.h"
#include "effectslib/EffectsLibraryApi.h"
#include "support/ZorveliRecorder.h"

#include <string>
#include <vector>

namespace tq {
namespace {

using testing::LoneDocument;

TEST_F(LoneDocument, AnEffectIsOneUndoStepOfTheWholePicture)
{
    // No library registered, whatever an earlier test of the run registered.
    context->zorveli = ZorveliBinding{};
    makePicture(4, 3);
    doc.recordStep("Original");
    const BitsBuffer before = doc.Bits();
    // A selection: the effect ignores it and leaves the whole picture selected.
    doc.BitsRegion.CreateRect(1, 0, 3, 2, 5, true);
    seen.calls.clear();

    ASSERT_EQ(applyEffect(doc, {78, 0, 0, 0}, &engine, progress, "Flip Horizontal"), EffectOutcome::Applied);

    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(doc.Bits().at(c, x, y), before.at(c, 3 - x, y)) << x << "," << y << " channel " << c;
    EXPECT_EQ(doc.Undopos(), 2);
    EXPECT_EQ(stepName(1), "Flip Horizontal");
    EXPECT_TRUE(doc.Changed);
    EXPECT_TRUE(doc.BitsRegion.IsEmptyRegion());
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"shown", "snapshot Flip Horizontal"}));
    EXPECT_EQ(engine.Bits(), doc.Bits());

    ASSERT_TRUE(doc.UndoBits());
    EXPECT_EQ(doc.Bits(), before);
}

TEST_F(LoneDocument, AnEffectNotDrawnLeavesTheDocumentAsItWas)
{
    makePicture(4, 3);
    doc.recordStep("Original");
    doc.BitsRegion.CreateRect(1, 0, 3, 2, 5, true);
    const BitsBuffer before = doc.Bits();
    seen.calls.clear();

    struct Case {
        const char* what;
        int16_t id;
        bool libraryFails;
        EffectOutcome outcome;
    };
    for (const Case& c : {Case{"the library fails", 17, true, EffectOutcome::Failed},
                          Case{"a number without an effect", 52, false, EffectOutcome::NoEffect}}) {
        SCOPED_TRACE(c.what);
        ZorveliRecorder rec;
        rec.setResult(!c.libraryFails);
        EXPECT_EQ(applyEffect(doc, {c.id, 10, 0, 0}, &engine, progress, "Effect"), c.outcome);
        EXPECT_EQ(doc.Bits(), before);
        EXPECT_EQ(doc.Undopos(), 1);
        EXPECT_FALSE(doc.BitsRegion.IsEmptyRegion());
        EXPECT_TRUE(seen.calls.empty());
    }
}

} // namespace
} // namespace tq
