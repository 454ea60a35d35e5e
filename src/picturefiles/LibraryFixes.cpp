#include "picturefiles/LibraryFixes.h"

#include "core/ByteOrder.h"
#include "picturefiles/FreeImageBridge.h"

#include <FreeImage.h>
#include <tiffio.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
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

// The library's TIFF reader colours a picture of inks (cyan, magenta,
// yellow, black) kept in strips, but hands one kept in tiles back as it is,
// marked as colour and alpha. Such a picture is marked as inks here, the
// library's own way (the mark its colour type is read from), so that it is
// coloured when it is taken over.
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

} // namespace

void markTiledInks(FIBITMAP* dib, const HandedBytes& file)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    if (!((type == FIT_BITMAP && FreeImage_GetBPP(dib) == 32) || type == FIT_RGBA16)) return;
    TiffBytes in{file};
    TIFF* tif = TIFFClientOpen("picture", "rm", &in, readTiff, writeNoTiff, seekTiff, closeTiff, tiffSize, nullptr,
                               nullptr);
    if (!tif) return;
    uint16_t photometric = 0;
    const bool inks = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) == 1 && photometric == PHOTOMETRIC_SEPARATED;
    TIFFClose(tif);
    if (inks) FreeImage_GetICCProfile(dib)->flags |= FIICC_COLOR_IS_CMYK;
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
