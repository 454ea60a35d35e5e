// FreeImage images made the program's bitmaps: as a margin-less record
// (FreeImage_BMP_From_DIB), straight into a document's bordered buffer
// (FreeImage_Bits_From_DIB), and drawn onto a bitmap surface
// (FreeImage_RenderDIB).
#include "picturefiles/decodes/FreeImageBridgeParts.h"

#include "core/PictureMemory.h"

#include <FreeImage.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>

namespace tq::mFormat {

using bridge::asTrueColour;
using bridge::fail;
using bridge::failCode;
using bridge::lineToRow;

namespace {

// The checks and the conversion both bitmap makers share: `make(w, h,
// convertRow)` makes the target and has convertRow(y, d) write row y of the
// picture into d (4 w bytes) for every row. False, with the reason recorded
// under routine R, when there is no picture to take.
template <class Make>
GlueResult convertFromDib(const char* R, FIBITMAP* dib, Make make)
{
    if (!dib) {
        return fail(R, "No DIB specified to convert");
    }
    if (!FreeImage_GetInfoHeader(dib)) {
        return fail(R, "FreeImage_GetInfoHeader failed to get the DIB header");
    }
    if (!FreeImage_GetInfo(dib)) {
        return fail(R, "FreeImage_GetInfo failed to get the DIB info");
    }
    if (!FreeImage_HasPixels(dib) || !FreeImage_GetBits(dib)) {
        return fail(R, "FreeImage_GetBits failed to get the DIB's bits");
    }
    static const char* kCreate = "CreateDIBitmap failed to create the BITMAP from the DIB reporting error code ";
    const unsigned w = FreeImage_GetWidth(dib);
    const unsigned h = FreeImage_GetHeight(dib);
    if (w < 1 || h < 1 || w > unsigned(kMaxPictureSide) || h > unsigned(kMaxPictureSide)) {
        return failCode(R, kCreate, EFBIG);
    }
    bool owned = false;
    FIBITMAP* src = asTrueColour(dib, &owned);
    if (!src) {
        return failCode(R, kCreate, EINVAL);
    }
    const unsigned bpp = FreeImage_GetBPP(src);
    try {
        make(int32_t(w), int32_t(h), [src, bpp, w, h](int32_t y, uint8_t* d) {
            lineToRow(FreeImage_GetScanLine(src, int(h - 1 - unsigned(y))), bpp, d, int32_t(w));
        });
    } catch (const std::bad_alloc&) {
        if (owned) FreeImage_Unload(src);
        return failCode(R, kCreate, ENOMEM);
    } catch (const std::length_error&) {
        if (owned) FreeImage_Unload(src);
        return failCode(R, kCreate, ENOMEM);
    }
    if (owned) FreeImage_Unload(src);
    return {};
}

} // namespace

GlueResult FreeImage_BMP_From_DIB(FIBITMAP* dib, std::optional<DibRecord>& bmp)
{
    bmp.reset();
    DibRecord rec;
    GlueResult made = convertFromDib("FreeImage_BMP_From_DIB", dib, [&rec](int32_t w, int32_t h, auto convertRow) {
        rec.width = w;
        rec.height = h;
        rec.header = BitsHeader::forDib(w, h);
        reservePictureBytes(rec.bits, 4u * size_t(w) * size_t(h));
        rec.bits.resize(4u * size_t(w) * size_t(h));
        for (int32_t y = 0; y < h; ++y) convertRow(y, rec.row(y));
    });
    if (made) bmp = std::move(rec);
    return made;
}

GlueResult FreeImage_Bits_From_DIB(FIBITMAP* dib, BitsBuffer& bits)
{
    BitsBuffer made;
    // The rows and the margin are written in one pass, with no clearing of
    // the whole block first.
    GlueResult ok = convertFromDib("FreeImage_Bits_From_DIB", dib, [&](int32_t w, int32_t h, auto convertRow) {
        if (bits.allocated() && bits.width() == w && bits.height() == h && !bits.shared())
            made = std::move(bits);
        else
            made = BitsBuffer::forOverwrite(w, h);
        made.writeRows(convertRow);
    });
    if (ok) bits = std::move(made);
    return ok;
}

GlueResult FreeImage_RenderDIB(FIBITMAP* dib, DibRecord* dc, int32_t x, int32_t y, int32_t width, int32_t height)
{
    static const char* R = "FreeImage_RenderDIB";
    if (!dib) {
        return fail(R, "No DIB specified to render");
    }
    if (!IsValidBitmap(dc)) {
        return fail(R, "DC specified was invalid");
    }
    const int32_t iw = int32_t(FreeImage_GetWidth(dib));
    if (iw < 1) {
        return fail(R, "Could not get the bitmap's width");
    }
    const int32_t ih = int32_t(FreeImage_GetHeight(dib));
    if (ih < 1) {
        return fail(R, "Could not get the bitmap's height");
    }
    if (!FreeImage_HasPixels(dib) || !FreeImage_GetBits(dib)) {
        return fail(R, "Could not get the DIB's bits");
    }
    if (!FreeImage_GetInfo(dib)) {
        return fail(R, "Could not get the DIB's information");
    }
    if (width < 1) width = iw;
    if (height < 1) height = ih;
    bool owned = false;
    FIBITMAP* src = asTrueColour(dib, &owned);
    if (!src) {
        return failCode(R, "SetDIBitsToDevice failed to render the DIB to the specified DC with error code ", EINVAL);
    }
    const unsigned bpp = FreeImage_GetBPP(src);
    const int32_t cols = std::min(width, iw);
    for (int32_t j = 0; j < height; ++j) {
        // Destination row y + j shows line height - 1 - j counted from the bottom.
        const int32_t line = height - 1 - j;
        const int64_t dy = int64_t(y) + j;
        if (line >= ih || dy < 0 || dy >= dc->height) continue;
        const int64_t x0 = std::max<int64_t>(x, 0);
        const int64_t x1 = std::min<int64_t>(int64_t(x) + cols, dc->width);
        if (x1 <= x0) continue;
        const uint8_t* s = FreeImage_GetScanLine(src, line) + (x0 - x) * (bpp / 8);
        lineToRow(s, bpp, dc->row(int32_t(dy)) + 4 * x0, int32_t(x1 - x0));
    }
    if (owned) FreeImage_Unload(src);
    return {};
}

} // namespace tq::mFormat
