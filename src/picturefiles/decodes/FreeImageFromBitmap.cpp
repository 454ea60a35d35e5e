// A bitmap made a FreeImage image (FreeImage_DIB_From_BMP), for the
// library's writers and its other routines.
#include "picturefiles/decodes/FreeImageBridgeParts.h"

#include <FreeImage.h>

#include <cerrno>

namespace tq::mFormat {

using bridge::fail;
using bridge::failCode;

GlueResult FreeImage_DIB_From_BMP(const DibRecord* bmp, FIBITMAP*& dib)
{
    static const char* R = "FreeImage_DIB_From_BMP";
    if (dib) {
        FreeImage_Unload(dib);
        dib = nullptr;
    }
    if (!bmp) {
        return fail(R, "No bitmap specified to convert");
    }
    if (!IsValidBitmap(bmp)) {
        return failCode(R, "GetObjectAPI failed with error code ", EINVAL);
    }
    const int32_t w = bmp->width;
    const int32_t h = bmp->height;
    FIBITMAP* out = FreeImage_Allocate(w, h, 32, 0, 0, 0);
    if (!out) {
        return fail(R, "FreeImage_Allocate failed to create a DIB to work with");
    }
    if (!FreeImage_GetInfo(out)) {
        FreeImage_Unload(out);
        return fail(R, "FreeImage_GetInfo failed to get the DIB info");
    }
    if (!FreeImage_GetBits(out)) {
        FreeImage_Unload(out);
        return fail(R, "FreeImage_GetBits failed to get the DIB bits");
    }
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* s = reinterpret_cast<const uint32_t*>(bmp->row(y));
        uint32_t* d = reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(out, h - 1 - y));
        // A screen bitmap read back as 32 bits has 0 in its fourth byte.
        for (int32_t x = 0; x < w; ++x) d[x] = s[x] & 0x00FFFFFFu;
    }
    dib = out;
    return {};
}

} // namespace tq::mFormat
