// The document halves of the commands on a document no window shows, in a
// program linked without the document window's library (see
// tests/CMakeLists.txt): a direct filter, a filter dialog page, a special
// effect, a texture and a geometry change each end as one undo step of the
// document under its label, and undo brings the picture of before back.
#include "dialogs/FilterPageApply.h"
#include "dialogs/GeometryApply.h"
#include "document/LoneDocument.h"
#include "effects/EffectApply.h"
#include "filters/DirectFilters.h"
#include "filters/DocumentCommands.h"
#include "tools/TextureApply.h"

#include <functional>
#include <optional>
#include <string>

namespace tq {
namespace {

using testing::LoneDocument;

constexpr int32_t kW = 4;
constexpr int32_t kH = 3;

struct Command {
    const char* label;
    std::function<bool(Document&, cBitFilter&, ProgressSink&, const std::string&)> run;
    // The byte of channel c at (x, y) afterwards, from the picture of
    // before; nullptr where the test does not work it out.
    std::function<uint8_t(const BitsBuffer& before, int c, int x, int y)> expected;
};

BitsBuffer blackTile()
{
    return BitsBuffer(2, 2);   // blue 0 everywhere: every pixel it covers turns black
}

TEST_F(LoneDocument, EveryDocumentHalfIsOneStepWithoutAWindow)
{
    const Command commands[] = {
        {"Invert",
         [](Document& d, cBitFilter& e, ProgressSink& p, const std::string& l) {
             return applyDirectFilter(d, e, *findDirectFilter<cBitFilter>("INVERT"), p, l);
         },
         [](const BitsBuffer& b, int c, int x, int y) { return static_cast<uint8_t>(255 - b.at(c, x, y)); }},
        {"Brightness",
         [](Document& d, cBitFilter& e, ProgressSink& p, const std::string& l) {
             FilterPageArgs args;
             args.P = {40, 0, 0};
             return applyFilterPage(d, e, filterPageOfKey("BRIGHTNESS"), args, p, l);
         },
         nullptr},
        {"Flip Horizontal",
         [](Document& d, cBitFilter& e, ProgressSink& p, const std::string& l) {
             return applyEffect(d, {78, 0, 0, 0}, &e, p, l) == EffectOutcome::Applied;
         },
         [](const BitsBuffer& b, int c, int x, int y) { return b.at(c, kW - 1 - x, y); }},
        {"Texture",
         [](Document& d, cBitFilter& e, ProgressSink& p, const std::string& l) {
             return TextureApply::applyTexture(d, e, blackTile(), p, l);
         },
         [](const BitsBuffer&, int, int, int) { return uint8_t{0}; }},
        {"Flip Vertical",
         [](Document& d, cBitFilter& e, ProgressSink& p, const std::string& l) {
             const GeometryCompute flip = [](cBitFilter& work, const BitsBuffer& source) {
                 return orientPicture(work, source, false, false, true);
             };
             return changeGeometry(d, e, d.Bits(), flip, p, l) == GeometryOutcome::Done;
         },
         [](const BitsBuffer& b, int c, int x, int y) { return b.at(c, x, kH - 1 - y); }},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.label);
        makePicture(kW, kH);
        doc.recordStep("Original");
        const int steps = doc.Undopos();
        const BitsBuffer before = doc.Bits();

        ASSERT_TRUE(command.run(doc, engine, progress, command.label));
        EXPECT_NE(doc.Bits(), before);
        if (command.expected) {
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    for (int c = 0; c < 3; ++c)
                        ASSERT_EQ(doc.Bits().at(c, x, y), command.expected(before, c, x, y))
                            << x << "," << y << " channel " << c;
        }
        EXPECT_EQ(doc.Undopos(), steps + 1);
        EXPECT_EQ(stepName(steps), command.label);
        EXPECT_TRUE(doc.Changed);

        ASSERT_TRUE(doc.UndoBits());
        EXPECT_EQ(doc.Bits(), before);
    }
}

} // namespace
} // namespace tq
