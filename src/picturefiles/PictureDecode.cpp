#include "picturefiles/PictureDecode.h"

#include "core/PictureMemory.h"
#include "picturefiles/DevilCheck.h"
#include "picturefiles/DevilGlue.h"
#include "picturefiles/FreeImageBridge.h"
#include "picturefiles/FreeImageFileLoad.h"
#include "picturefiles/GifPicture.h"
#include "picturefiles/LibraryFixes.h"
#include "picturefiles/MetadataStrip.h"
#include "picturefiles/OwnDecodes.h"
#include "picturefiles/PictureBudget.h"
#include "picturefiles/PictureLoader.h"
#include "picturefiles/PsdCheck.h"
#include "picturefiles/StructureCheck.h"
#include "platform/PictureFiles.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tq {

namespace {

// The most pixels a byte of compressed data is taken to hold.
constexpr uint64_t kMostPixelsPerByte = 65536;

// Reads the file's header first where the library can, so that a picture
// too large for the program is refused before its pixels are decoded; the
// reason goes to refusal, for the message. The header's width and height go
// to *headerW and *headerH (left alone when the reader cannot read a header
// alone).
bool headerAllowsLoading(FREE_IMAGE_FORMAT fif, const std::string& path, const std::vector<uint8_t>& input, int flags,
                         long* headerW, long* headerH, std::string& refusal)
{
    if (!FreeImage_FIFSupportsNoPixels(fif)) return true;
    FIBITMAP* header = freeImageLoad(fif, path, input, flags | FIF_LOAD_NOPIXELS);
    if (!header) return false;
    const long w = long(FreeImage_GetWidth(header));
    const long h = long(FreeImage_GetHeight(header));
    const unsigned bpp = FreeImage_GetBPP(header);
    FreeImage_Unload(header);
    *headerW = w;
    *headerH = h;
    if (w < 1 || h < 1) return false;
    if (!pictureSidesAllowed(w, h) || !pictureFitsMemory(w, h)) {
        refusal = pictureTooLargeToOpenText(w, h);
        return false;
    }
    // A few hundred bytes can claim a picture of a billion pixels; the
    // decoder then fills it with black for a minute. No compression these
    // readers know packs more than a few thousand pixels into a byte (a
    // two-colour picture one row into a few bits), so a file far shorter
    // than that holds no such picture.
    std::error_code ec;
    const uintmax_t bytes = input.empty() ? std::filesystem::file_size(path, ec) : input.size();
    if (ec) return false;
    const uint64_t pixelsPerByte = bpp == 1 ? std::max<uint64_t>(kMostPixelsPerByte, 8u * uint64_t(w))
                                            : kMostPixelsPerByte;
    return uint64_t(w) * uint64_t(h) <= (uint64_t(bytes) + 1) * pixelsPerByte;
}

// The library's Amiga IFF reader loops for ever on a cut-short file, its
// Dr. Halo reader writes outside its picture on a misplaced line end, its
// PCX reader reads past its buffer on a run across lines, and
// its Koala, Photo CD, Sun raster, wireless bitmap, PNM, Targa, bitmap and
// JPEG readers take a cut-short file for a picture, its TIFF reader decodes
// cut or misplaced JPEG strips as garbage, and its MNG and JNG reader loops
// for ever on some cut-short files.
bool freeImageStructureSound(FREE_IMAGE_FORMAT fif, const std::string& path, const std::vector<uint8_t>& input)
{
    bool (*walk)(const std::vector<uint8_t>&) = nullptr;
    switch (fif) {
    case FIF_IFF: walk = iffStructureSound; break;
    case FIF_CUT: walk = cutStructureSound; break;
    case FIF_KOALA: walk = koalaStructureSound; break;
    case FIF_RAS: walk = rasLengthSound; break;
    case FIF_PCX: walk = pcxStructureSound; break;
    case FIF_PBM: case FIF_PGM: case FIF_PPM: walk = pnmLengthSound; break;
    case FIF_TARGA: walk = tgaStructureSound; break;
    case FIF_WBMP: walk = wbmpLengthSound; break;
    case FIF_BMP: walk = bmpStructureSound; break;
    case FIF_JPEG: walk = jpegStructureSound; break;
    case FIF_MNG: case FIF_JNG: walk = mngStructureSound; break;
    case FIF_TIFF: walk = tiffStructureSound; break;
    case FIF_PCD: {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        return !ec && pcdLengthSound(size);
    }
    default: return true;
    }
    if (!input.empty()) return walk(input);
    std::vector<uint8_t> bytes;
    return readFileBytes(path, bytes) && walk(bytes);
}

// The library's decode; room, when given, receives a buffer of the size the
// header tells (made by make, bytes not written) before the decode starts.
FIBITMAP* loadThroughFreeImage(FREE_IMAGE_FORMAT fif, const std::string& path, int flags, BitsBuffer* room,
                               const PixelsMaker& make, std::string& refusal)
{
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) return nullptr;
    // A file of a format that carries metadata is read once, for the
    // checks and the decode, and the library reads its bytes without the
    // metadata; any other file the library reads itself.
    std::vector<uint8_t> input;
    if (carriesMetadata(fif) && !readFileBytes(path, input)) return nullptr;
    // The library's Photoshop reader overruns its buffers on damaged files.
    if (fif == FIF_PSD && !psdStructureSound(input)) return nullptr;
    if (!freeImageStructureSound(fif, path, input)) return nullptr;
    if (carriesMetadata(fif)) {
        input = withoutMetadata(fif, std::move(input));
        if (input.empty()) return nullptr;
    }
    long w = 0, h = 0;
    if (!headerAllowsLoading(fif, path, input, flags, &w, &h, refusal)) return nullptr;
    // The document's buffer is taken before the library's picture, so that
    // the library's block lies above it, at the heap's top: freed when the
    // rows are converted, it goes back to the top, and the next picture-sized
    // buffer (a filter's result) reuses its pages, already mapped, instead of
    // fresh ones.
    if (room && w > 0 && h > 0) {
        try {
            *room = make(int(w), int(h));
        } catch (const std::bad_alloc&) {
            room->clear();
        } catch (const std::length_error&) {
            room->clear();
        }
    }
    const mFormat::ReaderMessages said;
    FIBITMAP* dib = nullptr;
    if (fif != FIF_TARGA || !decodeColourMappedTarga(path, dib)) dib = freeImageLoad(fif, path, input, flags);
    if (dib && !readWhole(fif, said)) {
        FreeImage_Unload(dib);
        return nullptr;
    }
    if (dib && fif == FIF_TIFF) markTiledInks(dib, path);
    if (dib && !takeAsTheFileMeans(fif, path, dib)) {
        FreeImage_Unload(dib);
        return nullptr;
    }
    return dib;
}

// The platform loader's decode, after the checks the way in makes.
std::optional<DibRecord> loadThroughPlatform(const std::string& path, int16_t& bitsPerPixel, std::string& refusal)
{
    int depth = 0;
    std::optional<DibRecord> pic = loadThroughPlatformLoader(path, &depth, &refusal);
    if (pic) bitsPerPixel = int16_t(depth);
    return pic;
}

// The library's decode of the file by its route (the caller unloads it), or
// for XPM the platform reader's picture in `record`; null for no decode.
// refusal receives why the file was refused before decoding, when the user
// should hear it. room, when given, may receive a buffer of the picture's
// size before the decode (see loadThroughFreeImage).
FIBITMAP* decodeThroughLibraries(const std::string& path, const std::string& ext, const mBitmap::ReadRoute& route,
                                 int16_t& bitsPerPixel, std::optional<DibRecord>& record, std::string& refusal,
                                 BitsBuffer* room, const PixelsMaker& make)
{
    // Every library below opens the file by its name, and a FIFO would
    // hold that open until a writer came.
    if (!isRegularFile(path)) return nullptr;
    mFormat::InitFreeImage();
    switch (route.reader) {
    case mBitmap::Reader::None:
        return nullptr;
    case mBitmap::Reader::PlatformLoader:
        record = loadThroughPlatform(path, bitsPerPixel, refusal);
        return nullptr;
    case mBitmap::Reader::Gif:
        record = loadGifPicture(path);
        if (record) bitsPerPixel = 8;
        return nullptr;
    case mBitmap::Reader::DevIL:
        // DevIL's XPM reader crashes on every file; the platform's reader
        // takes that one format instead.
        if (mBitmap::lowerExtension(ext) == "xpm") {
            record = loadThroughPlatform(path, bitsPerPixel, refusal);
            return nullptr;
        }
        if (!devilHeaderSound(path, mBitmap::lowerExtension(ext))) return nullptr;
        if (FIBITMAP* dib = nullptr; mBitmap::lowerExtension(ext) == "dds" && decodeLuminanceSurface(path, dib)) return dib;
        return loadThroughDevIL(path, refusal);
    case mBitmap::Reader::FreeImage:
        return loadThroughFreeImage(FREE_IMAGE_FORMAT(route.format), path, route.flags, room, make, refusal);
    case mBitmap::Reader::FreeImageByFileType: {
        // Read by its content, a file is read only as a format the table
        // reads by name, whose checks and leaving out of metadata it gets.
        const FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(path.c_str(), 16);
        if (!mBitmap::readsByName(fif)) return nullptr;
        return loadThroughFreeImage(fif, path, route.flags, room, make, refusal);
    }
    }
    return nullptr;
}

// A valid bitmap's pixels as a bordered buffer that make makes (marker
// bytes 0); nothing for an invalid bitmap or when the memory cannot be had.
std::optional<BitsBuffer> bitsFromRecord(const DibRecord& picture, const PixelsMaker& make)
{
    if (!mFormat::IsValidBitmap(&picture)) return std::nullopt;
    try {
        BitsBuffer bits = make(picture.width, picture.height);
        const size_t rowBytes = 4u * size_t(picture.width);
        bits.writeRows([&](int32_t y, uint8_t* d) {
            std::memcpy(d, picture.row(y), rowBytes);
            for (size_t i = 3; i < rowBytes; i += 4) d[i] = 0;
        });
        return bits;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
}

// The libraries' decode by route as a document holds it: a bordered buffer
// (margin and marker bytes 0) made straight from the library's decode.
OpenedPixels decodeLibraryPixels(const std::string& path, const std::string& ext, const mBitmap::ReadRoute& route,
                                 const PixelsMaker& make)
{
    int16_t bpp = 0;
    std::optional<DibRecord> record;
    std::string refusal;
    std::optional<BitsBuffer> pixels;
    BitsBuffer bits;
    if (FIBITMAP* dib = decodeThroughLibraries(path, ext, route, bpp, record, refusal, &bits, make)) {
        const int w = int(FreeImage_GetWidth(dib));
        const int h = int(FreeImage_GetHeight(dib));
        // A reader that could not tell the size before decoding has made no
        // room yet; the conversion writes the room that has the size.
        if (!(bits.allocated() && bits.width() == w && bits.height() == h)) {
            try {
                bits = make(w, h);
            } catch (const std::bad_alloc&) {
                bits.clear();
            } catch (const std::length_error&) {
                bits.clear();
            }
        }
        if (bits.allocated() && mFormat::FreeImage_Bits_From_DIB(dib, bits)) {
            bpp = int16_t(FreeImage_GetBPP(dib));
            pixels = std::move(bits);
        }
        FreeImage_Unload(dib);
    } else if (record) {
        pixels = bitsFromRecord(*record, make);
    }
    return openedPixels(std::move(pixels), bpp, std::move(refusal));
}

} // namespace

BitsBuffer heapPixels(int w, int h) { return BitsBuffer::forOverwrite(w, h); }

OpenedPixels openedPixels(std::optional<BitsBuffer> pixels, int16_t bitsPerPixel, std::string refusal)
{
    OpenedPixels result;
    if (!pixels || !pixels->allocated() || pixels->width() < 1 || pixels->height() < 1) {
        result.errorText = refusal.empty() ? kLoadErrorText : std::move(refusal);
        return result;
    }
    result.pixels = std::move(*pixels);
    result.bitsPerPixel = bitsPerPixel;
    result.ok = true;
    return result;
}


OpenedPixels decodePictureHere(const PictureRequest& request, const PixelsMaker& given)
{
    const PixelsMaker make = given ? given : PixelsMaker(heapPixels);
    // The extensions of the platform's loader go to it before the routing
    // table is asked, unless the caller names the reader.
    const bool platform = request.reader ? request.reader->reader == mBitmap::Reader::PlatformLoader
                                         : opensThroughPlatformLoader(request.ext);
    if (platform) return decodeThroughPlatformLoader(request.path, make);
    const mBitmap::ReadRoute route = request.reader ? *request.reader : mBitmap::readRoute(request.ext);
    return decodeLibraryPixels(request.path, request.ext, route, make);
}

} // namespace tq
