// The common TIFF of a photograph decoded straight into the block
// (decodeTiffStraight, StraightDecodes.h) by the TIFF library FreeImage
// reads it with, a row at a time, instead of FreeImage's picture of it and
// the copy of that into the block.
//
// Taken: the first directory's 8-bit unsigned samples of colour (RGB,
// three samples, or four with an alpha of either kind), grey (black is
// zero) or a colour map's indices, interleaved, in strips, stored plain or
// coded as LZW, deflate or PackBits (with or without a predictor).
// FreeImage hands such a picture back with the samples as they are stored,
// an alpha kept as stored (premultiplied or not) and the orientation tag
// not looked at; the program drops the alpha. So a row here is each
// pixel's stored red, green and blue (a grey's value in all three, an
// index's colour as FreeImage reads the map), the picture's first row at
// the top, and the depth told is FreeImage's, 24, 32 or 8.
//
// Any other kind is declined before a row is read. So is a file on which
// the library reports any error while it is read: FreeImage then reads it
// as before and gives its answer (it refuses a strip that would not
// decode), writing every byte of the block again.
#include "picturefiles/decodes/StraightDecodes.h"

#include "picturefiles/decodes/StraightPngReader.h"

#include <tiffio.h>

#include <array>
#include <cstdarg>
#include <memory>
#include <vector>

namespace tq {

namespace {

// The handed bytes as the library's client reads them, letting go of the
// file's pages behind the read, when file is given, as the strips are read
// in order (a strip read again comes in again from the file).
struct TiffSource {
    const HandedBytes* input;
    const PictureFile* file;
    uint64_t at = 0;
    uint64_t forgotten = 0;
    bool complained = false;   // the library reported an error
};

tmsize_t readSource(thandle_t h, void* out, tmsize_t n)
{
    auto* in = static_cast<TiffSource*>(h);
    if (n <= 0) return 0;
    const size_t got = in->input->read(in->at, static_cast<uint8_t*>(out), size_t(n));
    in->at += got;
    straight::forgetBehind(*in->input, in->file, in->at, in->forgotten);
    return tmsize_t(got);
}

tmsize_t writeNothing(thandle_t, void*, tmsize_t) { return 0; }

toff_t seekSource(thandle_t h, toff_t offset, int whence)
{
    auto* in = static_cast<TiffSource*>(h);
    const toff_t from = whence == SEEK_CUR ? in->at : whence == SEEK_END ? toff_t(in->input->size()) : 0;
    in->at = from + offset;
    return in->at;
}

int closeSource(thandle_t) { return 0; }
toff_t sourceSize(thandle_t h) { return toff_t(static_cast<TiffSource*>(h)->input->size()); }

// The library's messages about this read stay here: an error declines the
// file, a warning (an unknown tag, say) changes nothing, as under FreeImage.
int noteError(TIFF*, void* source, const char*, const char*, va_list)
{
    static_cast<TiffSource*>(source)->complained = true;
    return 1;
}
int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
struct OptionsFreer {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

bool codedAsTaken(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PACKBITS:
        return true;
    default:
        return false;
    }
}

// What a picture of a kind taken keeps a pixel in: three or four samples
// of colour, or one of grey or an index, with the colour FreeImage shows
// for each of its values.
struct TakenKind {
    int samples = 0;   // 0: not taken
    std::array<uint32_t, 256> colours{};
};

// A colour map's entry as FreeImage reads it: as a byte when every entry
// of the map is one (the old way of writing such maps), otherwise scaled
// from 16 bits, cut to a whole number.
uint8_t mapByte(uint16_t v, bool bytes) { return bytes ? uint8_t(v) : uint8_t(uint32_t(v) * 255u / 65535u); }

TakenKind takenKind(TIFF* tif, int w, int h)
{
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, perPixel = 0, planar = 0, format = 0, compression = 0, photometric = 0;
    if (TIFFIsTiled(tif) || TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) != 1 ||
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) != 1 || TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) != 1)
        return {};
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &perPixel);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (int64_t(width) != w || int64_t(height) != h || bits != 8 || planar != PLANARCONFIG_CONTIG ||
        format != SAMPLEFORMAT_UINT || !codedAsTaken(compression))
        return {};
    TakenKind kind;
    if (photometric == PHOTOMETRIC_RGB && (perPixel == 3 || perPixel == 4)) {
        kind.samples = perPixel;
    } else if (photometric == PHOTOMETRIC_MINISBLACK && perPixel == 1) {
        kind.samples = 1;
        for (uint32_t v = 0; v < 256; ++v) kind.colours[v] = v * 0x010101u;
    } else if (photometric == PHOTOMETRIC_PALETTE && perPixel == 1) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) != 1 || !red || !green || !blue) return {};
        bool bytes = true;
        for (size_t i = 0; i < 256; ++i) bytes = bytes && red[i] < 256 && green[i] < 256 && blue[i] < 256;
        kind.samples = 1;
        for (size_t i = 0; i < 256; ++i)
            kind.colours[i] = uint32_t(mapByte(blue[i], bytes)) | uint32_t(mapByte(green[i], bytes)) << 8 |
                              uint32_t(mapByte(red[i], bytes)) << 16;
    }
    return kind;
}

} // namespace

StraightDecode decodeTiffStraight(const HandedBytes& input, const PictureFile* file, BitsBuffer& into,
                                  int16_t& depth)
{
    if (!into.allocated()) return StraightDecode::Declined;
    // The directory often lies after the strips: the file is let go behind
    // the read only from the first strip on (what is let go stays so).
    TiffSource source{&input, nullptr};
    const std::unique_ptr<TIFFOpenOptions, OptionsFreer> options(TIFFOpenOptionsAlloc());
    if (!options) return StraightDecode::Declined;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), noteError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), ignoreWarning, &source);
    const std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt("picture", "rm", &source, readSource, writeNothing,
                                                                  seekSource, closeSource, sourceSize, nullptr,
                                                                  nullptr, options.get()));
    if (!tif || source.complained) return StraightDecode::Declined;
    source.file = file;
    const int w = into.width(), h = into.height();
    const TakenKind kind = takenKind(tif.get(), w, h);
    const int samples = kind.samples;
    if (samples == 0 || TIFFScanlineSize64(tif.get()) != uint64_t(samples) * uint64_t(w))
        return StraightDecode::Declined;
    std::vector<uint8_t> line(size_t(samples) * size_t(w));
    // The margins are cleared beside each row as it is written: one pass
    // down the block.
    bool declined = false;
    into.writeRows([&](int y, uint8_t* row) {
        if (declined) return;
        if (TIFFReadScanline(tif.get(), line.data(), uint32_t(y), 0) != 1 || source.complained) {
            declined = true;
            return;
        }
        const uint8_t* s = line.data();
        uint32_t* d = reinterpret_cast<uint32_t*>(row);
        if (samples == 1)
            for (int x = 0; x < w; ++x) d[x] = kind.colours[s[x]];
        else
            for (int x = 0; x < w; ++x, s += samples)
                d[x] = uint32_t(s[2]) | uint32_t(s[1]) << 8 | uint32_t(s[0]) << 16;
    });
    if (declined) return StraightDecode::Declined;
    depth = int16_t(8 * samples);
    return StraightDecode::Decoded;
}

} // namespace tq
