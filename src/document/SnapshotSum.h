// The checksum a snapshot file is read back against, taken piece by piece as
// the file's bytes go out and come back in: each piece is summed while it is
// still in the caches, so the sum never needs a pass of its own over a
// picture that has left them.
//
// Word i of the bytes (8 bytes, little-endian) enters lane i mod 64 as
//   lane = rotl(lane ^ word, 29) * K1,
// for a fixed lane a one-to-one function of the word and for a fixed word a
// one-to-one function of the lane; a last short word is filled with zeros.
// The value folds the length and each lane, through a one-to-one mix of its
// own, into one sum. One changed byte, wherever it lies, changes one word,
// so one lane and so the value: such a change is always caught, not only
// most likely. One multiply a word, and the 64 lanes fill eight 512-bit
// vectors where the processor has them (with the same result as the plain
// loop): the sum runs at the speed of the caches, well ahead of the copy
// into or out of the file it follows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tq {

class SnapshotSum {
public:
    static constexpr size_t kLanes = 64;
    static constexpr size_t kBlock = 8 * kLanes;

    SnapshotSum();
    // The next n bytes of the stream; pieces of any size give the same value
    // as the whole at once.
    void add(const uint8_t* p, size_t n);
    // The checksum of every byte added so far.
    uint64_t value() const;

private:
    std::array<uint64_t, kLanes> lanes_;
    // The start of a block not yet complete.
    std::array<uint8_t, kBlock> pending_{};
    size_t pendingBytes_ = 0;
    uint64_t length_ = 0;
};

} // namespace tq
