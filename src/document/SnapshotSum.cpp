#include "document/SnapshotSum.h"

#include "core/WideVectors.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tq {

namespace {

constexpr uint64_t K1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t K2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t K3 = 0x165667B19E3779F9ull;

uint64_t word(const uint8_t* q)
{
    uint64_t w;
    std::memcpy(&w, q, sizeof w);
    return w;
}

uint64_t round(uint64_t lane, uint64_t w) { return std::rotl(lane ^ w, 29) * K1; }

// One-to-one: each step (a shift folded in by xor, a multiply by an odd
// number) can be undone.
uint64_t avalanche(uint64_t h)
{
    h ^= h >> 33;
    h *= K2;
    h ^= h >> 29;
    h *= K3;
    h ^= h >> 32;
    return h;
}

void blocksPlain(uint64_t* lanes, const uint8_t* p, size_t blocks)
{
    for (size_t b = 0; b < blocks; ++b, p += SnapshotSum::kBlock)
        for (size_t j = 0; j < SnapshotSum::kLanes; ++j) lanes[j] = round(lanes[j], word(p + 8 * j));
}

#if defined(TQ_WIDE_VECTORS)
TQ_WIDE_CODE_BEGIN
TQ_TARGET_AVX512_DQ inline __attribute__((always_inline)) __m512i roundWide(__m512i lane, const uint8_t* q)
{
    const __m512i k1 = _mm512_set1_epi64(static_cast<long long>(K1));
    return _mm512_mullo_epi64(_mm512_rol_epi64(_mm512_xor_si512(lane, _mm512_loadu_si512(q)), 29), k1);
}

// The same rounds, eight lanes a vector: eight vectors in flight hide the
// multiplies' latency.
TQ_TARGET_AVX512_DQ void blocksWide(uint64_t* lanes, const uint8_t* p, size_t blocks)
{
    __m512i v[8];
    for (int j = 0; j < 8; ++j) v[j] = _mm512_loadu_si512(lanes + 8 * j);
    for (size_t i = 0; i < blocks; ++i, p += SnapshotSum::kBlock)
        for (int j = 0; j < 8; ++j) v[j] = roundWide(v[j], p + 64 * j);
    for (int j = 0; j < 8; ++j) _mm512_storeu_si512(lanes + 8 * j, v[j]);
}
TQ_WIDE_CODE_END
#endif

void blocks(uint64_t* lanes, const uint8_t* p, size_t count)
{
#if defined(TQ_WIDE_VECTORS)
    if (wideRowsFor(WideSet::Avx512Dq)) return blocksWide(lanes, p, count);
#endif
    blocksPlain(lanes, p, count);
}

} // namespace

SnapshotSum::SnapshotSum()
{
    // Lanes that start apart: equal words in two lanes leave them apart.
    for (size_t j = 0; j < kLanes; ++j) lanes_[j] = K1 * (j + 1) + K3;
}

void SnapshotSum::add(const uint8_t* p, size_t n)
{
    length_ += n;
    if (pendingBytes_ > 0) {
        const size_t k = std::min(n, kBlock - pendingBytes_);
        std::memcpy(pending_.data() + pendingBytes_, p, k);
        pendingBytes_ += k;
        p += k;
        n -= k;
        if (pendingBytes_ < kBlock) return;
        blocks(lanes_.data(), pending_.data(), 1);
        pendingBytes_ = 0;
    }
    blocks(lanes_.data(), p, n / kBlock);
    pendingBytes_ = n % kBlock;
    std::memcpy(pending_.data(), p + n - pendingBytes_, pendingBytes_);
}

uint64_t SnapshotSum::value() const
{
    std::array<uint64_t, kLanes> lanes = lanes_;
    // The words of the block begun, the last one filled with zeros.
    std::array<uint8_t, kBlock> tail{};
    std::memcpy(tail.data(), pending_.data(), pendingBytes_);
    for (size_t j = 0; 8 * j < pendingBytes_; ++j) lanes[j] = round(lanes[j], word(tail.data() + 8 * j));
    uint64_t h = length_;
    for (size_t j = 0; j < kLanes; ++j) h += avalanche(lanes[j] + K3 * j);
    return avalanche(h);
}

} // namespace tq
