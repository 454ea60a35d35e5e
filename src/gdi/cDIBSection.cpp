/*
 * Paints, fills with noise and resamples a 24-bit bitmap. Resample here and in the 32-bit class
 * both go through resampledCopy. At the same size it copies through the source's drawing surface;
 * otherwise it calls ResampleBilinear with the source's stride and pixel size. ResampleFrom feeds
 * ResampleBilinear straight from a BitsBuffer, starting at its last row with a negative stride to
 * match the bottom-up rows.
 */
#include "gdi/cDIBSection.h"

#include "core/Numeric.h"
#include "platform/Random.h"

#include <cmath>
#include <stdexcept>

namespace tq {

void cDIBSection::PaintPicture(const BitmapSurface& lHDC, int32_t lDestLeft, int32_t lDestTop, int32_t lDestWidth,
                               int32_t lDestHeight, int32_t lSrcLeft, int32_t lSrcTop, uint32_t eRop,
                               int32_t crTransparent) const
{
    paint(lHDC, lDestLeft, lDestTop, lDestWidth, lDestHeight, lSrcLeft, lSrcTop,
          [&](int32_t left, int32_t top, int32_t width, int32_t height, int32_t srcLeft, int32_t srcTop) {
              // -1 means no transparent colour; any other value goes to transparentBlt as the
              // colour to leave out.
              if (crTransparent == -1)
                  bitBlt(lHDC, left, top, width, height, surface(), srcLeft, srcTop, eRop);
              else
                  transparentBlt(lHDC, left, top, width, height, surface(), srcLeft, srcTop, crTransparent);
          });
}

void cDIBSection::RandomiseBits(bool bGray)
{
    uint8_t* bits = DIBSectionBitsPtr();
    // No memory or no drawing surface leaves the bitmap untouched.
    if (!bits || !hdc()) return;
    Random& random = programRandom();
    auto level = [&] { return uint8_t(rndDouble(double(random.next()) * 255.0)); };
    const int32_t stride = BytesPerScanLine();
    for (int32_t y = 0; y < Height(); ++y) {
        // Each row starts at its own stride, so the padding at the end of the row before is
        // skipped.
        uint8_t* p = bits + std::ptrdiff_t(stride) * y;
        for (int32_t x = 0; x < Width(); ++x, p += 3) {
            if (bGray) {
                const uint8_t v = level();
                p[0] = p[1] = p[2] = v;
            } else {
                // p[0] is blue in the blue-green-red order, so the colour noise has no blue.
                p[0] = 0;
                p[1] = level();
                p[2] = level();
            }
        }
    }
}

std::unique_ptr<cDIBSection> cDIBSection::Resample(int32_t lNewWidth, int32_t lNewHeight) const
{
    return resampledCopy(*this, 3, lNewWidth, lNewHeight);
}

std::unique_ptr<cDIBSection> cDIBSection::ResampleFrom(const BitsBuffer& pixels, int32_t lNewWidth,
                                                      int32_t lNewHeight)
{
    const int32_t W = pixels.width();
    const int32_t H = pixels.height();
    if (!pixels.allocated() || W < 1 || H < 1 || lNewWidth < 1 || lNewHeight < 1) return nullptr;
    auto result = std::make_unique<cDIBSection>();
    if (lNewWidth == W && lNewHeight == H) {
        result->CreateFromPixels(pixels);
        // A failed copy leaves a bitmap 0 wide, which is reported as null.
        return result->Width() > 0 ? std::move(result) : nullptr;
    }
    if (!result->Create(lNewWidth, lNewHeight)) return nullptr;
    // The copy's rows run bottom-up, as every bitmap's here, and the rule
    // samples them in that order: read so, from the picture's last row up.
    ResampleBilinear(pixels.row(H - 1), W, H, -int32_t(pixels.stride()), 4, result->DIBSectionBitsPtr(), lNewWidth,
                     lNewHeight, result->BytesPerScanLine());
    return result;
}

std::unique_ptr<cDIBSection> resampledCopy(const DibSection& from, int32_t bytesPerPixel, int32_t lNewWidth,
                                           int32_t lNewHeight)
{
    const int32_t W = from.Width();
    const int32_t H = from.Height();
    if (lNewHeight == -1) {
        if (W == 0) throw std::domain_error("Division by zero");
        // The height is truncated and computed in 64 bits so the product cannot overflow: 160 ×
        // 480 / 640 gives 120.
        lNewHeight = int32_t(int64_t(lNewWidth) * H / W);
    }
    auto result = std::make_unique<cDIBSection>();
    if (!result->Create(lNewWidth, lNewHeight)) return nullptr;
    // At the same size the picture is copied through the source's surface instead of resampled; a
    // source without a surface leaves the result as Create made it.
    if (lNewWidth == W && lNewHeight == H) {
        if (from.hdc()) result->LoadPictureBlt(*from.hdc(), 0, 0, -1, -1, kRopSrcCopy);
    } else {
        ResampleBilinear(from.DIBSectionBitsPtr(), W, H, from.BytesPerScanLine(), bytesPerPixel,
                         result->DIBSectionBitsPtr(), lNewWidth, lNewHeight, result->BytesPerScanLine());
    }
    return result;
}

} // namespace tq
