/*
 * Works on a 32-bit blue-green-red-alpha bitmap in place and makes reduced copies of it. The pixel
 * edits share eachPixel, which walks Width × Height four-byte pixels from DIBSectionBitsPtr, so
 * they do nothing on an empty bitmap. Resample hands the work to resampledCopy with four bytes a
 * pixel. AlphaResample makes its own bitmap and fills it through blockAverage when both sides
 * divide evenly, or through coverageAverage otherwise; both read the alpha byte to keep
 * transparent pixels out of the colour.
 */
#include "gdi/cAlphaDibSection.h"

#include "core/Numeric.h"
#include "platform/Random.h"
#include "platform/SystemColors.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace tq {

void cAlphaDibSection::CreateFromHBitmap(const DibRecord* hBmp)
{
    // The copy carries colours only: the alpha bytes stay 0.
    createFromBitmap(hBmp ? *hBmp : DibRecord{});
}

void cAlphaDibSection::PaintPicture(const BitmapSurface& lHDC, int32_t lDestLeft, int32_t lDestTop,
                                    int32_t lDestWidth, int32_t lDestHeight, int32_t lSrcLeft, int32_t lSrcTop,
                                    uint32_t eRop) const
{
    paint(lHDC, lDestLeft, lDestTop, lDestWidth, lDestHeight, lSrcLeft, lSrcTop,
          [&](int32_t left, int32_t top, int32_t width, int32_t height, int32_t srcLeft, int32_t srcTop) {
              bitBlt(lHDC, left, top, width, height, surface(), srcLeft, srcTop, eRop);
          });
}

namespace {

// Calls f(pixel) for every pixel of a 32-bit bitmap's memory.
template <class F>
void eachPixel(uint8_t* bits, int32_t w, int32_t h, F f)
{
    // A null bits pointer or a side below 1 makes the walk do nothing; otherwise the w × h pixels
    // are taken as one run of four-byte pixels with no gap between rows.
    if (!bits || w < 1 || h < 1) return;
    uint8_t* p = bits;
    const size_t n = size_t(w) * size_t(h);
    for (size_t i = 0; i < n; ++i, p += 4) f(p);
}

} // namespace

void cAlphaDibSection::RandomiseBits(bool bGray)
{
    // Without a drawing surface no noise is drawn.
    if (!hdc()) return;
    Random& random = programRandom();
    auto r = [&] { return double(random.next()); };
    eachPixel(DIBSectionBitsPtr(), Width(), Height(), [&](uint8_t* p) {
        if (bGray) {
            const double v = rndDouble(r() * 255.0);
            const double a = rndDouble(r() * 255.0);
            // The grey level is multiplied by the alpha drawn for this pixel, so the pixel comes
            // out already premultiplied.
            p[0] = p[1] = p[2] = uint8_t(rndDouble(a * v / 255.0));
            p[3] = uint8_t(a);
        } else {
            const double a = rndDouble(r() * 255.0);
            p[3] = uint8_t(a);
            // Each colour is scaled by this pixel's alpha, as in the grey case.
            for (int c = 0; c < 3; ++c) p[c] = uint8_t(rndDouble(r() * 255.0 * a / 255.0));
        }
    });
}

void cAlphaDibSection::PreMultiplyAlpha()
{
    eachPixel(DIBSectionBitsPtr(), Width(), Height(), [](uint8_t* p) {
        const uint32_t a = p[3];
        // Integer division truncates: colour 200 with alpha 128 gives 25600 / 255 = 100, and a
        // second call gives 100 × 128 / 255 = 50.
        p[0] = uint8_t(p[0] * a / 255);
        p[1] = uint8_t(p[1] * a / 255);
        p[2] = uint8_t(p[2] * a / 255);
    });
}

bool cAlphaDibSection::AreAllAlphaBytesZero() const
{
    const uint8_t* bits = DIBSectionBitsPtr();
    // An empty or unallocated bitmap counts as all zero.
    if (!bits || Width() < 1 || Height() < 1) return true;
    const size_t n = size_t(Width()) * size_t(Height());
    for (size_t i = 0; i < n; ++i)
        if (bits[4 * i + 3] != 0) return false;
    return true;
}

void cAlphaDibSection::SetColourTransparent(int32_t oColor)
{
    // A colour that translateColor gives no value for is matched as 0, black.
    const int32_t colour = translateColor(oColor).value_or(0);
    // The colour value keeps red in its low byte while the pixel stores blue first, so 0x0000FF
    // gives r 255, which is compared with p[2].
    const uint8_t r = uint8_t(colour & 0xFF);
    const uint8_t g = uint8_t((colour >> 8) & 0xFF);
    const uint8_t b = uint8_t((colour >> 16) & 0xFF);
    eachPixel(DIBSectionBitsPtr(), Width(), Height(), [&](uint8_t* p) {
        // Only the alpha changes; the colour bytes of matched pixels stay as they were.
        if (p[0] == b && p[1] == g && p[2] == r) p[3] = 0;
    });
}

void cAlphaDibSection::SetAlpha(uint8_t bAlphaSet)
{
    const uint32_t a = bAlphaSet;
    eachPixel(DIBSectionBitsPtr(), Width(), Height(), [a](uint8_t* p) {
        // bAlphaSet 128 turns colour 255 into 32640 / 255 = 128; bAlphaSet 255 keeps the colours
        // and makes every pixel opaque.
        p[0] = uint8_t(p[0] * a / 255);
        p[1] = uint8_t(p[1] * a / 255);
        p[2] = uint8_t(p[2] * a / 255);
        p[3] = uint8_t(a);
    });
}

std::unique_ptr<cDIBSection> cAlphaDibSection::Resample(int32_t lNewWidth, int32_t lNewHeight) const
{
    // Four bytes a pixel tell resampledCopy to step over the alpha byte.
    return resampledCopy(*this, 4, lNewWidth, lNewHeight);
}

namespace {

// Every destination pixel the mean of a bx x by block: the mean
// premultiplied colour of its pixels that are not fully transparent, and
// the mean alpha of the whole block.
void blockAverage(const uint8_t* src, int32_t W, uint8_t* dst, int32_t dW, int32_t dH, int32_t bx, int32_t by)
{
    const size_t srcStride = 4u * size_t(W);
    const size_t dstStride = 4u * size_t(dW);
    for (int32_t c = 0; c < dW; ++c) {
        for (int32_t r = 0; r < dH; ++r) {
            int64_t sumA = 0, sumB = 0, sumG = 0, sumR = 0, k = 0;
            // Destination row r covers source rows r·by to r·by + by − 1, and column c covers
            // source columns from c·bx onward; both images run in the same row order.
            for (int32_t yy = r * by; yy < r * by + by; ++yy) {
                const uint8_t* p = src + srcStride * size_t(yy) + 4u * size_t(c * bx);
                for (int32_t xx = 0; xx < bx; ++xx, p += 4) {
                    const int64_t a = p[3];
                    sumA += a;
                    // Fully transparent pixels add to the alpha sum only, so they do not darken
                    // the colour mean. With bx = by = 2, opaque blue 200, blue 100 at alpha 51 and
                    // two transparent pixels, the blue sum is 200 + 20 = 220 over k = 2, giving
                    // 110, and the alpha is 306 / 4 = 76.
                    if (a > 0) {
                        sumB += p[0] * a / 255;
                        sumG += p[1] * a / 255;
                        sumR += p[2] * a / 255;
                        ++k;
                    }
                }
            }
            uint8_t* d = dst + dstStride * size_t(r) + 4u * size_t(c);
            // A block with no visible pixel leaves the destination's colour bytes as Create left
            // them.
            if (k > 0) {
                d[0] = uint8_t(sumB / k);
                d[1] = uint8_t(sumG / k);
                d[2] = uint8_t(sumR / k);
            }
            d[3] = uint8_t(sumA / (int64_t(bx) * by));
        }
    }
}

// One source pixel covers s x s destination pixels (s = N / W for both
// directions, the height following the width) and gives its share to the
// one, two or four destination pixels it overlaps. The sums are rounded at
// every addition, in the order of the source pixels (columns outer, rows
// inner), then scaled by the area ratio with two truncations.
void coverageAverage(const uint8_t* src, int32_t W, int32_t H, int32_t N, uint8_t* dst, int32_t dW, int32_t dH)
{
    // s is the destination size of one source pixel; with W = 3 and N = 2 it is about 0.667.
    const float s = float(double(N) / double(W));
    const size_t accW = size_t(dW) + 1;   // the spare column and row take what spills over the edges
    // Rows for all the picture covers, where a height less than that was
    // asked for (what lies below it is left out).
    const int64_t covered = (int64_t(H) * N + W - 1) / W;
    // row.cell stays below covered and a straddle reaches one row further, so max(dH, covered) + 1
    // rows hold every index written; only the first dH rows are read back.
    std::vector<int32_t> acc(accW * (size_t(std::max<int64_t>(dH, covered)) + 1) * 4, 0);

    struct Step {
        int32_t cell;     // the first destination column (row)
        bool straddles;   // it reaches into the next one too
        float w;          // its share in the first
        float rest;       // 1 - w, its share in the next
    };
    // With W = 3 and N = 2, source index 1 starts at 0.667 in cell 0 and ends at 1.333, so it
    // straddles: w = 1 − 0.333 / 0.667 = 0.5 and rest is 0.5. Index 0 lies wholly in cell 0 with w
    // 1.
    auto step = [&](int32_t i) {
        const double p = double(i) * double(N) / double(W);
        const int32_t cell = int32_t(std::floor(p));
        const float f = float(p);
        Step st{cell, double(cell) + 1.0 < double(f) + double(s), 1.0f, 0.0f};
        if (st.straddles) {
            st.w = float(1.0 - ((double(f) + double(s)) - (double(cell) + 1.0)) / double(s));
            st.rest = float(1.0 - double(st.w));
        }
        return st;
    };
    std::vector<Step> rows(static_cast<size_t>(H));
    for (int32_t y = 0; y < H; ++y) rows[size_t(y)] = step(y);

    auto addWeighted = [&](size_t cell, const uint8_t* p, float w) {
        int32_t* a = acc.data() + 4 * cell;
        // Colour shares are added only from pixels with some alpha, but the alpha share is always
        // added; the colour bytes go in as stored, not multiplied by their alpha.
        if (p[3] > 0) {
            for (int c = 0; c < 3; ++c) a[c] = rnd(double(a[c]) + double(p[c]) * double(w));
        }
        a[3] = rnd(double(a[3]) + double(p[3]) * double(w));
    };

    const size_t srcStride = 4u * size_t(W);
    for (int32_t x = 0; x < W; ++x) {
        const Step col = step(x);
        const uint8_t* p = src + 4u * size_t(x);
        for (int32_t y = 0; y < H; ++y, p += srcStride) {
            const Step& row = rows[size_t(y)];
            const size_t here = size_t(row.cell) * accW + size_t(col.cell);
            // The four branches put the pixel into one cell, into two cells side by side (here +
            // 1), into two cells one above the other (here + accW), or into all four with products
            // of the shares.
            if (!col.straddles && !row.straddles) {
                int32_t* a = acc.data() + 4 * here;
                if (p[3] > 0) {
                    a[0] += p[0];
                    a[1] += p[1];
                    a[2] += p[2];
                }
                a[3] += p[3];
            } else if (!row.straddles) {
                addWeighted(here, p, col.w);
                addWeighted(here + 1, p, col.rest);
            } else if (!col.straddles) {
                addWeighted(here, p, row.w);
                addWeighted(here + accW, p, row.rest);
            } else {
                addWeighted(here, p, float(double(col.w) * double(row.w)));
                addWeighted(here + 1, p, float(double(col.rest) * double(row.w)));
                addWeighted(here + accW, p, float(double(col.w) * double(row.rest)));
                addWeighted(here + accW + 1, p, float(double(col.rest) * double(row.rest)));
            }
        }
    }

    const size_t dstStride = 4u * size_t(dW);
    for (int32_t r = 0; r < dH; ++r) {
        for (int32_t c = 0; c < dW; ++c) {
            const int32_t* a = acc.data() + 4 * (size_t(r) * accW + size_t(c));
            uint8_t* d = dst + dstStride * size_t(r) + 4u * size_t(c);
            for (int k = 0; k < 4; ++k) {
                // Multiplying by (N / W)² turns a sum over (W / N)² source pixels back into a
                // mean. With W = H = 3 and N = 2, destination (0,0) takes 1 + 0.5 + 0.5 + 0.25 =
                // 2.25 opaque 255 pixels, about 574; 574 × 2 / 3 = 382 and 382 × 2 / 3 = 254.
                const int64_t v = (int64_t(a[k]) * N / W * N) / W;
                d[k] = uint8_t(std::clamp<int64_t>(v, 0, 255));
            }
        }
    }
}

} // namespace

std::unique_ptr<cAlphaDibSection> cAlphaDibSection::AlphaResample(int32_t lNewWidth, int32_t lNewHeight) const
{
    const int32_t W = Width();
    const int32_t H = Height();
    const int32_t N = lNewWidth;
    // A zero width on either side throws before any division or allocation.
    if (W == 0 || N == 0) throw std::domain_error("Division by zero");
    const int64_t area = int64_t(H) * N;
    // With no height given, the height is H × N / W rounded up: 200 rows reduced from 300 to 100
    // columns give 20000 / 300 = 66 remainder 200, so 67.
    const int64_t NH = lNewHeight >= 1 ? lNewHeight : area / W + (area % W != 0 ? 1 : 0);
    auto result = std::make_unique<cAlphaDibSection>();
    // The side limit is checked on the 64-bit height before it is narrowed to 32 bits for Create.
    if (NH > kMaxPictureSide || !result->Create(N, int32_t(NH)))
        throw std::domain_error("The reduced bitmap cannot be made");
    const uint8_t* src = DIBSectionBitsPtr();
    if (!src || W < 1 || H < 1) throw std::domain_error("The bitmap is empty");
    const int32_t dW = result->Width();
    const int32_t dH = result->Height();
    // The sizes are read from the bitmap just made. The block path runs only when both source
    // sides are whole multiples of the new ones: 300 × 200 to 100 × 50 uses 3 × 4 blocks.
    if (W % dW == 0 && H % dH == 0)
        blockAverage(src, W, result->DIBSectionBitsPtr(), dW, dH, W / dW, H / dH);
    else
        coverageAverage(src, W, H, N, result->DIBSectionBitsPtr(), dW, dH);
    return result;
}

} // namespace tq
