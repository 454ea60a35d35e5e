// A large block's pages are taken in on a thread beside the decode, which
// may write them before that thread reaches them, and a decode may make its
// block again on the same memory file while the last one's pages are still
// being taken in. Either way the block handed over holds exactly what the
// decode wrote into it: taking pages in never changes a byte.
#include "picturefiles/decoder/SharedPixels.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>

namespace tq {
namespace {

// A 12 MP picture's block: two dozen huge pages, so the thread is still at
// work when the first row is written.
constexpr int kW = 4000, kH = 3000;

// The byte the writes below leave at offset i: no two neighbouring pages
// alike.
uint8_t patternAt(size_t i) { return uint8_t((i >> 12) * 31 + (i & 0xff)); }

// Writes the block from its last page back to its first, so the writes
// reach the pages the thread takes in last while it is still taking in
// the first ones.
void writeFromTheEnd(BitsBuffer& block)
{
    uint8_t* p = block.data();
    const size_t n = block.byteSize();
    for (size_t end = n; end > 0;) {
        const size_t start = end >= 4096 ? end - 4096 : 0;
        for (size_t i = start; i < end; ++i) p[i] = patternAt(i);
        end = start;
    }
}

TEST(SharedPixels, TakingPagesInNeverChangesWhatTheDecodeWrote)
{
    const struct {
        const char* what;
        bool madeAgain;   // a block made first on the same file, still held
    } cases[] = {
        {"rows written ahead of the thread", false},
        {"the block made again while the last one's pages are taken in", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = makePixelsFile();
        ASSERT_GE(fd, 0);
        {
            std::optional<BitsBuffer> earlier;
            if (c.madeAgain) earlier = makeSharedPixels(fd, 2 * kW, 2 * kH);
            std::optional<BitsBuffer> block = makeSharedPixels(fd, kW, kH);
            ASSERT_TRUE(block);
            // The earlier block is let go only after the writes.
            writeFromTheEnd(*block);
        }
        ASSERT_TRUE(sealSharedPixels(fd));
        const std::optional<HandedPixels> handed = mapSharedPixels(fd, kW, kH);
        ASSERT_TRUE(handed);
        const uint8_t* p = handed->pixels.data();
        size_t wrong = 0;
        for (size_t i = 0; i < handed->pixels.byteSize(); ++i) wrong += p[i] != patternAt(i);
        EXPECT_EQ(wrong, 0u);
        ::close(fd);
    }
}

} // namespace
} // namespace tq
