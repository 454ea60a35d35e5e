/*
 * Maps rows of n four-byte pixels from s to d: through three per-channel byte tables, to grey, to
 * grey then one table, or through a 256-row table chosen by each pixel's channel mean. Each public
 * row function picks a plain per-pixel loop or, when TQ_WIDE_VECTORS is defined and the runtime
 * checks pass, an AVX-512 version that does sixteen pixels a step and the tail under a mask. In
 * every path the three low bytes are rewritten and the source bits selected by keep are carried
 * over. Grey is the rounded sum of greyWeights entries for the three channels, copied into all
 * three colour bytes.
 */
#include "filters/PointRows.h"

#include "core/WideVectors.h"
#include "filters/GreyWeights.h"

namespace tq::walkdetail {

namespace {

void tableRowPlain(const uint8_t* s, uint8_t* d, int32_t n, const ByteTable& blue, const ByteTable& green,
                   const ByteTable& red, uint32_t keep)
{
    const uint8_t *tb = blue.data(), *tg = green.data(), *tr = red.data();
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t p = loadPixel(s + 4 * i);
        // Bytes 0, 1 and 2 are mapped through the blue, green and red tables; the source bits in
        // keep are ORed on top.
        storePixel(d + 4 * i, uint32_t(tb[p & 0xFF]) | uint32_t(tg[(p >> 8) & 0xFF]) << 8 |
                                  uint32_t(tr[(p >> 16) & 0xFF]) << 16 | (p & keep));
    }
}

inline uint32_t greyOf(const GreyWeights& w, uint32_t p)
{
    // Each weight table already holds channel times weight, so a pixel costs three look-ups and
    // two adds before rndFast.
    return static_cast<uint32_t>(rndFast(w.b[p & 0xFF] + w.g[(p >> 8) & 0xFF] + w.r[(p >> 16) & 0xFF]));
}

void greyRowPlain(const uint8_t* s, uint8_t* d, int32_t n, uint32_t keep)
{
    const GreyWeights& w = greyWeights();
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t p = loadPixel(s + 4 * i);
        // Multiplying by 0x010101 copies the grey byte into bytes 0, 1 and 2, e.g. 0x5A becomes
        // 0x5A5A5A.
        storePixel(d + 4 * i, greyOf(w, p) * 0x010101u | (p & keep));
    }
}

void greyTableRowPlain(const uint8_t* s, uint8_t* d, int32_t n, const ByteTable& t, uint32_t keep)
{
    const GreyWeights& w = greyWeights();
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t p = loadPixel(s + 4 * i);
        // The grey value indexes t; the mapped byte is then copied into all three colour bytes.
        storePixel(d + 4 * i, uint32_t(t[greyOf(w, p)]) * 0x010101u | (p & keep));
    }
}

#if defined(TQ_WIDE_VECTORS)
TQ_WIDE_CODE_BEGIN

// A 256-entry table in four registers, and the look-up of 64 bytes in it:
// the byte-permute of two registers reads 128 entries by the low seven bits
// of each byte, the top bit picks which half.
struct WideTable {
    __m512i t0, t1, t2, t3;
};
TQ_TARGET_AVX512_VBMI inline WideTable wideTable(const ByteTable& t)
{
    // The 256 entries are split into four 64-byte registers, so t0..t3 hold entries 0-63, 64-127,
    // 128-191 and 192-255.
    return {_mm512_loadu_si512(t.data()), _mm512_loadu_si512(t.data() + 64), _mm512_loadu_si512(t.data() + 128),
            _mm512_loadu_si512(t.data() + 192)};
}
TQ_TARGET_AVX512_VBMI inline __m512i lookUp64(const WideTable& t, __m512i v)
{
    const __m512i low = _mm512_permutex2var_epi8(t.t0, v, t.t1);
    const __m512i high = _mm512_permutex2var_epi8(t.t2, v, t.t3);
    // For a byte of 200 (binary 11001000), both permutes read position 72; the top bit picks high,
    // where position 72 is t3's byte 8, i.e. entry 128+72.
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
}

// Sixteen pixels through the three tables (all three alike: one look-up);
// the fourth bytes stay v's.
constexpr __mmask64 kBlueBytes = 0x1111111111111111ull;
TQ_TARGET_AVX512_VBMI inline __m512i lookUp16(const WideTable& b, const WideTable& g, const WideTable& r, bool same,
                                              __m512i v)
{
    // kBlueBytes has one bit per four bytes, byte 0 of each pixel; times 7 it covers bytes 0-2, so
    // one look-up fills all three colour bytes.
    if (same) return _mm512_mask_blend_epi8(kBlueBytes * 7, v, lookUp64(b, v));
    __m512i out = _mm512_mask_blend_epi8(kBlueBytes, v, lookUp64(b, v));
    // Shifting the mask by 1 and 2 selects each pixel's green and red bytes in turn.
    out = _mm512_mask_blend_epi8(kBlueBytes << 1, out, lookUp64(g, v));
    return _mm512_mask_blend_epi8(kBlueBytes << 2, out, lookUp64(r, v));
}

// Each wide row works sixteen pixels a step, and the row's last pixels
// under a mask: STEP(v) makes the result of sixteen source pixels v.
#define TQ_SIXTEEN_AT_A_TIME(STEP)                                                                                 \
    int32_t i = 0;                                                                                                 \
    for (; i + 16 <= n; i += 16) _mm512_storeu_si512(d + 4 * i, STEP(_mm512_loadu_si512(s + 4 * i)));              \
    if (i < n) {                                                                                                   \
        const __mmask16 k = static_cast<__mmask16>((1u << (n - i)) - 1);                                          \
        _mm512_mask_storeu_epi32(d + 4 * i, k, STEP(_mm512_maskz_loadu_epi32(k, s + 4 * i)));                      \
    }

TQ_TARGET_AVX512_VBMI void tableRowWide(const uint8_t* s, uint8_t* d, int32_t n, const ByteTable& tb,
                                        const ByteTable& tg, const ByteTable& tr, uint32_t keep)
{
    const WideTable b = wideTable(tb), g = wideTable(tg), r = wideTable(tr);
    // When the three tables compare equal, lookUp16 does one look-up instead of three.
    const bool same = tb == tg && tg == tr;
    const __m512i kept = _mm512_set1_epi32(static_cast<int32_t>(kColourBytes | keep));
// lookUp16 leaves each pixel's fourth byte as the source's, so the AND passes only the bits of
// kColourBytes or keep.
#define TQ_STEP(v) _mm512_and_si512(lookUp16(b, g, r, same, v), kept)
    TQ_SIXTEEN_AT_A_TIME(TQ_STEP)
#undef TQ_STEP
}

// Eight greys from eight pixels' channels: the same products (a channel
// times its weight is the table's entry), the same sums in the same order,
// and the conversion rounds to nearest as rndFast does.
TQ_TARGET_AVX512 inline __m256i grey8(__m256i b, __m256i g, __m256i r)
{
    const __m512d sum = _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(_mm512_cvtepi32_pd(b), _mm512_set1_pd(0.071)),
                                                    _mm512_mul_pd(_mm512_cvtepi32_pd(g), _mm512_set1_pd(0.707))),
                                      _mm512_mul_pd(_mm512_cvtepi32_pd(r), _mm512_set1_pd(0.222)));
    return _mm512_cvtpd_epi32(sum);
}

// Sixteen pixels' grey in all three channels, the fourth bytes v's where
// kept has bits.
TQ_TARGET_AVX512 inline __m512i grey16(__m512i v, __m512i kept)
{
    // Each channel is isolated as a 32-bit lane so the sixteen pixels can be split into two halves
    // of eight for the double-precision sums.
    const __m512i low = _mm512_set1_epi32(0xFF);
    const __m512i b = _mm512_and_si512(v, low);
    const __m512i g = _mm512_and_si512(_mm512_srli_epi32(v, 8), low);
    const __m512i r = _mm512_and_si512(_mm512_srli_epi32(v, 16), low);
    const __m256i lo = grey8(_mm512_castsi512_si256(b), _mm512_castsi512_si256(g), _mm512_castsi512_si256(r));
    const __m256i hi = grey8(_mm512_extracti64x4_epi64(b, 1), _mm512_extracti64x4_epi64(g, 1),
                             _mm512_extracti64x4_epi64(r, 1));
    const __m512i grey = _mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1);
    // As in the plain row, the grey is copied into three bytes and the kept source bits are ORed
    // on.
    return _mm512_or_si512(_mm512_mullo_epi32(grey, _mm512_set1_epi32(0x010101)), _mm512_and_si512(v, kept));
}

TQ_TARGET_AVX512 void greyRowWide(const uint8_t* s, uint8_t* d, int32_t n, uint32_t keep)
{
    const __m512i kept = _mm512_set1_epi32(static_cast<int32_t>(keep));
#define TQ_STEP(v) grey16(v, kept)
    TQ_SIXTEEN_AT_A_TIME(TQ_STEP)
#undef TQ_STEP
}

TQ_TARGET_AVX512_VBMI void greyTableRowWide(const uint8_t* s, uint8_t* d, int32_t n, const ByteTable& t,
                                            uint32_t keep)
{
    const WideTable wt = wideTable(t);
    const __m512i kept = _mm512_set1_epi32(static_cast<int32_t>(keep));
// grey16's output goes through the table with same set, so bytes 0-2 get t[grey] and the fourth
// byte keeps v & kept.
#define TQ_STEP(v) lookUp16(wt, wt, wt, true, grey16(v, kept))
    TQ_SIXTEEN_AT_A_TIME(TQ_STEP)
#undef TQ_STEP
}

#undef TQ_SIXTEEN_AT_A_TIME
TQ_WIDE_CODE_END

bool byteTablesWide() { return wideRowsFor(WideSet::Avx512Vbmi); }
#endif

} // namespace

void tableRow(const uint8_t* s, uint8_t* d, int32_t n, const ByteTable& tb, const ByteTable& tg, const ByteTable& tr,
              uint32_t keep)
{
#if defined(TQ_WIDE_VECTORS)
    // tableRowWide needs only the VBMI byte permutes.
    if (byteTablesWide()) return tableRowWide(s, d, n, tb, tg, tr, keep);
#endif
    tableRowPlain(s, d, n, tb, tg, tr, keep);
}

void greyRow(const uint8_t* s, uint8_t* d, int32_t n, uint32_t keep)
{
#if defined(TQ_WIDE_VECTORS)
    // greyRowWide uses only AVX-512 arithmetic, with no byte permutes.
    if (wideWords()) return greyRowWide(s, d, n, keep);
#endif
    greyRowPlain(s, d, n, keep);
}

void greyTableRow(const uint8_t* s, uint8_t* d, int32_t n, const ByteTable& t, uint32_t keep)
{
#if defined(TQ_WIDE_VECTORS)
    // Both checks are needed: grey16 uses the wide arithmetic and the table look-up uses VBMI
    // permutes.
    if (wideWords() && byteTablesWide()) return greyTableRowWide(s, d, n, t, keep);
#endif
    greyTableRowPlain(s, d, n, t, keep);
}

void greyChannelRow(const uint8_t* s, uint8_t* d, int32_t n, const uint8_t* table, uint32_t keep)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t p = loadPixel(s + 4 * i);
        const uint32_t b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
        // table must hold 256 rows of 256 bytes; e.g. channels 30, 60, 90 give mean 60, so the row
        // starts at byte 15360 and maps each channel.
        const uint8_t* row = table + 256 * ((b + g + r) / 3);
        storePixel(d + 4 * i, uint32_t(row[b]) | uint32_t(row[g]) << 8 | uint32_t(row[r]) << 16 | (p & keep));
    }
}

} // namespace tq::walkdetail
