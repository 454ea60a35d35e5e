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

// The readers and writers as the rows name them.
constexpr ReadRoute platformLoader(int fif = -1) { return {Reader::PlatformLoader, fif, 0}; }
constexpr ReadRoute freeImage(int fif, int flags = 0) { return {Reader::FreeImage, fif, flags}; }
constexpr ReadRoute byContent(int fif) { return {Reader::FreeImageByFileType, fif, 0}; }
constexpr ReadRoute devil() { return {Reader::DevIL, -1, 0}; }
constexpr ReadRoute unread() { return {}; }
constexpr ReadRoute kJpegRead = freeImage(FIF_JPEG, JPEG_ACCURATE);
constexpr ReadRoute kTargaRead = freeImage(FIF_TARGA, TARGA_LOAD_RGB888);

constexpr WriteRoute colourReducer() { return {Writer::ColorReducer, -1, 0, WriteConversion::None, 0}; }
constexpr WriteRoute freeImageWrite(int fif, int flags = 0, WriteConversion conversion = WriteConversion::None)
{
    return {Writer::FreeImage, fif, flags, conversion, 0};
}
constexpr WriteRoute devilWrite(uint32_t type) { return {Writer::DevIL, -1, 0, WriteConversion::None, type}; }
constexpr WriteRoute unwritten() { return {}; }
constexpr WriteRoute kJpegWrite = freeImageWrite(FIF_JPEG, JPEG_QUALITYSUPERB);
constexpr WriteRoute kTargaWrite = freeImageWrite(FIF_TARGA);

// A Photo CD's base picture lies at a fixed place: only its length counts.
bool pcdSound(ByteView file) { return pcdLengthSound(file.size()); }

constexpr unsigned kListed = kOpens | kBrowserLists | kBrowserIcon;
// The thumbnail browser names 16 bits (8 for a GIF) for the names the
// platform's loader read when it gave no depth, whatever the file holds.
constexpr uint8_t kLoaderDepth = 16;
constexpr uint8_t kGifDepth = 8;

// Every row, in the order the browser lists them. FreeImage's rows (and the
// bitmaps') hold the check and the metadata of their format; a row of DevIL
// holds the check of its name.
//
// Why the checks: FreeImage's Amiga IFF reader loops for ever on a
// cut-short file, its Dr. Halo reader writes outside its picture on a
// misplaced line end, its PCX reader reads past its buffer on a run across
// lines, its Photoshop reader overruns its buffers on damaged files, its
// Koala, Photo CD, Sun raster, wireless bitmap, PNM, Targa, bitmap and JPEG
// readers take a cut-short file for a picture, its TIFF reader decodes cut
// or misplaced JPEG strips as garbage, and its MNG and JNG reader loops for
// ever on some cut-short files. DevIL's readers trust the sizes and counts
// in a file (DevilCheck.h).
const PictureFormat kFormats[] = {
    // The platform's picture loader reads these before any other reader.
    {"gif", platformLoader(), colourReducer(), kListed | kSavesInPlace | kTileSource | kStampSource, kGifDepth, nullptr, nullptr, nullptr, decodeGif},
    // No reader here draws metafiles: opening one is refused.
    {"wmf", platformLoader(), unwritten(), kListed, kLoaderDepth, nullptr, nullptr, nullptr, nullptr},
    {"emf", platformLoader(), unwritten(), kListed, kLoaderDepth, nullptr, nullptr, nullptr, nullptr},
    {"dib", platformLoader(), unwritten(), kListed, kLoaderDepth, nullptr, nullptr, nullptr, nullptr},
    {"bmp", platformLoader(FIF_BMP), freeImageWrite(FIF_BMP), kListed | kSavesInPlace | kTileSource | kStampSource, 0, nullptr, bmpStructureSound, nullptr, nullptr},
    {"rle", platformLoader(FIF_BMP), unwritten(), kListed, 0, nullptr, bmpStructureSound, nullptr, nullptr},
    // Icons and cursors are described and taken as textures and stamps,
    // not opened.
    {"ico", platformLoader(), unwritten(), kTileSource | kStampSource, 0, nullptr, nullptr, nullptr, nullptr},
    {"cur", platformLoader(), unwritten(), kBrowserIcon, 0, nullptr, nullptr, nullptr, nullptr},

    {"cut", freeImage(FIF_CUT), unwritten(), kListed, 0, cutSides, cutStructureSound, nullptr, nullptr},
    {"iff", freeImage(FIF_IFF), unwritten(), kListed, 0, iffSides, iffStructureSound, nullptr, nullptr},
    {"jpg", kJpegRead, kJpegWrite, kListed | kSavesInPlace | kTileSource, 0, nullptr, jpegStructureSound, jpegWithoutMetadata, decodeJpeg},
    {"jpeg", kJpegRead, kJpegWrite, kListed, 0, nullptr, jpegStructureSound, jpegWithoutMetadata, decodeJpeg},
    {"jpe", kJpegRead, unwritten(), kListed, 0, nullptr, jpegStructureSound, jpegWithoutMetadata, decodeJpeg},
    {"jif", kJpegRead, unwritten(), kListed, 0, nullptr, jpegStructureSound, jpegWithoutMetadata, decodeJpeg},
    // Rarer JPEG names: described, not opened.
    {"jiff", kJpegRead, unwritten(), 0, 0, nullptr, jpegStructureSound, jpegWithoutMetadata, decodeJpeg},
    {"jff", kJpegRead, unwritten(), 0, 0, nullptr, jpegStructureSound, jpegWithoutMetadata, decodeJpeg},
    {"jfi", kJpegRead, unwritten(), 0, 0, nullptr, jpegStructureSound, jpegWithoutMetadata, decodeJpeg},
    {"jfif", kJpegRead, unwritten(), 0, 0, nullptr, jpegStructureSound, jpegWithoutMetadata, decodeJpeg},
    {"jbig", kJpegRead, unwritten(), 0, 0, nullptr, jpegStructureSound, jpegWithoutMetadata, decodeJpeg},
    {"jbg", kJpegRead, unwritten(), 0, 0, nullptr, jpegStructureSound, jpegWithoutMetadata, decodeJpeg},
    {"jtif", kJpegRead, unwritten(), 0, 0, nullptr, jpegStructureSound, jpegWithoutMetadata, decodeJpeg},
    {"koa", freeImage(FIF_KOALA), unwritten(), kListed, 0, nullptr, koalaStructureSound, nullptr, nullptr},
    {"lbm", freeImage(FIF_LBM), unwritten(), kListed, 0, iffSides, iffStructureSound, nullptr, nullptr},
    {"mng", freeImage(FIF_MNG), unwritten(), kListed, 0, mngSides, mngStructureSound, jngWithoutMetadata, nullptr},
    {"pcd", freeImage(FIF_PCD), unwritten(), kListed, 0, nullptr, pcdSound, nullptr, nullptr},
    {"pcx", freeImage(FIF_PCX), devilWrite(IL_PCX), kListed | kSavesInPlace, 0, pcxSides, pcxStructureSound, nullptr, nullptr},
    {"png", freeImage(FIF_PNG), freeImageWrite(FIF_PNG), kListed | kSavesInPlace, 0, nullptr, nullptr, pngWithoutMetadata, decodePng},
    {"psd", freeImage(FIF_PSD), devilWrite(IL_PSD), kListed, 0, psdSides, psdStructureSound, psdWithoutMetadata, decodePsd},
    {"pdd", freeImage(FIF_PSD), unwritten(), kListed, 0, psdSides, psdStructureSound, psdWithoutMetadata, decodePsd},
    {"ras", freeImage(FIF_RAS), unwritten(), kListed, 0, rasSides, rasLengthSound, nullptr, nullptr},
    {"sun", freeImage(FIF_RAS), unwritten(), kListed, 0, rasSides, rasLengthSound, nullptr, nullptr},
    {"tga", kTargaRead, kTargaWrite, kListed | kSavesInPlace, 0, tgaSides, tgaStructureSound, nullptr, decodeTarga},
    {"vda", kTargaRead, kTargaWrite, kListed, 0, tgaSides, tgaStructureSound, nullptr, decodeTarga},
    {"icb", kTargaRead, kTargaWrite, kListed, 0, tgaSides, tgaStructureSound, nullptr, decodeTarga},
    {"vst", kTargaRead, kTargaWrite, kListed, 0, tgaSides, tgaStructureSound, nullptr, decodeTarga},
    {"targa", kTargaRead, kTargaWrite, kListed, 0, tgaSides, tgaStructureSound, nullptr, decodeTarga},
    {"tif", freeImage(FIF_TIFF), freeImageWrite(FIF_TIFF), kListed | kSavesInPlace, 0, nullptr, tiffStructureSound, tiffWithoutMetadata, decodeTiff},
    {"tiff", freeImage(FIF_TIFF), freeImageWrite(FIF_TIFF), kListed, 0, nullptr, tiffStructureSound, tiffWithoutMetadata, decodeTiff},
    {"wbmp", freeImage(FIF_WBMP), unwritten(), kListed, 0, wbmpSides, wbmpLengthSound, nullptr, nullptr},
    // Each portable map is written in the depth its name promises.
    {"pbm", freeImage(FIF_PBM), freeImageWrite(FIF_PBM, 0, WriteConversion::To8BitsUnless1), kListed, 0, pnmSides, pnmLengthSound, nullptr, nullptr},
    {"pgm", freeImage(FIF_PGM), freeImageWrite(FIF_PGM, 0, WriteConversion::To8BitsUnless8), kListed, 0, pnmSides, pnmLengthSound, nullptr, nullptr},
    {"ppm", freeImage(FIF_PPM), freeImageWrite(FIF_PPM, 0, WriteConversion::To24BitsUnless24), kListed, 0, pnmSides, pnmLengthSound, nullptr, nullptr},
    {"pnm", unread(), unwritten(), kBrowserIcon, 0, nullptr, nullptr, nullptr, nullptr},
    // Read by content: a JNG, or a format the table reads by its own name.
    {"jng", byContent(FIF_JNG), unwritten(), kListed, 0, mngSides, mngStructureSound, jngWithoutMetadata, nullptr},

    // DevIL reads the formats FreeImage lacks (its XPM reader crashes, so
    // "xpm" is decoded by the platform's loader).
    {"psp", devil(), unwritten(), kListed, 0, nullptr, nullptr, nullptr, nullptr},
    {"pic", devil(), unwritten(), kListed, 0, picSides, picStructureSound, nullptr, nullptr},
    {"pix", devil(), unwritten(), kListed, 0, pixSides, pixStructureSound, nullptr, nullptr},
    {"pxr", devil(), unwritten(), kListed, 0, pxrSides, pxrLengthSound, nullptr, nullptr},
    {"xpm", devil(), unwritten(), kListed, 0, nullptr, nullptr, nullptr, decodeByPlatformLoader},
    {"raw", devil(), devilWrite(IL_RAW), kOpens | kBrowserIcon, 0, nullptr, nullptr, nullptr, nullptr},
    {"dcx", devil(), unwritten(), kListed, 0, nullptr, dcxSound, nullptr, nullptr},
    {"dds", devil(), unwritten(), kOpens | kBrowserIcon, 0, ddsSides, ddsHeaderSound, nullptr, decodeDds},
    {"lif", devil(), unwritten(), kListed, 0, nullptr, nullptr, nullptr, nullptr},
    {"wal", devil(), unwritten(), kOpens | kBrowserIcon, 0, walSides, walStructureSound, nullptr, nullptr},
    {"mdl", devil(), unwritten(), kOpens | kBrowserIcon, 0, mdlSides, mdlStructureSound, nullptr, nullptr},
    {"oil", devil(), unwritten(), kOpens, 0, nullptr, nullptr, nullptr, nullptr},
    {"lmp", devil(), unwritten(), kListed, 0, nullptr, nullptr, nullptr, nullptr},
    {"sgi", devil(), devilWrite(IL_SGI), kListed, 0, sgiSides, sgiStructureSound, nullptr, nullptr},
    {"bw", devil(), devilWrite(IL_SGI), kListed, 0, sgiSides, sgiStructureSound, nullptr, nullptr},
    {"rgb", devil(), devilWrite(IL_SGI), kListed, 0, sgiSides, sgiStructureSound, nullptr, nullptr},
    {"rgba", devil(), devilWrite(IL_SGI), kListed, 0, sgiSides, sgiStructureSound, nullptr, nullptr},
    // Palettes: DevIL has no picture reader for them.
    {"act", devil(), unwritten(), kOpens, 0, nullptr, nullptr, nullptr, nullptr},
    {"pal", devil(), unwritten(), kOpens, 0, nullptr, nullptr, nullptr, nullptr},

    {"rlf", unread(), unwritten(), kBrowserIcon, 0, nullptr, nullptr, nullptr, nullptr},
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
    return decode({file, request.ext, route, make, formats});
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
    // a file that does not start so is no such picture.
    for (const auto sides : {pngSides, jpegFrameSize, gifSides, bmpSides})
        if (const std::optional<PictureSize> claimed = sides(head)) return claimed;
    return std::nullopt;
}

} // namespace tq
