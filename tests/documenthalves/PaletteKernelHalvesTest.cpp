// "Apply Palette" and "User's Filter" on a document no window shows, on
// small grey pictures whose results are worked out by hand: what each
// changes, inside which selection, as one step; and what each refuses.
#include "dialogs/PaletteApply.h"
#include "dialogs/UserFilterApply.h"
#include "document/LoneDocument.h"
#include "filters/Kernels.h"
#include "filters/Palette.h"

#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace tq {
namespace {

using testing::LoneDocument;

class DialogHalves : public LoneDocument {
protected:
    // A picture of greys, rows top to bottom (every channel the same).
    void greys(int32_t w, int32_t h, std::initializer_list<uint8_t> values)
    {
        ASSERT_TRUE(doc.CreateBlank(w, h));
        BitsBuffer& b = doc.paintBits();
        int i = 0;
        for (uint8_t v : values) {
            for (int c = 0; c < 3; ++c) b.at(c, i % w, i / w) = v;
            ++i;
        }
        doc.BitsRegion.Init(0, 0, w, h);
        doc.recordStep("Original");
        doc.Changed = false;
    }
    void select(const std::optional<RectI>& box)
    {
        if (box) doc.BitsRegion.CreateRect(box->left, box->top, box->right, box->bottom, 2, false);
    }
    // The greys the picture holds now, when every channel agrees.
    std::vector<int> greysNow() const
    {
        std::vector<int> out;
        const BitsBuffer& b = doc.Bits();
        for (int32_t y = 0; y < b.height(); ++y)
            for (int32_t x = 0; x < b.width(); ++x) {
                const int v = b.at(0, x, y);
                out.push_back(b.at(1, x, y) == v && b.at(2, x, y) == v ? v : -1);
            }
        return out;
    }
};

PaletteRecord paletteOf(std::initializer_list<int> greyEntries, int32_t count)
{
    PaletteRecord p;
    p.Count = count;
    for (int v : greyEntries) p.entries.push_back({v, v, v});
    return p;
}

// 120 is nearer black; its error (120 a channel, 7/16 of it carried right)
// makes the 90 beside it 142, nearer white; that one's error (-113) makes
// the 200 after it 151, white still. Without the carry the 90 would be black.
TEST_F(DialogHalves, APaletteMapsTheSelectionWithItsErrorCarried)
{
    const struct {
        const char* label;
        PaletteRecord palette;
        std::optional<RectI> selection;
        std::vector<int> expected;
    } cases[] = {
        {"black and white", paletteOf({0, 255}, 2), std::nullopt, {0, 255, 255}},
        {"the first two selected", paletteOf({0, 255}, 2), RectI{0, 0, 2, 1}, {0, 255, 200}},
        // Every colour of the picture is in the palette: nothing moves, and
        // the step still counts.
        {"every colour there", paletteOf({200, 90, 120}, 3), std::nullopt, {120, 90, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        greys(3, 1, {120, 90, 200});
        select(c.selection);
        const int steps = doc.Undopos();
        const BitsBuffer before = doc.Bits();

        ASSERT_TRUE(applyPalette(doc, engine, c.palette, progress, "Apply Palette"));
        EXPECT_EQ(greysNow(), c.expected);
        EXPECT_EQ(engine.Bits(), doc.Bits());
        EXPECT_EQ(doc.Undopos(), steps + 1);
        EXPECT_EQ(stepName(steps), "Apply Palette");
        EXPECT_TRUE(doc.Changed);
        ASSERT_TRUE(doc.UndoBits());
        EXPECT_EQ(doc.Bits(), before);
    }
}

// A 3 x 3 picture; the box kernel's weight of 10 keeps the mean from
// equalling the centre.
constexpr std::initializer_list<uint8_t> kNine = {10, 20, 30, 40, 50, 60, 70, 80, 250};

KernelRecord kernelOf(int32_t side, std::initializer_list<int32_t> cells, int32_t weight,
                      std::array<int32_t, 3> rgb = {0, 0, 0})
{
    KernelRecord k;
    k.Mask = KernelMask(side);
    int i = 0;
    for (int32_t v : cells) {
        k.Mask(i / side, i % side) = v;
        ++i;
    }
    k.Weight = weight;
    k.rFactor = rgb[0];
    k.gFactor = rgb[1];
    k.bFactor = rgb[2];
    return k;
}

TEST_F(DialogHalves, AUserKernelFiltersTheSelectionAsOneStep)
{
    const KernelRecord identity = kernelOf(3, {0, 0, 0, 0, 1, 0, 0, 0, 0}, 1);
    const KernelRecord box = kernelOf(3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 10);
    const struct {
        const char* label;
        KernelRecord kernel;
        bool keepMargins;
        std::optional<RectI> selection;
        std::vector<int> expected;
    } cases[] = {
        // Unchanged, yet one step.
        {"the identity", identity, true, std::nullopt, {10, 20, 30, 40, 50, 60, 70, 80, 250}},
        // 610 / 10 at the centre; the margins keep their pixels.
        {"a box, margins kept", box, true, std::nullopt, {10, 20, 30, 40, 61, 60, 70, 80, 250}},
        // The edges reach into the black margin: 120 / 10 at the corner,
        // (10 + 20 + 30 + 40 + 50 + 60) / 10 beside it, 550 / 10 below the
        // centre...
        {"a box, margins reached", box, false, std::nullopt, {12, 21, 16, 27, 61, 49, 24, 55, 44}},
        {"a box over the centre alone", box, false, RectI{1, 1, 2, 2}, {10, 20, 30, 40, 61, 60, 70, 80, 250}},
        // A 5 x 5 kernel keeps two pixels of margin on each side: all of a
        // 3 x 3 picture.
        {"5 x 5, margins kept", kernelOf(5, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 25),
         true, std::nullopt, {10, 20, 30, 40, 50, 60, 70, 80, 250}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        greys(3, 3, kNine);
        select(c.selection);
        const int steps = doc.Undopos();
        const BitsBuffer before = doc.Bits();

        ASSERT_TRUE(applyUserFilter(doc, engine, c.kernel, c.keepMargins, progress, "User's Filter"));
        EXPECT_EQ(greysNow(), c.expected);
        EXPECT_EQ(engine.Bits(), doc.Bits());
        EXPECT_EQ(doc.Undopos(), steps + 1);
        EXPECT_EQ(stepName(steps), "User's Filter");
        ASSERT_TRUE(doc.UndoBits());
        EXPECT_EQ(doc.Bits(), before);
    }
}

// Red, green and blue get their own offsets after the division, each held
// to 255.
TEST_F(DialogHalves, AUserKernelsOffsetsGoToTheirChannels)
{
    greys(3, 3, kNine);
    // Margins reached, so that the corners are filtered too.
    ASSERT_TRUE(applyUserFilter(doc, engine, kernelOf(3, {0, 0, 0, 0, 1, 0, 0, 0, 0}, 1, {10, 20, 30}), false,
                                progress, "User's Filter"));
    const BitsBuffer& b = doc.Bits();
    // Blue, green, red of the first pixel (10) and the last (250).
    EXPECT_EQ((std::array<int, 3>{b.at(0, 0, 0), b.at(1, 0, 0), b.at(2, 0, 0)}), (std::array<int, 3>{40, 30, 20}));
    EXPECT_EQ((std::array<int, 3>{b.at(0, 2, 2), b.at(1, 2, 2), b.at(2, 2, 2)}), (std::array<int, 3>{255, 255, 255}));
}

TEST_F(DialogHalves, WhatCannotBeAppliedLeavesTheDocumentAsItWas)
{
    const struct {
        const char* label;
        std::function<bool(Document&, cBitFilter&, ProgressSink&)> run;
    } cases[] = {
        {"an empty palette",
         [](Document& d, cBitFilter& e, ProgressSink& p) { return applyPalette(d, e, {}, p, "Apply Palette"); }},
        {"a palette whose count is 0",
         [](Document& d, cBitFilter& e, ProgressSink& p) {
             return applyPalette(d, e, paletteOf({0, 255}, 0), p, "Apply Palette");
         }},
        {"a kernel of weight 0",
         [](Document& d, cBitFilter& e, ProgressSink& p) {
             return applyUserFilter(d, e, kernelOf(3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 0), true, p, "User's Filter");
         }},
        {"a kernel without coefficients",
         [](Document& d, cBitFilter& e, ProgressSink& p) {
             return applyUserFilter(d, e, KernelRecord{}, true, p, "User's Filter");
         }},
        {"a kernel wider than 5",
         [](Document& d, cBitFilter& e, ProgressSink& p) {
             KernelRecord wide = kernelOf(7, {}, 1);
             wide.Mask(3, 3) = 1;
             return applyUserFilter(d, e, wide, false, p, "User's Filter");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        greys(3, 3, kNine);
        const BitsBuffer before = doc.Bits();
        const int steps = doc.Undopos();
        EXPECT_FALSE(c.run(doc, engine, progress));
        EXPECT_EQ(doc.Bits(), before);
        EXPECT_EQ(doc.Undopos(), steps);
        EXPECT_FALSE(doc.Changed);
    }
    // And a document without a picture.
    doc.ClearPicture();
    EXPECT_FALSE(applyPalette(doc, engine, paletteOf({0, 255}, 2), progress, "Apply Palette"));
    EXPECT_FALSE(applyUserFilter(doc, engine, kernelOf(1, {1}, 1), true, progress, "User's Filter"));
}

} // namespace
} // namespace tq
