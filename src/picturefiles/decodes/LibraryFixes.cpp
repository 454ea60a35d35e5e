#include "picturefiles/decodes/LibraryFixes.h"

#include "core/ByteOrder.h"
#include "picturefiles/checks/PsdCheck.h"
#include "picturefiles/decodes/FreeImageBridge.h"

#include <FreeImage.h>
#include <tiffio.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace tq {

// The TIFF reader hands back a picture even when a strip or tile would not
// decode, the part it could not read made up; what tells is its message.
// The one message it sends about a picture it read whole is the note that
// it dropped extra alpha channels.
// The JPEG reader fills the blocks after coded data that stops early with
// flat grey: a cut file closed with an end-of-image mark passes the
// structure check, since that mark cannot be told from a proper end without
// decoding. The reader says "Corrupt JPEG data: premature end of data
// segment" then (or "Premature end of JPEG file" at the file's end); it
// passes on its other warnings (stray bytes before a marker) about files
// it reads whole.
bool readWhole(int fif, const mFormat::ReaderMessages& said)
{
    if (fif == FIF_TIFF) {
        for (const std::string& text : said.from(FIF_TIFF))
            if (text.find("alpha channel(s) ignored") == std::string::npos) return false;
    }
    if (fif == FIF_JPEG) {
        for (std::string text : said.from(FIF_JPEG)) {
            for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
            if (text.find("premature end") != std::string::npos) return false;
        }
    }
    return true;
}

namespace {

// The bytes the TIFF reader was handed, read again through the library's
// own client calls.
struct TiffBytes {
    const HandedBytes& file;
    toff_t at = 0;
};

tmsize_t readTiff(thandle_t h, void* out, tmsize_t n)
{
    auto* in = static_cast<TiffBytes*>(h);
    if (n <= 0) return 0;
    const size_t got = in->file.read(in->at, static_cast<uint8_t*>(out), size_t(n));
    in->at += got;
    return tmsize_t(got);
}

tmsize_t writeNoTiff(thandle_t, void*, tmsize_t) { return 0; }

toff_t seekTiff(thandle_t h, toff_t offset, int whence)
{
    auto* in = static_cast<TiffBytes*>(h);
    const toff_t from = whence == SEEK_CUR ? in->at : whence == SEEK_END ? toff_t(in->file.size()) : 0;
    in->at = from + offset;
    return in->at;
}

int closeTiff(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return toff_t(static_cast<TiffBytes*>(h)->file.size()); }

// A half-precision float (a sign, 5 bits of exponent, 10 of fraction).
float halfToFloat(uint16_t h)
{
    const int exponent = (h >> 10) & 0x1F;
    const uint32_t fraction = h & 0x3FFu;
    using Limits = std::numeric_limits<float>;
    float v = 0;
    if (exponent == 0) v = std::ldexp(float(fraction), -24);   // zero and the smallest
    else if (exponent == 31) v = fraction ? Limits::quiet_NaN() : Limits::infinity();
    else v = std::ldexp(float(fraction | 0x400u), exponent - 25);
    return (h & 0x8000u) ? -v : v;
}

// A picture the reader hands back with the file's 16-bit samples as they
// lie, perPixel to a pixel (in the machine's order), as an image of type
// whose pixel is `kept` values of Out, made by convert from the first
// samples of each pixel; null when it cannot be made.
template <class Out, class Convert>
FIBITMAP* sixteenBitSamplesAs(FIBITMAP* dib, FREE_IMAGE_TYPE type, unsigned perPixel, unsigned kept, Convert convert)
{
    const unsigned w = FreeImage_GetWidth(dib), h = FreeImage_GetHeight(dib);
    FIBITMAP* out = FreeImage_AllocateT(type, int(w), int(h));
    if (!out) return nullptr;
    for (unsigned y = 0; y < h; ++y) {
        const uint8_t* s = FreeImage_GetScanLine(dib, int(y));
        Out* d = reinterpret_cast<Out*>(FreeImage_GetScanLine(out, int(y)));
        for (unsigned x = 0; x < w; ++x, s += 2 * perPixel)
            for (unsigned c = 0; c < kept; ++c) {
                uint16_t v;
                std::memcpy(&v, s + 2 * c, 2);
                *d++ = convert(v);
            }
    }
    return out;
}

// The samples as the TIFF library hands them to the reader where that is
// not as the tags describe them: SGILog-coded colour (LogLuv) and
// luminance (LogL), which it decodes into the layout the reader asks for
// (the tags then only what it falls back on). Nothing for such samples the
// reader is not handed as it expects.
std::optional<TiffSamples> handedBack(const TiffSamples& s)
{
    const bool luminance = s.photometric == PHOTOMETRIC_LOGL, colour = s.photometric == PHOTOMETRIC_LOGLUV;
    if (!luminance && !colour) return s;
    // Only SGILog coding holds such samples, interleaved, three of colour
    // or one of luminance (the library writes them so).
    const bool coded = s.compression == COMPRESSION_SGILOG || s.compression == COMPRESSION_SGILOG24;
    if (!coded || s.planar != PLANARCONFIG_CONTIG || s.perPixel != (colour ? 3 : 1)) return std::nullopt;
    // The reader asks for colour as floating-point XYZ, whatever the tags
    // say, and turns it into red, green and blue. Luminance it leaves to
    // the tags, which the library writes as 16-bit signed (the logarithm
    // as coded): any other it decodes into some other layout, or not.
    if (luminance && !(s.format == SAMPLEFORMAT_INT && s.bits == 16)) return std::nullopt;
    TiffSamples handed = s;
    handed.format = colour ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_INT;
    handed.bits = colour ? 32 : 16;
    handed.photometric = colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    handed.compression = COMPRESSION_NONE;
    return handed;
}

} // namespace

std::optional<TiffSamples> tiffSamplesOf(const HandedBytes& file)
{
    TiffBytes in{file};
    TIFF* tif = TIFFClientOpen("picture", "rm", &in, readTiff, writeNoTiff, seekTiff, closeTiff, tiffSize, nullptr,
                               nullptr);
    if (!tif) return std::nullopt;
    TiffSamples s;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &s.format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &s.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &s.perPixel);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &s.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &s.compression);
    if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &s.photometric) != 1) s.photometric = 0xFFFF;
    TIFFClose(tif);
    return s;
}

bool tiffSamplesReadable(const TiffSamples& tagged)
{
    const std::optional<TiffSamples> handed = handedBack(tagged);
    if (!handed) return false;
    const TiffSamples& s = *handed;
    const bool grey = s.photometric == PHOTOMETRIC_MINISBLACK && (s.perPixel == 1 || s.perPixel == 2);
    const bool colour = s.photometric == PHOTOMETRIC_RGB && (s.perPixel == 3 || s.perPixel == 4);
    switch (s.format) {
    case SAMPLEFORMAT_UINT:
    case SAMPLEFORMAT_VOID:   // no meaning said: the reader and the TIFF library take them as unsigned
        if (s.perPixel == 2 && s.bits == 4) return false;
        return !(s.photometric == PHOTOMETRIC_MINISWHITE && s.bits > 8);
    case SAMPLEFORMAT_INT:
        return s.perPixel == 1 && s.photometric == PHOTOMETRIC_MINISBLACK && (s.bits == 16 || s.bits == 32);
    case SAMPLEFORMAT_IEEEFP:
        // The reader crashes on 32-bit grey with alpha kept in planes.
        if (s.bits == 32 && s.perPixel == 2 && s.planar != PLANARCONFIG_CONTIG) return false;
        return ((s.bits == 16 || s.bits == 32) && (grey || colour)) || (s.bits == 64 && grey && s.perPixel == 1);
    default:
        return false;
    }
}

bool takeTiffSamplesAsStored(FIBITMAP*& dib, const TiffSamples& tagged)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    const std::optional<TiffSamples> handed = handedBack(tagged);
    if (!handed) return false;
    const TiffSamples& s = *handed;
    // SGILog samples come back as the reader asked for them, colour as
    // floating point, luminance as signed grey; anything else is not what
    // the samples are.
    if (tagged.photometric == PHOTOMETRIC_LOGLUV) return type == FIT_RGBF;
    if (tagged.photometric == PHOTOMETRIC_LOGL) return type == FIT_INT16;
    // The reader colours a picture of inks kept in strips, but hands one
    // kept in tiles back as it is, marked as colour and alpha; it is marked
    // as inks here, the library's own way (the mark its colour type is read
    // from).
    if (s.photometric == PHOTOMETRIC_SEPARATED &&
        ((type == FIT_BITMAP && FreeImage_GetBPP(dib) == 32) || type == FIT_RGBA16))
        FreeImage_GetICCProfile(dib)->flags |= FIICC_COLOR_IS_CMYK;

    const bool halves = s.format == SAMPLEFORMAT_IEEEFP && s.bits == 16;
    const bool greyWithAlpha16 =
        (s.format == SAMPLEFORMAT_UINT || s.format == SAMPLEFORMAT_VOID) && s.bits == 16 && s.perPixel == 2;
    if (!halves && !greyWithAlpha16) return true;
    // Half-float colour the reader turns into floats itself; every other
    // such picture it hands back with the samples as they lie, in an image
    // of some type of their size.
    if (halves && s.perPixel == 3 && type == FIT_RGBF) return true;
    if (FreeImage_GetBPP(dib) != 16u * s.perPixel) return false;
    FIBITMAP* out = nullptr;
    if (greyWithAlpha16) out = sixteenBitSamplesAs<uint16_t>(dib, FIT_UINT16, 2, 1, [](uint16_t v) { return v; });
    else if (s.perPixel <= 2) out = sixteenBitSamplesAs<float>(dib, FIT_FLOAT, s.perPixel, 1, halfToFloat);
    else out = sixteenBitSamplesAs<float>(dib, FIT_RGBF, s.perPixel, 3, halfToFloat);
    if (!out) return false;
    FreeImage_Unload(dib);
    dib = out;
    return true;
}

// The library's picture taken in the meaning its file states; false when
// it cannot be put right (the caller then drops it).
// - Photo CD: the reader puts the first stored line at the bottom, the
//   picture upside down, unless the low six bits of the file's byte 72 are
//   8; the first stored line is the picture's top.
// - Sun raster: the reader gives a 1-bit picture without a colour map the
//   palette black, white (or all black, for an announced map of no bytes or
//   a raw one); in that format a set bit is black and a clear one white.
bool takeAsTheFileMeans(int fif, ByteView file, FIBITMAP* dib)
{
    if (fif == FIF_PCD) {
        const ByteView head = file.first(std::min<size_t>(file.size(), 73));
        const bool storedTopUp = head.size() == 73 && (head[72] & 63) == 8;
        return storedTopUp || FreeImage_FlipVertical(dib);
    }
    if (fif == FIF_PSD) {
        // The reader hands an indexed picture back with a grey palette.
        const ByteView palette = psdPalette(file);
        if (palette.empty()) return true;
        RGBQUAD* entries = FreeImage_GetPalette(dib);
        if (FreeImage_GetBPP(dib) != 8 || !entries) return false;
        for (size_t i = 0; i < 256; ++i) entries[i] = RGBQUAD{palette[512 + i], palette[256 + i], palette[i], 0};
        return true;
    }
    if (fif == FIF_RAS && FreeImage_GetBPP(dib) == 1) {
        const ByteView head = file.first(std::min<size_t>(file.size(), 32));
        if (head.size() < 32) return false;
        const bool rgbMap = getBE32(&head[24]) == 1 && getBE32(&head[28]) > 0;
        if (rgbMap) return true;
        RGBQUAD* palette = FreeImage_GetPalette(dib);
        if (!palette) return false;
        palette[0] = RGBQUAD{255, 255, 255, 0};
        palette[1] = RGBQUAD{0, 0, 0, 0};
    }
    return true;
}

} // namespace tq
