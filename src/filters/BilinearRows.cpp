/*
 * Blends rows for bilinear scaling with a 23-bit fixed weight: bytes of two rows (blendBytes) and
 * neighbouring pixel pairs in one row (blendPairs). Each call picks the 512-bit loop when built
 * with TQ_WIDE_VECTORS and wideRows() holds, else a plain loop; both round as blendFixed does. The
 * wide loops take sixteen values a step and mask the last, partial step.
 */
#include "filters/BilinearRows.h"

#include "core/WideVectors.h"
#include "filters/PixelWalks.h"

#include <algorithm>
#include <cmath>

namespace tq::bilinear {

int32_t fixedWeight(double w)
{
    // Scaling by 2^23 is exact, and the negated test also rejects NaN. Example: w = 0.25 gives
    // 2097152; w = 1 gives 2^23, fails the upper bound and returns -1.
    const double m = std::ldexp(w, kWeightBits);
    if (!(m >= 0 && m < double(int32_t(1) << kWeightBits)) || m != std::floor(m)) return -1;
    return static_cast<int32_t>(m);
}

namespace {

void blendBytesPlain(const uint8_t* a, const uint8_t* b, int32_t m, uint8_t* out, size_t n)
{
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(blendFixed(a[i], b[i], m));
}

void blendPairsPlain(const uint8_t* v, const int32_t* offsets, const int32_t* weights, int32_t n, uint8_t* d)
{
    // Pixels are 4 bytes, so p[4 + c] is the same channel of the right neighbour.
    for (int32_t x = 0; x < n; ++x, d += 4) {
        const uint8_t* p = v + offsets[x];
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(blendFixed(p[c], p[4 + c], weights[x]));
        d[3] = 0;
    }
}

#if defined(TQ_WIDE_VECTORS)
TQ_WIDE_CODE_BEGIN

// The bytes of k (sixteen or fewer).
TQ_TARGET_AVX512_VBMI __attribute__((always_inline)) inline void blendSixteen(const uint8_t* a, const uint8_t* b,
                                                                             __m512i w, uint8_t* out, __mmask16 k)
{
    // Masked-off bytes load as zero, so nothing past n is read; each byte then widens to a 32-bit
    // lane.
    const __m512i va = _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(k, a));
    const __m512i vb = _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(k, b));
    _mm_mask_storeu_epi8(out, k, _mm512_cvtepi32_epi8(blendFixed16(va, vb, w)));
}

TQ_TARGET_AVX512_VBMI void blendBytesWide(const uint8_t* a, const uint8_t* b, int32_t m, uint8_t* out, size_t n)
{
    const __m512i w = _mm512_set1_epi32(m);
    size_t i = 0;
    for (; i + 16 <= n; i += 16) blendSixteen(a + i, b + i, w, out + i, 0xFFFF);
    // For n = 20: one full step, then i = 16 and the mask (1 << 4) - 1 covers the last four bytes.
    if (i < n) blendSixteen(a + i, b + i, w, out + i, static_cast<__mmask16>((1u << (n - i)) - 1));
}

// Sixteen new pixels a step: each channel of their pairs' left and right
// pixels spread over lanes, blended, joined back into pixels. When the
// sixteen pairs lie within 128 bytes of v (any enlargement, reductions down
// to about half), two loads and a byte permute find them; otherwise each
// pair is loaded on its own.
TQ_TARGET_AVX512_VBMI void blendPairsWide(const uint8_t* v, const int32_t* offsets, const int32_t* weights,
                                          int32_t n, uint8_t* d)
{
    constexpr __mmask64 kLowBytes = 0x1111111111111111ull;   // byte 0 of each lane; the others 0
    for (int32_t x = 0; x < n; x += 16, d += 64) {
        const int32_t left = n - x;
        // In a short last group, last is the final real offset, so the window test sees only pairs
        // that are written.
        const int32_t first = offsets[x], last = offsets[x + std::min(left, 16) - 1];
        const __m512i w = _mm512_loadu_si512(weights + x);
        __m512i c[3];
        // The last pair ends 8 bytes after its offset; if that end lies within the 128 bytes
        // loaded from first, every pair of the group is inside them.
        if (last - first + 8 <= 128) {
            const __m512i near = _mm512_loadu_si512(v + first), far = _mm512_loadu_si512(v + first + 64);
            const __m512i at = _mm512_sub_epi32(_mm512_loadu_si512(offsets + x), _mm512_set1_epi32(first));
            for (int ch = 0; ch < 3; ++ch) {
                // Only byte 0 of each lane is kept; its index, the low byte of at + ch (at most
                // 120 + 6), picks that channel from the 128-byte window.
                const __m512i a = _mm512_maskz_permutex2var_epi8(kLowBytes, near, _mm512_add_epi32(at, _mm512_set1_epi32(ch)), far);
                const __m512i b = _mm512_maskz_permutex2var_epi8(kLowBytes, near, _mm512_add_epi32(at, _mm512_set1_epi32(4 + ch)), far);
                c[ch] = blendFixed16(a, b, w);
            }
        } else {
            const __m512i low = loadPairs(v, offsets + x), high = loadPairs(v, offsets + x + 8);
            for (int ch = 0; ch < 3; ++ch)
                c[ch] = blendFixed16(channelLanes(low, high, ch, false), channelLanes(low, high, ch, true), w);
        }
        // Four bytes per pixel: with 5 pixels left, the mask covers 20 bytes.
        const __mmask64 k = left >= 16 ? ~0ull : (uint64_t(1) << (4 * left)) - 1;
        _mm512_mask_storeu_epi8(d, k, joinChannels(c[0], c[1], c[2]));
    }
}

TQ_WIDE_CODE_END
#endif

} // namespace

bool wideRows() { return wideRowsFor(WideSet::Avx512Vbmi); }

void blendBytes(const uint8_t* a, const uint8_t* b, int32_t m, uint8_t* out, size_t n)
{
#if defined(TQ_WIDE_VECTORS)
    if (wideRows()) return blendBytesWide(a, b, m, out, n);
#endif
    blendBytesPlain(a, b, m, out, n);
}

void blendPairs(const uint8_t* v, const int32_t* offsets, const int32_t* weights, int32_t n, uint8_t* d)
{
#if defined(TQ_WIDE_VECTORS)
    if (wideRows()) return blendPairsWide(v, offsets, weights, n, d);
#endif
    blendPairsPlain(v, offsets, weights, n, d);
}

} // namespace tq::bilinear
