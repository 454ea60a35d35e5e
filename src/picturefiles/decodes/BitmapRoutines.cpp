// The routines on the program's bitmaps alone, with no FreeImage image in
// them: the check of a bitmap's record, the copy of one bitmap onto
// another, and a bitmap's sides and description.
#include "picturefiles/decodes/FreeImageBridgeParts.h"

#include <algorithm>

namespace tq::mFormat {

using bridge::fail;

// A bitmap counts as valid when it exists, each side lies in 1..kMaxPictureSide and its bits hold
// exactly 4 bytes a pixel (3 x 2 needs 24 bytes); the bounded sides keep the size_t product from
// overflowing.
bool IsValidBitmap(const DibRecord* bmp)
{
    if (!bmp) return false;
    if (bmp->width < 1 || bmp->height < 1 || bmp->width > kMaxPictureSide || bmp->height > kMaxPictureSide)
        return false;
    return bmp->bits.size() == 4u * static_cast<size_t>(bmp->width) * static_cast<size_t>(bmp->height);
}

// Copies the top-left cols x rows of bmp onto dc with its corner at x, y. Rows and columns falling
// outside dc are skipped rather than refused, and each copied pixel has the top byte of its 32-bit
// value cleared, or with invert its other three bytes flipped as well: 0xAA112233 becomes
// 0x00EEDDCC.
GlueResult FreeImage_RenderBitmap(const DibRecord* bmp, DibRecord* dc, int32_t x, int32_t y, int32_t width,
                                  int32_t height, bool invert)
{
    static const char* R = "FreeImage_RenderBitmap";
    if (!bmp) {
        return fail(R, "No bitmap specified to render");
    }
    if (!IsValidBitmap(bmp)) {
        return fail(R, "Handle specified is not a valid BITMAP");
    }
    if (!IsValidBitmap(dc)) {
        return fail(R, "DC specified is not valid");
    }
    // A width or height under 1 stands for bmp's whole side; either is then capped at bmp's side.
    if (width < 1) width = bmp->width;
    if (height < 1) height = bmp->height;
    const int32_t cols = std::min(width, bmp->width);
    const int32_t rows = std::min(height, bmp->height);
    const uint32_t mask = invert ? 0x00FFFFFFu : 0u;
    for (int32_t j = 0; j < rows; ++j) {
        const int64_t dy = int64_t(y) + j;
        if (dy < 0 || dy >= dc->height) continue;
        // Clipping to dc on both ends keeps dx - x within 0..cols-1. With x = -3, cols = 10 and a
        // dc 5 wide, dx runs 0..4 and reads source columns 3..7.
        const int64_t x0 = std::max<int64_t>(x, 0);
        const int64_t x1 = std::min<int64_t>(int64_t(x) + cols, dc->width);
        const uint32_t* s = reinterpret_cast<const uint32_t*>(bmp->row(j));
        uint32_t* d = reinterpret_cast<uint32_t*>(dc->row(int32_t(dy)));
        for (int64_t dx = x0; dx < x1; ++dx) d[dx] = (s[dx - x] ^ mask) & 0x00FFFFFFu;
    }
    return {};
}

namespace {

// Returns the chosen side with an empty error, or 0 with an error naming the calling routine.
GlueSide bitmapSide(const DibRecord* bmp, const char* routine, bool wantWidth)
{
    if (!bmp) return {0, fail(routine, "No bitmap specified to get the info for").error};
    if (!IsValidBitmap(bmp)) return {0, fail(routine, "Handle specified is not a valid BITMAP").error};
    return {wantWidth ? bmp->width : bmp->height, {}};
}

} // namespace

GlueSide FreeImage_GetBitmapWidth(const DibRecord* bmp)
{
    return bitmapSide(bmp, "FreeImage_GetBitmapWidth", true);
}

GlueSide FreeImage_GetBitmapHeight(const DibRecord* bmp)
{
    return bitmapSide(bmp, "FreeImage_GetBitmapHeight", false);
}

GlueResult FreeImage_GetBitmapInfo(const DibRecord* bmp, int32_t& width, int32_t& height, int32_t& type,
                                   int16_t& depth, int16_t& planes, const uint8_t*& bits)
{
    static const char* R = "FreeImage_GetBitmapInfo";
    // The outputs are set to -1 and null first, so a caller that ignores the error sees no stale
    // values.
    width = height = type = -1;
    depth = planes = -1;
    bits = nullptr;
    if (!bmp) {
        return fail(R, "No bitmap specified to get the info for");
    }
    if (!IsValidBitmap(bmp)) {
        return fail(R, "Handle specified is not a valid bitmap");
    }
    width = bmp->width;
    height = bmp->height;
    type = 0;
    planes = 1;
    depth = 32;
    bits = bmp->bits.data();
    return {};
}

} // namespace tq::mFormat
