#include "picturefiles/decoder/PictureDecode.h"

#include "core/PictureMemory.h"
#include "picturefiles/checks/DevilCheck.h"
#include "picturefiles/decodes/DevilGlue.h"
#include "picturefiles/decodes/FreeImageBridge.h"
#include "picturefiles/decodes/FreeImageFileLoad.h"
#include "picturefiles/decodes/GifPicture.h"
#include "picturefiles/decodes/LibraryFixes.h"
#include "picturefiles/checks/MetadataStrip.h"
#include "picturefiles/decodes/OwnDecodes.h"
#include "picturefiles/PictureBudget.h"
#include "picturefiles/formats/PictureFormats.h"
#include "picturefiles/decodes/PictureLoader.h"
#include "picturefiles/decodes/StraightDecodes.h"
#include "picturefiles/formats/PictureRouting.h"
#include "picturefiles/checks/JpegChecks.h"
#include "platform/PictureFiles.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tq {

namespace {

// The most pixels a byte of compressed data is taken to hold.
constexpr uint64_t kMostPixelsPerByte = 65536;

// The size a file's header claims, where it can be read without decoding:
// a JPEG's frame header read here (the library's header-only load reads
// every scan of a progressive file first), any other from the library's
// header-only load; nothing when the reader cannot read a header alone.
// False when the header cannot be read at all.
bool claimedSize(FREE_IMAGE_FORMAT fif, ByteView file, const HandedBytes& input, int flags, long& w, long& h,
                 unsigned& bpp)
{
    if (fif == FIF_JPEG) {
        const std::optional<PictureSize> frame = jpegFrameSize(file);
        if (!frame) return false;
        w = frame->width;
        h = frame->height;
        bpp = 24;
        return true;
    }
    if (!FreeImage_FIFSupportsNoPixels(fif)) return true;
    FIBITMAP* header = freeImageLoad(fif, input, flags | FIF_LOAD_NOPIXELS);
    if (!header) return false;
    w = long(FreeImage_GetWidth(header));
    h = long(FreeImage_GetHeight(header));
    bpp = FreeImage_GetBPP(header);
    FreeImage_Unload(header);
    return true;
}

// Reads the file's header first where it can, so that a picture too large
// for the program is refused before its pixels are decoded (refusal then
// says why). The header's width and height go to w and h (left 0 when the
// reader cannot read a header alone).
bool headerAllowsLoading(FREE_IMAGE_FORMAT fif, ByteView file, const HandedBytes& input, int flags, long& w,
                         long& h, PictureRefusal& refusal)
{
    unsigned bpp = 0;
    if (!claimedSize(fif, file, input, flags, w, h, bpp)) return false;
    if (w == 0 && h == 0) return true;
    if (w < 1 || h < 1) return false;
    if (const std::optional<PictureRefusal> why = pictureSizeRefusal(w, h)) {
        refusal = *why;
        return false;
    }
    // A few hundred bytes can claim a picture of a billion pixels; the
    // decoder then fills it with black for a minute. No compression these
    // readers know packs more than a few thousand pixels into a byte (a
    // two-colour picture one row into a few bits), so a file far shorter
    // than that holds no such picture.
    const uint64_t pixelsPerByte = bpp == 1 ? std::max<uint64_t>(kMostPixelsPerByte, 8u * uint64_t(w))
                                            : kMostPixelsPerByte;
    return uint64_t(w) * uint64_t(h) <= (input.size() + 1) * pixelsPerByte;
}

// False when the file's header shows a picture DevIL must not be handed
// (the check of the extension's row, DevilCheck.h): a bad signature, sides
// outside 1..kMaxPictureSide, or a layout its reader decodes wrongly.
bool devilHeaderSound(const PictureFormat* row, ByteView file)
{
    if (!row || row->read.reader != mBitmap::Reader::DevIL || !row->check) return true;
    return row->check(file);
}

// The sides the format table's row reads from the file's header, before
// its check: a picture larger than the program takes is refused with its
// size (in refusal), whatever the rest of the file holds.
bool claimedSidesAllowLoading(const PictureFormat* format, ByteView file, PictureRefusal& refusal)
{
    const std::optional<PictureSize> sides = format && format->sides ? format->sides(file) : std::nullopt;
    const std::optional<PictureRefusal> why = sides ? pictureSizeRefusal(sides->width, sides->height) : std::nullopt;
    if (why) refusal = *why;
    return !why;
}

// The sides and the check the format table names for the format: the
// library's readers loop, overrun or take a cut-short file for a picture
// on damaged files.
bool freeImageStructureSound(FREE_IMAGE_FORMAT fif, ByteView file, PictureRefusal& refusal)
{
    const PictureFormat* format = freeImageFormatRow(fif);
    return claimedSidesAllowLoading(format, file, refusal) && (!format || !format->check || format->check(file));
}

// The library's decode; room, when given, receives a buffer of the size the
// header tells (made by make, bytes not written) before the decode starts.
// A PNG or JPEG the program decodes straight into room leaves the result
// null and straightDepth its depth (StraightDecodes.h). decodedDepth
// receives the depth to tell where the picture handed back is of another:
// the one the library decoded a TIFF in (its samples then made what they
// are), the file's own for a Targa decoded here (16-bit grey comes back in
// 8 bits).
FIBITMAP* loadThroughFreeImage(FREE_IMAGE_FORMAT fif, const PictureFile& file, int flags, BitsBuffer* room,
                               const PixelsMaker& make, PictureRefusal& refusal, int16_t& straightDepth,
                               int16_t& decodedDepth)
{
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) return nullptr;
    const ByteView bytes = file.bytes();
    if (!freeImageStructureSound(fif, bytes, refusal)) return nullptr;
    // The library reads the file's bytes without their metadata.
    const PictureFormat* row = freeImageFormatRow(fif);
    const HandedBytes input = row && row->withoutMetadata ? row->withoutMetadata(bytes) : HandedBytes::whole(bytes);
    if (input.empty()) return nullptr;
    long w = 0, h = 0;
    if (!headerAllowsLoading(fif, bytes, input, flags, w, h, refusal)) return nullptr;
    // A TIFF's samples the reader would read as something else are refused
    // before it reads them (some of them crash it).
    std::optional<TiffSamples> tiff;
    if (fif == FIF_TIFF) {
        tiff = tiffSamplesOf(input);
        if (!tiff || !tiffSamplesReadable(*tiff)) return nullptr;
    }
    // The checks and the cut walked the file; the decode reads it again in
    // order, and lets it go behind where it reads it itself
    // (StraightDecodes.h).
    file.forgetAll();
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
    if (room && room->allocated() && (fif == FIF_JPEG || fif == FIF_PNG)) {
        const StraightDecode straight = fif == FIF_JPEG ? decodeJpegStraight(input, &file, *room, straightDepth)
                                                        : decodePngStraight(input, &file, *room, straightDepth);
        if (straight == StraightDecode::Decoded) return nullptr;
        straightDepth = 0;
        if (straight == StraightDecode::Failed) {
            room->clear();
            return nullptr;
        }
    }
    const mFormat::ReaderMessages said;
    FIBITMAP* dib = nullptr;
    int ownDepth = 0;
    if (fif != FIF_TARGA || !decodeTargaHere(bytes, dib, ownDepth)) dib = freeImageLoad(fif, input, flags);
    else decodedDepth = int16_t(ownDepth);
    if (dib && !readWhole(fif, said)) {
        FreeImage_Unload(dib);
        return nullptr;
    }
    if (dib && tiff) {
        const int16_t depth = int16_t(FreeImage_GetBPP(dib));
        if (!takeTiffSamplesAsStored(dib, *tiff)) {
            FreeImage_Unload(dib);
            return nullptr;
        }
        decodedDepth = depth;
    }
    if (dib && !takeAsTheFileMeans(fif, bytes, dib)) {
        FreeImage_Unload(dib);
        return nullptr;
    }
    return dib;
}

// The library's decode of the file by its route (the caller unloads it), or
// a reader's own picture in `record`; null for no decode. bitsPerPixel
// receives the depth of the reader's own picture, or of the library's
// decode where it is not the picture's (0: the picture's own). refusal
// receives why the file was refused before decoding, when the user should
// hear it. room, when given, may receive a buffer of the picture's size
// before the decode (see loadThroughFreeImage).
FIBITMAP* decodeThroughLibraries(const PictureFile& file, const std::string& ext, const mBitmap::ReadRoute& route,
                                 int16_t& bitsPerPixel, std::optional<DibRecord>& record, PictureRefusal& refusal,
                                 BitsBuffer* room, const PixelsMaker& make, int16_t& straightDepth)
{
    mFormat::InitFreeImage();
    const std::string lowerExt = mBitmap::lowerExtension(ext);
    switch (route.reader) {
    case mBitmap::Reader::None:
        return nullptr;
    case mBitmap::Reader::PlatformLoader:
        break;
    case mBitmap::Reader::Gif:
        record = loadGifPicture(file.bytes());
        if (record) bitsPerPixel = 8;
        return nullptr;
    case mBitmap::Reader::DevIL:
        // DevIL's XPM reader crashes on every file; the platform's reader
        // takes that one format instead.
        if (lowerExt == "xpm") break;
        if (const PictureFormat* row = pictureFormat(lowerExt);
            !claimedSidesAllowLoading(row, file.bytes(), refusal) || !devilHeaderSound(row, file.bytes()))
            return nullptr;
        if (FIBITMAP* dib = nullptr; lowerExt == "dds" && decodeLuminanceSurface(file.bytes(), dib)) return dib;
        return loadThroughDevIL(file.bytes(), file.path(), refusal);
    case mBitmap::Reader::FreeImage:
        return loadThroughFreeImage(FREE_IMAGE_FORMAT(route.format), file, route.flags, room, make, refusal,
                                    straightDepth, bitsPerPixel);
    case mBitmap::Reader::FreeImageByFileType: {
        // Read by its content, a file of a format the table reads by
        // FreeImage is read as that format, with its checks and leaving out
        // of metadata (decodePictureFile hands any other format on to the
        // reader of its own name).
        const FREE_IMAGE_FORMAT fif = FREE_IMAGE_FORMAT(freeImageFileType(file.bytes()));
        if (!mBitmap::readsByName(fif)) return nullptr;
        return loadThroughFreeImage(fif, file, route.flags, room, make, refusal, straightDepth, bitsPerPixel);
    }
    }
    // The platform's loader.
    int depth = 0;
    record = loadThroughPlatformLoader(file.bytes(), &depth, &refusal);
    if (record) bitsPerPixel = int16_t(depth);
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
OpenedPixels decodeLibraryPixels(const PictureFile& file, const std::string& ext, const mBitmap::ReadRoute& route,
                                 const PixelsMaker& make)
{
    int16_t bpp = 0;
    std::optional<DibRecord> record;
    PictureRefusal refusal;
    std::optional<BitsBuffer> pixels;
    BitsBuffer bits;
    int16_t straightDepth = 0;
    FIBITMAP* dib = decodeThroughLibraries(file, ext, route, bpp, record, refusal, &bits, make, straightDepth);
    if (straightDepth > 0) {
        pixels = std::move(bits);
        bpp = straightDepth;
    } else if (dib) {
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
            if (bpp == 0) bpp = int16_t(FreeImage_GetBPP(dib));
            pixels = std::move(bits);
        }
        FreeImage_Unload(dib);
    } else if (record) {
        pixels = bitsFromRecord(*record, make);
    }
    return openedPixels(std::move(pixels), bpp, refusal);
}

} // namespace

void preparePictureLibraries()
{
    mFormat::InitFreeImage();
    initDevIL();
    preparePlatformLoader();
}

OpenedPixels decodePictureFile(const PictureRequest& request, const PictureFile& file, const PixelsMaker& given)
{
    const PixelsMaker make = given ? given : PixelsMaker(heapPixels);
    // The extensions of the platform's loader go to it before the routing
    // table is asked, unless the caller names the reader.
    const bool platform = request.reader ? request.reader->reader == mBitmap::Reader::PlatformLoader
                                         : opensThroughPlatformLoader(request.ext);
    if (platform) return decodeThroughPlatformLoader(file.bytes(), make);
    const mBitmap::ReadRoute route = request.reader ? *request.reader : mBitmap::readRoute(request.ext);
    // Read by its content, a file of a format FreeImage does not read here
    // is read as a file named for that format is (a GIF, a Windows bitmap,
    // an X pixmap).
    if (route.reader == mBitmap::Reader::FreeImageByFileType) {
        mFormat::InitFreeImage();
        const int fif = freeImageFileType(file.bytes());
        if (!mBitmap::readsByName(fif)) {
            PictureRequest named = request;
            named.ext = mBitmap::openingNameOf(fif);
            named.reader.reset();
            if (named.ext.empty() || mBitmap::readRoute(named.ext).reader == mBitmap::Reader::FreeImageByFileType)
                return refusedPicture();
            return decodePictureFile(named, file, make);
        }
    }
    return decodeLibraryPixels(file, request.ext, route, make);
}

OpenedPixels decodePictureHere(const PictureRequest& request, const PixelsMaker& make)
{
    const std::optional<PictureFile> file = PictureFile::open(request.path);
    if (!file) return refusedPicture();
    return decodePictureFile(request, *file, make);
}

} // namespace tq
