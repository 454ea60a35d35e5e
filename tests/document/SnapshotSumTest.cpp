// The snapshot checksum: the same value however the bytes are cut into
// pieces and whichever of the processor's instructions sum them, and a
// different one for any one byte changed.
#include "core/WideVectors.h"
#include "document/SnapshotSum.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace tq {
namespace {

std::vector<uint8_t> bytes(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
    return v;
}

uint64_t sumInPieces(const std::vector<uint8_t>& v, size_t piece)
{
    SnapshotSum s;
    for (size_t at = 0; at < v.size(); at += piece) s.add(v.data() + at, std::min(piece, v.size() - at));
    return s.value();
}

// Lengths about a whole number of blocks, words and neither.
const size_t kLengths[] = {0, 1, 7, 8, 9, SnapshotSum::kBlock - 1, SnapshotSum::kBlock, SnapshotSum::kBlock + 5,
                           3 * SnapshotSum::kBlock + 40, 40 + 4 * 9 * 7};

TEST(SnapshotSum, PiecesOfAnySizeAndEitherWayOfSummingAgree)
{
    for (const size_t n : kLengths) {
        SCOPED_TRACE(n);
        const std::vector<uint8_t> v = bytes(n);
        const uint64_t whole = sumInPieces(v, v.empty() ? 1 : v.size());
        for (const size_t piece : {size_t{1}, size_t{3}, size_t{8}, size_t{40}, SnapshotSum::kBlock + 1})
            EXPECT_EQ(sumInPieces(v, piece), whole) << "pieces of " << piece;
        allowWideVectors(false);
        EXPECT_EQ(sumInPieces(v, 40), whole) << "the plain loop";
        allowWideVectors(true);
    }
}

TEST(SnapshotSum, AnyOneChangedByteChangesTheValue)
{
    for (const size_t n : kLengths) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> v = bytes(n);
        const uint64_t good = sumInPieces(v, 40);
        for (size_t at = 0; at < n; ++at)
            for (const uint8_t flip : {uint8_t{0x01}, uint8_t{0x80}, uint8_t{0xFF}}) {
                v[at] ^= flip;
                EXPECT_NE(sumInPieces(v, 40), good) << "byte " << at << " xor " << int(flip);
                v[at] ^= flip;
            }
    }
    // A longer stream is another stream, even of zeros.
    EXPECT_NE(sumInPieces(std::vector<uint8_t>(16), 16), sumInPieces(std::vector<uint8_t>(17), 17));
}

} // namespace
} // namespace tq
