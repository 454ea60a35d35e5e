#include "core/Twips.h"

#include "core/Numeric.h"

#include <gtest/gtest.h>

namespace tq {

// The two rules side by side, where they part (370 and 280 twips are places
// of the filter and New dialogs) and below zero (a window left of the
// screen).
TEST(Twips, WholeAndNearestPixels)
{
    struct Case { int32_t twips; int32_t whole; int32_t nearest; };
    const Case cases[] = {
        {0, 0, 0}, {7, 0, 0}, {8, 0, 1}, {15, 1, 1}, {22, 1, 1}, {23, 1, 2},   // 22/15 = 1.47, 23/15 = 1.53
        {280, 18, 19}, {370, 24, 25}, {2025, 135, 135}, {32767, 2184, 2184},   // 32767/15 = 2184.47
        {-7, 0, 0}, {-8, 0, -1}, {-23, -1, -2}, {-32768, -2184, -2185},        // -32768/15 = -2184.53
    };
    for (const Case& c : cases) {
        EXPECT_EQ(twipsToPixels(c.twips), c.whole) << c.twips;
        EXPECT_EQ(twipsToNearestPixels(c.twips), c.nearest) << c.twips;
    }
    // Nearest is the program's rounding rule, over every 16-bit value the
    // settings keep.
    for (int32_t t = -32768; t <= 32767; ++t)
        ASSERT_EQ(twipsToNearestPixels(t), rnd(static_cast<double>(t) / kTwipsPerPixel)) << t;
}

} // namespace tq
