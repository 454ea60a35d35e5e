#include "picturefiles/formats/FormatDecodes.h"

#include "core/PictureMemory.h"
#include "picturefiles/checks/GifChecks.h"
#include "picturefiles/checks/JpegChecks.h"
#include "picturefiles/checks/PsdCheck.h"
#include "picturefiles/checks/TiffChecks.h"
#include "picturefiles/decodes/DevilGlue.h"
#include "picturefiles/decodes/FreeImageBridge.h"
#include "picturefiles/decodes/FreeImageFileLoad.h"
#include "picturefiles/decodes/GifPicture.h"
#include "picturefiles/decodes/LibraryFixes.h"
#include "picturefiles/decodes/OwnDecodes.h"
#include "picturefiles/decodes/PictureLoader.h"
#include "picturefiles/decodes/StraightDecodes.h"
#include "picturefiles/PictureBudget.h"
#include "picturefiles/formats/PictureRouting.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <utility>

namespace tq {

namespace {

// A block of make's for a w x h picture; an empty one when the memory
// cannot be had.
BitsBuffer madeBlock(const PixelsMaker& make, int w, int h)
{
    try {
        return make(w, h);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return {};
}

// A library's picture (the caller unloads it) written into room, or into a
// block made for it when room is not of its size (a reader that could not
// tell the size before decoding has made none yet). depth: the one to tell,
// 0 for the library picture's own.
OpenedPixels pixelsOfLibraryPicture(FIBITMAP* dib, BitsBuffer room, const PixelsMaker& make, int16_t depth,
                                    const PictureRefusal& refusal)
{
    std::optional<BitsBuffer> pixels;
    if (dib) {
        const int w = int(FreeImage_GetWidth(dib));
        const int h = int(FreeImage_GetHeight(dib));
        if (!(room.allocated() && room.width() == w && room.height() == h)) room = madeBlock(make, w, h);
        if (room.allocated() && mFormat::FreeImage_Bits_From_DIB(dib, room)) {
            if (depth == 0) depth = int16_t(FreeImage_GetBPP(dib));
            pixels = std::move(room);
        }
        FreeImage_Unload(dib);
    }
    return openedPixels(std::move(pixels), depth, refusal);
}

// The sides the row reads from the file's header, before its check: a
// picture larger than the program takes is refused with its size (in
// refusal), whatever the rest of the file holds.
bool claimedSidesAllowLoading(const PictureFormat* row, ByteView file, PictureRefusal& refusal)
{
    const std::optional<PictureSize> sides = row && row->sides ? row->sides(file) : std::nullopt;
    const std::optional<PictureRefusal> why = sides ? pictureSizeRefusal(sides->width, sides->height) : std::nullopt;
    if (why) refusal = *why;
    return !why;
}

// What a format's decode on FreeImage's route does its own way; an empty
// member: the library's way.
struct FreeImageSteps {
    // The bytes the library is handed, where the format makes them itself
    // (leaving out the file's metadata as its rows' cut would); none: the
    // rows' cut.
    HandedBytes (*handed)(ByteView file) = nullptr;
    // The sides the file's header claims where the library's header-only
    // load would not do (it reads every scan of a progressive JPEG first);
    // nothing when the header cannot be read.
    std::optional<PictureSize> (*frameSize)(ByteView file) = nullptr;
    // The bytes the library decodes the pixels from, where it may decode
    // some of the file's more than once (a TIFF's strips that share their
    // bytes, each read for its own rows); 0, or none: the bytes handed.
    uint64_t (*decodedBytes)(ByteView file) = nullptr;
    // Whether the library may read the file (without its metadata), asked
    // once its header allowed loading.
    std::function<bool(const HandedBytes& input)> readable;
    // A decode straight into the block, made before it starts.
    StraightDecode (*straight)(const HandedBytes& input, const PictureFile* file, BitsBuffer& into,
                               int16_t& depth) = nullptr;
    // The straight decode gives a reduced picture into a block of the
    // reduced size (reductionFor the call's box), cheaply.
    bool reduces = false;
    // A decode here instead of the library's, for the files it takes (true);
    // depth receives the bits per pixel the file keeps.
    bool (*own)(ByteView file, FIBITMAP*& dib, int& depth) = nullptr;
    // Puts the library's picture right after its decode (false: refused);
    // depth receives the one to tell.
    std::function<bool(FIBITMAP*& dib, int16_t& depth)> settle;
};

// The size a file's header claims, where it can be read without decoding:
// the format's own reading of it, or the library's header-only load;
// nothing when the reader cannot read a header alone. False when the
// header cannot be read at all.
bool claimedSize(const FreeImageSteps& steps, FREE_IMAGE_FORMAT fif, ByteView file, const HandedBytes& input,
                 int flags, long& w, long& h, unsigned& bpp)
{
    if (steps.frameSize) {
        const std::optional<PictureSize> frame = steps.frameSize(file);
        if (!frame) return false;
        w = long(frame->width);
        h = long(frame->height);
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
bool headerAllowsLoading(const FreeImageSteps& steps, FREE_IMAGE_FORMAT fif, ByteView file,
                         const HandedBytes& input, int flags, long& w, long& h, PictureRefusal& refusal)
{
    unsigned bpp = 0;
    if (!claimedSize(steps, fif, file, input, flags, w, h, bpp)) return false;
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
    // than that holds no such picture. A byte is counted each time it is
    // decoded: 256 strips that name one strip of a flat picture hold 256
    // times its pixels.
    const uint64_t pixelsPerByte = bpp == 1 ? std::max<uint64_t>(kMostPixelsPerByte, 8u * uint64_t(w))
                                            : kMostPixelsPerByte;
    const uint64_t bytes = std::max<uint64_t>(input.size(), steps.decodedBytes ? steps.decodedBytes(file) : 0);
    return (uint64_t(w) * uint64_t(h) + pixelsPerByte - 1) / pixelsPerByte <= bytes + 1;
}

// FreeImage's decode as the call's route format, each step the format's way
// where steps names one. The library's readers loop, overrun or take a
// cut-short file for a picture on damaged files, so the file passes the
// sides and the check of the format's rows first.
OpenedPixels decodeThroughFreeImage(const FormatDecodeCall& call, const FreeImageSteps& steps)
{
    mFormat::InitFreeImage();
    const FREE_IMAGE_FORMAT fif = FREE_IMAGE_FORMAT(call.route.format);
    const int flags = call.route.flags;
    PictureRefusal refusal;
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) return refusedPicture();
    const PictureFile& file = call.file;
    const ByteView bytes = file.bytes();
    const PictureFormat* row = freeImageFormatRow(call.formats, fif);
    if (!claimedSidesAllowLoading(row, bytes, refusal) || (row && row->check && !row->check(bytes)))
        return refusedPicture(refusal);
    // The library reads the file's bytes without their metadata.
    const HandedBytes input = steps.handed                     ? steps.handed(bytes)
                              : row && row->withoutMetadata ? row->withoutMetadata(bytes)
                                                            : HandedBytes::whole(bytes);
    if (input.empty()) return refusedPicture();
    long w = 0, h = 0;
    if (!headerAllowsLoading(steps, fif, bytes, input, flags, w, h, refusal)) return refusedPicture(refusal);
    if (steps.readable && !steps.readable(input)) return refusedPicture();
    // The checks and the cut walked the file; the decode reads it again in
    // order, and lets it go behind where it reads it itself
    // (StraightDecodes.h).
    file.forgetAll();
    // The document's buffer is taken before the library's picture, so that
    // the library's block lies above it, at the heap's top: freed when the
    // rows are converted, it goes back to the top, and the next picture-sized
    // buffer (a filter's result) reuses its pages, already mapped, instead of
    // fresh ones.
    // A reduced picture, where the call asks for one and the straight decode
    // gives it; where that decode declines the file, the library's picture
    // comes whole, into a block of its own.
    const int by = steps.reduces && steps.straight ? reductionFor(w, h, call.fit) : 1;
    BitsBuffer room;
    if (w > 0 && h > 0) room = madeBlock(call.make, int(reducedSide(w, by)), int(reducedSide(h, by)));
    if (room.allocated() && steps.straight) {
        int16_t depth = 0;
        const StraightDecode straight = steps.straight(input, &file, room, depth);
        if (straight == StraightDecode::Decoded)
            return depth > 0 ? openedPixels(std::move(room), depth, refusal) : refusedPicture(refusal);
        if (straight == StraightDecode::Failed) return refusedPicture(refusal);
    }
    const mFormat::ReaderMessages said;
    FIBITMAP* dib = nullptr;
    int16_t depth = 0;
    int ownDepth = 0;
    if (steps.own && steps.own(bytes, dib, ownDepth)) depth = int16_t(ownDepth);
    else dib = freeImageLoad(fif, input, flags);
    if (dib && (!readWhole(fif, said) || (steps.settle && !steps.settle(dib, depth)) ||
                !takeAsTheFileMeans(fif, bytes, dib))) {
        FreeImage_Unload(dib);
        dib = nullptr;
    }
    return pixelsOfLibraryPicture(dib, std::move(room), call.make, depth, refusal);
}

// DevIL's decode, or the format's own (own, when given, for the files it
// takes), after the sides and the check of the extension's row: DevIL's
// readers trust the sizes and counts in a file (DevilCheck.h).
OpenedPixels decodeThroughDevil(const FormatDecodeCall& call, bool (*own)(ByteView file, FIBITMAP*& dib))
{
    // The picture comes back through FreeImage's images.
    mFormat::InitFreeImage();
    const PictureFormat* row = pictureFormat(call.formats, call.ext);
    const ByteView bytes = call.file.bytes();
    PictureRefusal refusal;
    if (!claimedSidesAllowLoading(row, bytes, refusal)) return refusedPicture(refusal);
    if (row && row->read.reader == mBitmap::Reader::DevIL && row->check && !row->check(bytes))
        return refusedPicture();
    FIBITMAP* dib = nullptr;
    if (!own || !own(bytes, dib)) dib = loadThroughDevIL(bytes, call.file.path(), refusal);
    return pixelsOfLibraryPicture(dib, {}, call.make, 0, refusal);
}

// The call routed as FreeImage's read of format fif.
FormatDecodeCall asFreeImage(const FormatDecodeCall& call, int fif)
{
    FormatDecodeCall as = call;
    as.route = {mBitmap::Reader::FreeImage, fif, call.route.flags};
    return as;
}

OpenedPixels refuseDecode(const FormatDecodeCall&) { return refusedPicture(); }

} // namespace

FormatDecode readerDecode(mBitmap::Reader reader)
{
    switch (reader) {
    case mBitmap::Reader::PlatformLoader:
        return decodeByPlatformLoader;
    case mBitmap::Reader::Gif:
        return decodeByGiflib;
    case mBitmap::Reader::DevIL:
        return decodeByDevil;
    case mBitmap::Reader::FreeImage:
        return decodeByFreeImage;
    case mBitmap::Reader::FreeImageByFileType:
        return decodeByContent;
    case mBitmap::Reader::None:
    case mBitmap::Reader::Own:
        break;
    }
    return refuseDecode;
}

OpenedPixels decodeByPlatformLoader(const FormatDecodeCall& call)
{
    return decodeThroughPlatformLoader(call.file.bytes(), call.make);
}

OpenedPixels decodeByGiflib(const FormatDecodeCall& call)
{
    return openedPixels(loadGifPixels(call.file.bytes(), call.make), 8, {});
}

OpenedPixels decodeByDevil(const FormatDecodeCall& call) { return decodeThroughDevil(call, nullptr); }

OpenedPixels decodeByFreeImage(const FormatDecodeCall& call) { return decodeThroughFreeImage(call, {}); }

OpenedPixels decodeByContent(const FormatDecodeCall& call)
{
    mFormat::InitFreeImage();
    const int fif = freeImageFileType(call.file.bytes());
    if (mBitmap::readsByName(fif)) {
        // Read as that format, with its checks and leaving out of metadata,
        // by its rows' decode (a row read by content has none of its own).
        const PictureFormat* row = freeImageFormatRow(call.formats, fif);
        const FormatDecode decode = row && row->decode ? row->decode : decodeByFreeImage;
        return decode(asFreeImage(call, fif));
    }
    // A format FreeImage does not read here: read as a file named for it is.
    PictureRequest named;
    named.path = call.file.path();
    named.ext = mBitmap::openingNameOf(fif);
    if (named.ext.empty() || mBitmap::readRoute(named.ext).reader == mBitmap::Reader::FreeImageByFileType)
        return refusedPicture();
    return decodeByFormats(call.formats, named, call.file, call.make);
}

OpenedPixels decodeJpeg(const FormatDecodeCall& call)
{
    FreeImageSteps steps;
    steps.frameSize = jpegFrameSize;
    steps.straight = decodeJpegStraight;
    steps.reduces = true;
    return decodeThroughFreeImage(call, steps);
}

OpenedPixels decodePng(const FormatDecodeCall& call)
{
    FreeImageSteps steps;
    steps.straight = decodePngStraight;
    return decodeThroughFreeImage(call, steps);
}

OpenedPixels decodeTarga(const FormatDecodeCall& call)
{
    // 16-bit grey comes back in 8 bits: the file's own depth is told.
    FreeImageSteps steps;
    steps.own = decodeTargaHere;
    return decodeThroughFreeImage(call, steps);
}

OpenedPixels decodePsd(const FormatDecodeCall& call)
{
    // The library refuses a 32-bit picture's run-length rows: it is handed
    // them decoded.
    FreeImageSteps steps;
    steps.handed = psdWithRawRows;
    return decodeThroughFreeImage(call, steps);
}

namespace {

// A TIFF read by FreeImage, the straight decode first when given.
OpenedPixels decodeTiffWith(const FormatDecodeCall& call, decltype(FreeImageSteps::straight) straight)
{
    // Samples the reader would read as something else are refused before it
    // reads them (some of them crash it); the picture's depth is the one the
    // library decoded it in, its samples then made what they are.
    std::optional<TiffSamples> tiff;
    FreeImageSteps steps;
    steps.straight = straight;
    steps.decodedBytes = tiffPartBytes;
    steps.readable = [&tiff](const HandedBytes& input) {
        tiff = tiffSamplesOf(input);
        return tiff && tiffSamplesReadable(*tiff);
    };
    steps.settle = [&tiff](FIBITMAP*& dib, int16_t& depth) {
        depth = int16_t(FreeImage_GetBPP(dib));
        return takeTiffSamplesAsStored(dib, *tiff);
    };
    return decodeThroughFreeImage(call, steps);
}

} // namespace

OpenedPixels decodeTiff(const FormatDecodeCall& call) { return decodeTiffWith(call, decodeTiffStraight); }

OpenedPixels decodeTiffByLibrary(const FormatDecodeCall& call) { return decodeTiffWith(call, nullptr); }

OpenedPixels decodeDds(const FormatDecodeCall& call) { return decodeThroughDevil(call, decodeLuminanceSurface); }

OpenedPixels decodeGif(const FormatDecodeCall& call)
{
    // The loader's judgement of a GIF, as its decode makes it: the size its
    // screen claims, then the check. The loader goes by content, so a file
    // of another kind so named goes to it whole.
    const ByteView bytes = call.file.bytes();
    if (bytes.size() >= 10 && std::memcmp(bytes.data(), "GIF8", 4) == 0) {
        if (const std::optional<PictureSize> claimed = platformPictureSize(bytes))
            if (const std::optional<PictureRefusal> why = pictureSizeRefusal(claimed->width, claimed->height))
                return refusedPicture(*why);
        // The common kind is checked and decoded in one pass; any other is
        // checked, then read by the loader.
        GifRead read = gifAsTheLoaderReadsIt(call.file, call.make);
        if (read.verdict == GifRead::Verdict::Decoded)
            return openedPixels(std::move(read.pixels), int16_t(storedBitsPerPixel(bytes)), {});
        if (read.verdict == GifRead::Verdict::Unsound ||
            (read.verdict == GifRead::Verdict::Other && !gifStructureSound(bytes)))
            return refusedPicture();
        // The walk let go of what it read; the loader reads it again.
        call.file.forgetAll();
    }
    return decodeThroughPlatformLoader(bytes, call.make);
}

} // namespace tq
