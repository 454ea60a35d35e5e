#include "picturefiles/formats/PictureFormats.h"

#include "picturefiles/checks/DevilCheck.h"
#include "picturefiles/checks/GifChecks.h"
#include "picturefiles/checks/MetadataStrip.h"
#include "picturefiles/checks/PsdCheck.h"
#include "picturefiles/checks/BitmapChecks.h"
#include "picturefiles/checks/JpegChecks.h"
#include "picturefiles/checks/PngChecks.h"
#include "picturefiles/checks/RareChecks.h"
#include "picturefiles/checks/TiffChecks.h"
#include "picturefiles/formats/FormatDecodes.h"

#include <FreeImage.h>
#include <IL/il.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>

namespace tq {

namespace {

using mBitmap::ReadRoute;
using mBitmap::Reader;
using mBitmap::WriteConversion;
using mBitmap::WriteRoute;
using mBitmap::Writer;

// The readers and writers as the rows name them (a row that names none
// has none).
constexpr ReadRoute platformLoader(int fif = -1) { return {Reader::PlatformLoader, fif, 0}; }
constexpr ReadRoute freeImage(int fif, int flags = 0) { return {Reader::FreeImage, fif, flags}; }
constexpr ReadRoute byContent(int fif) { return {Reader::FreeImageByFileType, fif, 0}; }
constexpr ReadRoute devil() { return {Reader::DevIL, -1, 0}; }
constexpr ReadRoute kJpegRead = freeImage(FIF_JPEG, JPEG_ACCURATE);
constexpr ReadRoute kTargaRead = freeImage(FIF_TARGA, TARGA_LOAD_RGB888);
constexpr ReadRoute kTiffRead = freeImage(FIF_TIFF);

constexpr WriteRoute colourReducer() { return {Writer::ColorReducer, -1, 0, WriteConversion::None, 0}; }
constexpr WriteRoute freeImageWrite(int fif, int flags = 0, WriteConversion conversion = WriteConversion::None)
{
    return {Writer::FreeImage, fif, flags, conversion, 0};
}
constexpr WriteRoute devilWrite(uint32_t type) { return {Writer::DevIL, -1, 0, WriteConversion::None, type}; }
constexpr WriteRoute kJpegWrite = freeImageWrite(FIF_JPEG, JPEG_QUALITYSUPERB);
constexpr WriteRoute kTargaWrite = freeImageWrite(FIF_TARGA);
constexpr WriteRoute kTiffWrite = freeImageWrite(FIF_TIFF);

// A Photo CD's base picture lies at a fixed place: only its length counts.
bool pcdSound(ByteView file) { return pcdLengthSound(file.size()); }

constexpr unsigned kListed = kOpens | kBrowserLists | kBrowserIcon;
// The thumbnail browser names 16 bits (8 for a GIF) for the names the
// platform's loader read when it gave no depth, whatever the file holds.
constexpr uint8_t kLoaderDepth = 16;
constexpr uint8_t kGifDepth = 8;

// Every row, in the order the browser lists them, naming what it has (a
// member it leaves out is none). FreeImage's rows (and the bitmaps') hold
// the check and the metadata of their format; a row of DevIL holds the
// check of its name.
//
// Why the checks: FreeImage's Amiga IFF reader loops for ever on a
// cut-short file, its Dr. Halo reader writes outside its picture on a
// misplaced line end, its PCX reader reads past its buffer on a run across
// lines, its Photoshop reader overruns its buffers on damaged files, its
// Koala, Photo CD, Sun raster, wireless bitmap, PNM, Targa, bitmap and JPEG
// readers take a cut-short file for a picture, its TIFF reader decodes cut
// or misplaced JPEG strips as garbage, and its MNG and JNG reader loops for
// ever on some cut-short files; its PNG reader decodes a cut-short file's
// every row before it refuses it. DevIL's readers trust the sizes and
// counts in a file (DevilCheck.h).
const PictureFormat kFormats[] = {
    // The platform's picture loader reads these before any other reader.
    {.extension = "gif", .read = platformLoader(), .write = colourReducer(),
     .uses = kListed | kSavesInPlace | kTileSource | kStampSource, .thumbnailDepth = kGifDepth, .decode = decodeGif},
    // No reader here draws metafiles: opening one is refused.
    {.extension = "wmf", .read = platformLoader(), .uses = kListed, .thumbnailDepth = kLoaderDepth},
    {.extension = "emf", .read = platformLoader(), .uses = kListed, .thumbnailDepth = kLoaderDepth},
    {.extension = "dib", .read = platformLoader(), .uses = kListed, .thumbnailDepth = kLoaderDepth},
    {.extension = "bmp", .read = platformLoader(FIF_BMP), .write = freeImageWrite(FIF_BMP),
     .uses = kListed | kSavesInPlace | kTileSource | kStampSource, .check = bmpStructureSound},
    {.extension = "rle", .read = platformLoader(FIF_BMP), .uses = kListed, .check = bmpStructureSound},
    // Icons and cursors are described and taken as textures and stamps,
    // not opened.
    {.extension = "ico", .read = platformLoader(), .uses = kTileSource | kStampSource, .sides = icoSides},
    {.extension = "cur", .read = platformLoader(), .uses = kBrowserIcon},

    {.extension = "cut", .read = freeImage(FIF_CUT), .uses = kListed, .sides = cutSides, .check = cutStructureSound},
    {.extension = "iff", .read = freeImage(FIF_IFF), .uses = kListed, .sides = iffSides, .check = iffStructureSound},
    {.extension = "jpg",  .read = kJpegRead, .write = kJpegWrite, .uses = kListed | kSavesInPlace | kTileSource,
     .check = jpegStructureSound, .withoutMetadata = jpegWithoutMetadata, .decode = decodeJpeg},
    {.extension = "jpeg", .read = kJpegRead, .write = kJpegWrite, .uses = kListed,
     .check = jpegStructureSound, .withoutMetadata = jpegWithoutMetadata, .decode = decodeJpeg},
    {.extension = "jpe",  .read = kJpegRead, .uses = kListed,
     .check = jpegStructureSound, .withoutMetadata = jpegWithoutMetadata, .decode = decodeJpeg},
    {.extension = "jif",  .read = kJpegRead, .uses = kListed,
     .check = jpegStructureSound, .withoutMetadata = jpegWithoutMetadata, .decode = decodeJpeg},
    // Rarer JPEG names: described, not opened.
    {.extension = "jiff", .read = kJpegRead,
     .check = jpegStructureSound, .withoutMetadata = jpegWithoutMetadata, .decode = decodeJpeg},
    {.extension = "jff",  .read = kJpegRead,
     .check = jpegStructureSound, .withoutMetadata = jpegWithoutMetadata, .decode = decodeJpeg},
    {.extension = "jfi",  .read = kJpegRead,
     .check = jpegStructureSound, .withoutMetadata = jpegWithoutMetadata, .decode = decodeJpeg},
    {.extension = "jfif", .read = kJpegRead,
     .check = jpegStructureSound, .withoutMetadata = jpegWithoutMetadata, .decode = decodeJpeg},
    {.extension = "jbig", .read = kJpegRead,
     .check = jpegStructureSound, .withoutMetadata = jpegWithoutMetadata, .decode = decodeJpeg},
    {.extension = "jbg",  .read = kJpegRead,
     .check = jpegStructureSound, .withoutMetadata = jpegWithoutMetadata, .decode = decodeJpeg},
    {.extension = "jtif", .read = kJpegRead,
     .check = jpegStructureSound, .withoutMetadata = jpegWithoutMetadata, .decode = decodeJpeg},
    {.extension = "koa", .read = freeImage(FIF_KOALA), .uses = kListed, .check = koalaStructureSound},
    {.extension = "lbm", .read = freeImage(FIF_LBM), .uses = kListed, .sides = iffSides, .check = iffStructureSound},
    {.extension = "mng", .read = freeImage(FIF_MNG), .uses = kListed,
     .sides = mngSides, .check = mngStructureSound, .withoutMetadata = jngWithoutMetadata},
    {.extension = "pcd", .read = freeImage(FIF_PCD), .uses = kListed, .check = pcdSound},
    {.extension = "pcx", .read = freeImage(FIF_PCX), .write = devilWrite(IL_PCX), .uses = kListed | kSavesInPlace,
     .sides = pcxSides, .check = pcxStructureSound},
    {.extension = "png", .read = freeImage(FIF_PNG), .write = freeImageWrite(FIF_PNG), .uses = kListed | kSavesInPlace,
     .check = pngChunksWhole, .withoutMetadata = pngWithoutMetadata, .decode = decodePng},
    {.extension = "psd", .read = freeImage(FIF_PSD), .write = devilWrite(IL_PSD), .uses = kListed,
     .sides = psdSides, .check = psdStructureSound, .withoutMetadata = psdWithoutMetadata, .decode = decodePsd},
    {.extension = "pdd", .read = freeImage(FIF_PSD), .uses = kListed,
     .sides = psdSides, .check = psdStructureSound, .withoutMetadata = psdWithoutMetadata, .decode = decodePsd},
    {.extension = "ras", .read = freeImage(FIF_RAS), .uses = kListed, .sides = rasSides, .check = rasLengthSound},
    {.extension = "sun", .read = freeImage(FIF_RAS), .uses = kListed, .sides = rasSides, .check = rasLengthSound},
    {.extension = "tga",   .read = kTargaRead, .write = kTargaWrite, .uses = kListed | kSavesInPlace,
     .sides = tgaSides, .check = tgaStructureSound, .decode = decodeTarga},
    {.extension = "vda",   .read = kTargaRead, .write = kTargaWrite, .uses = kListed,
     .sides = tgaSides, .check = tgaStructureSound, .decode = decodeTarga},
    {.extension = "icb",   .read = kTargaRead, .write = kTargaWrite, .uses = kListed,
     .sides = tgaSides, .check = tgaStructureSound, .decode = decodeTarga},
    {.extension = "vst",   .read = kTargaRead, .write = kTargaWrite, .uses = kListed,
     .sides = tgaSides, .check = tgaStructureSound, .decode = decodeTarga},
    {.extension = "targa", .read = kTargaRead, .write = kTargaWrite, .uses = kListed,
     .sides = tgaSides, .check = tgaStructureSound, .decode = decodeTarga},
    {.extension = "tif",  .read = kTiffRead, .write = kTiffWrite, .uses = kListed | kSavesInPlace,
     .sides = tiffSides, .check = tiffStructureSound, .withoutMetadata = tiffWithoutMetadata, .decode = decodeTiff},
    {.extension = "tiff", .read = kTiffRead, .write = kTiffWrite, .uses = kListed,
     .sides = tiffSides, .check = tiffStructureSound, .withoutMetadata = tiffWithoutMetadata, .decode = decodeTiff},
    {.extension = "wbmp", .read = freeImage(FIF_WBMP), .uses = kListed, .sides = wbmpSides, .check = wbmpLengthSound},
    // Each portable map is written in the depth its name promises.
    {.extension = "pbm", .read = freeImage(FIF_PBM),
     .write = freeImageWrite(FIF_PBM, 0, WriteConversion::To8BitsUnless1),
     .uses = kListed, .sides = pnmSides, .check = pnmLengthSound},
    {.extension = "pgm", .read = freeImage(FIF_PGM),
     .write = freeImageWrite(FIF_PGM, 0, WriteConversion::To8BitsUnless8),
     .uses = kListed, .sides = pnmSides, .check = pnmLengthSound},
    {.extension = "ppm", .read = freeImage(FIF_PPM),
     .write = freeImageWrite(FIF_PPM, 0, WriteConversion::To24BitsUnless24),
     .uses = kListed, .sides = pnmSides, .check = pnmLengthSound},
    {.extension = "pnm", .uses = kBrowserIcon},
    // Read by content: a JNG, or a format the table reads by its own name.
    {.extension = "jng", .read = byContent(FIF_JNG), .uses = kListed,
     .sides = mngSides, .check = mngStructureSound, .withoutMetadata = jngWithoutMetadata},

    // DevIL reads the formats FreeImage lacks (its XPM reader crashes, so
    // "xpm" is decoded by the platform's loader).
    {.extension = "psp", .read = devil(), .uses = kListed},
    {.extension = "pic", .read = devil(), .uses = kListed, .sides = picSides, .check = picStructureSound},
    {.extension = "pix", .read = devil(), .uses = kListed, .sides = pixSides, .check = pixStructureSound},
    {.extension = "pxr", .read = devil(), .uses = kListed, .sides = pxrSides, .check = pxrLengthSound},
    {.extension = "xpm", .read = devil(), .uses = kListed, .decode = decodeByPlatformLoader},
    {.extension = "raw", .read = devil(), .write = devilWrite(IL_RAW), .uses = kOpens | kBrowserIcon,
     .sides = rawSides, .check = rawLengthSound},
    {.extension = "dcx", .read = devil(), .uses = kListed, .check = dcxSound},
    {.extension = "dds", .read = devil(), .uses = kOpens | kBrowserIcon,
     .sides = ddsSides, .check = ddsHeaderSound, .decode = decodeDds},
    {.extension = "lif", .read = devil(), .uses = kListed},
    {.extension = "wal", .read = devil(), .uses = kOpens | kBrowserIcon, .sides = walSides, .check = walStructureSound},
    {.extension = "mdl", .read = devil(), .uses = kOpens | kBrowserIcon, .sides = mdlSides, .check = mdlStructureSound},
    {.extension = "oil", .read = devil(), .uses = kOpens},
    {.extension = "lmp", .read = devil(), .uses = kListed},
    {.extension = "sgi",  .read = devil(), .write = devilWrite(IL_SGI), .uses = kListed,
     .sides = sgiSides, .check = sgiStructureSound},
    {.extension = "bw",   .read = devil(), .write = devilWrite(IL_SGI), .uses = kListed,
     .sides = sgiSides, .check = sgiStructureSound},
    {.extension = "rgb",  .read = devil(), .write = devilWrite(IL_SGI), .uses = kListed,
     .sides = sgiSides, .check = sgiStructureSound},
    {.extension = "rgba", .read = devil(), .write = devilWrite(IL_SGI), .uses = kListed,
     .sides = sgiSides, .check = sgiStructureSound},
    // Palettes: DevIL has no picture reader for them.
    {.extension = "act", .read = devil(), .uses = kOpens},
    {.extension = "pal", .read = devil(), .uses = kOpens},

    {.extension = "rlf", .uses = kBrowserIcon},
};

} // namespace

std::span<const PictureFormat> pictureFormats() { return kFormats; }

const PictureFormat* pictureFormat(std::string_view ext) { return pictureFormat(kFormats, ext); }

const PictureFormat* pictureFormat(std::span<const PictureFormat> formats, std::string_view ext)
{
    if (ext.empty()) return nullptr;
    for (const PictureFormat& f : formats) {
        const size_t n = std::strlen(f.extension);
        if (n == ext.size() && std::equal(ext.begin(), ext.end(), f.extension, [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            }))
            return &f;
    }
    return nullptr;
}

const PictureFormat* freeImageFormatRow(int fif) { return freeImageFormatRow(kFormats, fif); }

const PictureFormat* freeImageFormatRow(std::span<const PictureFormat> formats, int fif)
{
    if (fif < 0) return nullptr;
    for (const PictureFormat& f : formats)
        if (f.read.reader != Reader::DevIL && f.read.reader != Reader::Own && f.read.format == fif) return &f;
    return nullptr;
}

namespace {

// The route a request is read by, and the row whose decode (and sides and
// check) reads it: a FreeImage format's rows share theirs; any other
// reader's is the extension's row, when it reads by it. False when the
// request reads nothing: no reader named, and no row that opens its
// extension.
bool routeOf(std::span<const PictureFormat> formats, const PictureRequest& request, ReadRoute& route,
             const PictureFormat*& row)
{
    row = pictureFormat(formats, request.ext);
    if (!request.reader && !(row && (row->uses & kOpens))) return false;
    route = request.reader ? *request.reader : row->read;
    if (route.reader == Reader::FreeImage) row = freeImageFormatRow(formats, route.format);
    else if (row && row->read.reader != route.reader) row = nullptr;
    return true;
}

} // namespace

OpenedPixels decodeByFormats(std::span<const PictureFormat> formats, const PictureRequest& request,
                             const PictureFile& file, const PixelsMaker& make)
{
    ReadRoute route;
    const PictureFormat* row = nullptr;
    if (!routeOf(formats, request, route, row)) return refusedPicture();
    const FormatDecode decode = row && row->decode ? row->decode : readerDecode(route.reader);
    return decode({file, request.ext, route, make, formats, request.fit});
}

bool mayDecodeThroughPlatformLoader(std::span<const PictureFormat> formats, const PictureRequest& request)
{
    ReadRoute route;
    const PictureFormat* row = nullptr;
    if (!routeOf(formats, request, route, row)) return false;
    const FormatDecode decode = row && row->decode ? row->decode : readerDecode(route.reader);
    return decode == decodeByPlatformLoader || decode == decodeGif || decode == decodeByContent;
}

std::optional<PictureSize> headerSides(const PictureRequest& request, ByteView head)
{
    ReadRoute route;
    const PictureFormat* row = nullptr;
    if (!routeOf(kFormats, request, route, row)) return std::nullopt;
    if (row && row->sides) return row->sides(head);
    // Each starts with a signature of its own, which no other reader takes:
    // a file that does not start so is no such picture. An icon's is last:
    // the platform's loader reads one by its content (a stamp's, a texture
    // source's).
    for (const auto sides : {pngSides, jpegSides, gifSides, bmpSides, icoSides})
        if (const std::optional<PictureSize> claimed = sides(head)) return claimed;
    return std::nullopt;
}

} // namespace tq
