// Any FreeImage image as 24- or 32-bit colour, and its lines as a bitmap's
// rows: the colour types, the wide and floating-point greys and the inks
// each made bytes the way the program shows them.
#include "picturefiles/decodes/FreeImageBridgeParts.h"

#include "core/Numeric.h"
#include "core/WideVectors.h"

#include <FreeImage.h>

#include <cstring>

namespace tq::mFormat::bridge {

namespace {

// A floating-point sample (0 black, 1 full) clamped into a byte, rounded
// in the sample's own precision; NaN is black.
template <class F>
uint8_t unitToByte(F v)
{
    if (!(v > F(0))) return 0;
    if (v >= F(1)) return 255;
    return uint8_t(rnd(v * F(255)));
}

// Floating-point colour clamped into 24 bits.
FIBITMAP* floatColourTo24Bits(FIBITMAP* dib)
{
    const unsigned w = FreeImage_GetWidth(dib);
    const unsigned h = FreeImage_GetHeight(dib);
    const unsigned step = FreeImage_GetImageType(dib) == FIT_RGBAF ? 4 : 3;
    FIBITMAP* out = FreeImage_Allocate(int(w), int(h), 24);
    if (!out) return nullptr;
    for (unsigned y = 0; y < h; ++y) {
        const float* s = reinterpret_cast<const float*>(FreeImage_GetScanLine(dib, int(y)));
        uint8_t* d = FreeImage_GetScanLine(out, int(y));
        for (unsigned x = 0; x < w; ++x, s += step, d += 3) {
            d[0] = unitToByte(s[2]);   // stored red, green, blue
            d[1] = unitToByte(s[1]);
            d[2] = unitToByte(s[0]);
        }
    }
    return out;
}

// Grey of samples of type T as 24-bit grey, each sample's tone made a byte
// by tone.
template <class T, class Tone>
FIBITMAP* greyTo24Bits(FIBITMAP* dib, Tone tone)
{
    const unsigned w = FreeImage_GetWidth(dib);
    const unsigned h = FreeImage_GetHeight(dib);
    FIBITMAP* out = FreeImage_Allocate(int(w), int(h), 24);
    if (!out) return nullptr;
    for (unsigned y = 0; y < h; ++y) {
        const T* s = reinterpret_cast<const T*>(FreeImage_GetScanLine(dib, int(y)));
        uint8_t* d = FreeImage_GetScanLine(out, int(y));
        for (unsigned x = 0; x < w; ++x, d += 3) d[0] = d[1] = d[2] = tone(s[x]);
    }
    return out;
}

// Grey of whole-number samples wider than a byte keeps each sample's high
// byte: the tones the file holds, never stretched to the picture's own
// range (the library's 8-bit conversion takes the same byte of an unsigned
// 16-bit sample). A negative sample is black. Floating-point grey is
// clamped as colour is.
FIBITMAP* wideGreyTo24Bits(FIBITMAP* dib)
{
    switch (FreeImage_GetImageType(dib)) {
    case FIT_UINT16: return greyTo24Bits<uint16_t>(dib, [](uint16_t v) { return uint8_t(v >> 8); });
    case FIT_INT16: return greyTo24Bits<int16_t>(dib, [](int16_t v) { return v < 0 ? uint8_t(0) : uint8_t(v >> 8); });
    case FIT_UINT32: return greyTo24Bits<uint32_t>(dib, [](uint32_t v) { return uint8_t(v >> 24); });
    case FIT_INT32: return greyTo24Bits<int32_t>(dib, [](int32_t v) { return v < 0 ? uint8_t(0) : uint8_t(v >> 24); });
    case FIT_FLOAT: return greyTo24Bits<float>(dib, unitToByte<float>);
    case FIT_DOUBLE: return greyTo24Bits<double>(dib, unitToByte<double>);
    default: return nullptr;
    }
}

// True for a picture the library hands back as inks (cyan, magenta,
// yellow, black) rather than colour. FreeImage_GetColorType says FIC_CMYK
// for a picture of four channels exactly when this mark is set; the mark is
// read here because that call scans every alpha byte of the others.
bool holdsInks(FIBITMAP* dib)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    const bool fourChannels = (type == FIT_BITMAP && FreeImage_GetBPP(dib) == 32) || type == FIT_RGBA16;
    return fourChannels && (FreeImage_GetICCProfile(dib)->flags & FIICC_COLOR_IS_CMYK) != 0;
}

// Inks as 24-bit colour. The library keeps cyan where red goes, magenta in
// green's place, yellow in blue's and black in alpha's, 8 or 16 bits each.
// Each colour is (full - ink) (full - black) / full, cut to a whole number,
// as the TIFF library colours the inks of a picture in strips, so a tiled
// and a striped copy of one picture open alike.
FIBITMAP* inksTo24Bits(FIBITMAP* dib)
{
    const unsigned w = FreeImage_GetWidth(dib);
    const unsigned h = FreeImage_GetHeight(dib);
    const bool wide = FreeImage_GetImageType(dib) == FIT_RGBA16;
    FIBITMAP* out = FreeImage_Allocate(int(w), int(h), 24);
    if (!out) return nullptr;
    for (unsigned y = 0; y < h; ++y) {
        const uint8_t* line = FreeImage_GetScanLine(dib, int(y));
        uint8_t* d = FreeImage_GetScanLine(out, int(y));
        if (wide) {
            const FIRGBA16* s = reinterpret_cast<const FIRGBA16*>(line);
            for (unsigned x = 0; x < w; ++x, d += 3) {
                const uint32_t paper = 65535u - s[x].alpha;
                d[FI_RGBA_RED] = uint8_t((65535u - s[x].red) * paper / 65535u >> 8);
                d[FI_RGBA_GREEN] = uint8_t((65535u - s[x].green) * paper / 65535u >> 8);
                d[FI_RGBA_BLUE] = uint8_t((65535u - s[x].blue) * paper / 65535u >> 8);
            }
        } else {
            const uint8_t* s = line;
            for (unsigned x = 0; x < w; ++x, s += 4, d += 3) {
                const uint32_t paper = 255u - s[FI_RGBA_ALPHA];
                d[FI_RGBA_RED] = uint8_t((255u - s[FI_RGBA_RED]) * paper / 255u);
                d[FI_RGBA_GREEN] = uint8_t((255u - s[FI_RGBA_GREEN]) * paper / 255u);
                d[FI_RGBA_BLUE] = uint8_t((255u - s[FI_RGBA_BLUE]) * paper / 255u);
            }
        }
    }
    return out;
}

#if defined(TQ_WIDE_VECTORS)
TQ_WIDE_CODE_BEGIN
// Four 3-byte pixels into four 4-byte ones per byte shuffle, sixteen bytes
// read for twelve used, so it stops while at least two pixels (six bytes)
// are left; returns the pixels done.
TQ_TARGET_SHUFFLE int32_t rgbLineShuffled(const uint8_t* src, uint32_t* d, int32_t count)
{
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int32_t i = 0;
    for (; i + 6 <= count; i += 4, src += 12) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_shuffle_epi8(v, spread));
    }
    return i;
}
TQ_WIDE_CODE_END
#endif

} // namespace

FIBITMAP* asTrueColour(FIBITMAP* dib, bool* owned)
{
    *owned = false;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    const unsigned bpp = FreeImage_GetBPP(dib);
    if (holdsInks(dib)) {
        FIBITMAP* out = inksTo24Bits(dib);
        *owned = out != nullptr;
        return out;
    }
    if (type == FIT_BITMAP && (bpp == 24 || bpp == 32)) return dib;
    FIBITMAP* out = nullptr;
    switch (type) {
    case FIT_UINT16:
    case FIT_INT16:
    case FIT_UINT32:
    case FIT_INT32:
    case FIT_FLOAT:
    case FIT_DOUBLE:
        out = wideGreyTo24Bits(dib);
        break;
    case FIT_BITMAP:
    case FIT_RGB16:
    case FIT_RGBA16:
        out = FreeImage_ConvertTo32Bits(dib);
        break;
    case FIT_RGBF:
    case FIT_RGBAF:
        out = floatColourTo24Bits(dib);
        break;
    default: {
        FIBITMAP* standard = FreeImage_ConvertToStandardType(dib, TRUE);
        if (standard) {
            out = FreeImage_ConvertTo32Bits(standard);
            FreeImage_Unload(standard);
        }
        break;
    }
    }
    *owned = out != nullptr;
    return out;
}

void lineToRow(const uint8_t* src, unsigned bpp, uint8_t* dst, int32_t count)
{
    if (count <= 0) return;
    uint32_t* d = reinterpret_cast<uint32_t*>(dst);
    if (bpp == 24) {
        int32_t i = 0;
#if defined(TQ_WIDE_VECTORS)
        if (processorHas(WideSet::Shuffle)) {
            i = rgbLineShuffled(src, d, count);
            src += 3 * size_t(i);
        }
#endif
        // Four pixels from three 32-bit words while a whole group is left.
        for (; i + 4 < count; i += 4, src += 12) {
            uint32_t w[3];
            std::memcpy(w, src, 12);
            d[i] = w[0] & 0x00FFFFFFu;
            d[i + 1] = (w[0] >> 24) | ((w[1] & 0xFFFFu) << 8);
            d[i + 2] = (w[1] >> 16) | ((w[2] & 0xFFu) << 16);
            d[i + 3] = w[2] >> 8;
        }
        // Then four bytes read per pixel, the fourth masked off; the last
        // pixel is read bytewise so nothing past the line is touched.
        for (; i + 1 < count; ++i, src += 3) {
            uint32_t v;
            std::memcpy(&v, src, 4);
            d[i] = v & 0x00FFFFFFu;
        }
        d[count - 1] = uint32_t(src[0]) | (uint32_t(src[1]) << 8) | (uint32_t(src[2]) << 16);
    } else {
        const uint32_t* s = reinterpret_cast<const uint32_t*>(src);
        for (int32_t i = 0; i < count; ++i) d[i] = s[i] & 0x00FFFFFFu;
    }
}

} // namespace tq::mFormat::bridge
