#include "FuzzTargets.h"
#include "DesktopTargets.h"
#include "FuzzMending.h"
#include "FuzzParts.h"
#include "FuzzRules.h"

#include "picturefiles/decodes/BmpPixels.h"
#include "picturefiles/decodes/DdsPixels.h"
#include "picturefiles/decodes/FreeImageBridge.h"
#include "picturefiles/decodes/FreeImageFileLoad.h"
#include "picturefiles/decodes/StraightDecodes.h"
#include "picturefiles/checks/DevilCheck.h"
#include "picturefiles/HandedBytes.h"
#include "picturefiles/checks/MetadataStrip.h"
#include "picturefiles/checks/PsdCheck.h"
#include "picturefiles/checks/BitmapChecks.h"
#include "picturefiles/checks/GifChecks.h"
#include "picturefiles/checks/JpegChecks.h"
#include "picturefiles/checks/PngChecks.h"
#include "picturefiles/checks/RareChecks.h"
#include "picturefiles/checks/TiffChecks.h"
#include "picturefiles/decodes/TargaPixels.h"
#include "picturefiles/decodes/PictureLoader.h"
#include "picturefiles/decodes/PngRows.h"
#include "picturefiles/decodes/ZlibInflate.h"
#include "picturefiles/decoder/PictureDecode.h"
#include "picturefiles/decoder/ReplyJudge.h"
#include "picturefiles/decoder/SharedPixels.h"
#include "picturefiles/formats/FormatDecodes.h"
#include "picturefiles/formats/PictureFormats.h"

#include "core/ByteOrder.h"
#include "document/SnapshotSum.h"
#include "document/UndoStore.h"
#include "document/cBitRegion.h"
#include "filters/Palette.h"
#include "filters/PaletteFile.h"
#include "filters/UserFilterFile.h"
#include "program/SettingsFile.h"

#include <FreeImage.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <libdeflate.h>
#include <unistd.h>

namespace tq::fuzzing {

namespace {

using Check = bool (*)(ByteView);
using Cut = HandedBytes (*)(ByteView);

// ---- Checks made before a library reads a file ---------------------------------

// A check alone: its only rule is the sanitizers' (nothing read outside the
// file, no overflow on the way).
template <Check check>
FuzzOutcome checkOnly(ByteView b)
{
    return {check(b), {}};
}

// The depth a bitmap, a GIF or an icon stores its picture in, read from
// their headers (a GIF's walked to its picture's descriptor, an icon's own
// bitmap or PNG header at the offset its directory gives).
FuzzOutcome storedDepth(ByteView b)
{
    return {storedBitsPerPixel(b) > 0, {}};
}

// The sides a JPEG's frame header claims, read before the library sees it.
FuzzOutcome jpegFrame(ByteView b)
{
    return {jpegFrameSize(b).has_value(), {}};
}

// ---- The cut of metadata -------------------------------------------------------

// What a cut hands the library holds together: its pieces and its one copy
// agree, a second cut finds nothing more to leave out (else the first left
// metadata for the library to parse), and a file the format's check found
// sound is sound once cut (the check saw the file; the library reads the
// cut).
FuzzOutcome cutOf(ByteView b, Cut cut, Check check)
{
    const HandedBytes handed = cut(b);
    if (handed.empty()) return {};
    const std::vector<uint8_t> joined = handed.joined();
    if (joined.size() != handed.size()) return broken("the cut's pieces do not add up to its size");
    for (const uint64_t at : {uint64_t(0), joined.size() / 3, joined.size() - 1}) {
        uint8_t part[64];
        const size_t n = handed.read(at, part, sizeof part);
        const size_t expected = std::min<size_t>(sizeof part, joined.size() - size_t(at));
        if (n != expected || !std::equal(part, part + n, joined.begin() + std::ptrdiff_t(at)))
            return broken("reading the cut at " + std::to_string(at) + " differs from its copy");
    }
    const HandedBytes again = cut(joined);
    if (again.joined() != joined) return broken("a second cut leaves out more than the first");
    if (check && check(b) && !check(joined)) return broken("the check finds the file sound but not its cut");
    return {true, {}};
}

template <Cut cut, Check check>
FuzzOutcome cutOnly(ByteView b)
{
    return cutOf(b, cut, check);
}

// A Photoshop file as the library is handed it, a 32-bit picture's
// run-length rows decoded here (PsdCheck.h): a file the check finds sound
// is handed over, and its rows are decoded only when it is sound; what
// they are decoded into is a file the check finds sound, which is handed
// over again as it is, and no more than 64 times the file's length past
// its head. Memory the allocator will not give is refused as a decoder's
// is.
FuzzOutcome psdRows(ByteView b)
{
    HandedBytes handed;
    try {
        handed = psdWithRawRows(b);
    } catch (const std::bad_alloc&) {
        return {};
    }
    const bool sound = psdStructureSound(b);
    if (handed.empty()) {
        if (sound) return broken("the check finds the file sound but nothing is handed over");
        return {};
    }
    const std::vector<uint8_t> joined = handed.joined();
    if (joined == psdWithoutMetadata(b).joined()) return {true, {}};
    if (!sound) return broken("rows decoded of a file the check refuses");
    if (!psdStructureSound(joined)) return broken("the rows decoded are not a file the check finds sound");
    if (psdWithRawRows(joined).joined() != joined) return broken("rows decoded once are decoded again");
    if (joined.size() > 65 * b.size()) return broken("the rows decoded are over 64 times the file's length");
    return {true, {}};
}

// ---- The program's own decodes -------------------------------------------------

// A decode fills its room the same whatever the room held before: decoded
// into room of zeros and into room of 0xFF, the pictures are the same, so
// it wrote every byte (a byte it skipped would show memory the picture
// never held).
template <class Decode>
FuzzOutcome decodedTwice(size_t bytes, Decode decode)
{
    std::vector<uint8_t> zeros(bytes, 0x00), ones(bytes, 0xFF);
    const bool first = decode(zeros.data()), second = decode(ones.data());
    if (first != second) return broken("the same file decoded once and refused once");
    if (!first) return {};
    if (zeros != ones) return broken("a decode left bytes of its picture unwritten");
    return {true, {}};
}

// The bitmaps decoded here: every row of the picture, four bytes a pixel,
// the fourth always 0.
FuzzOutcome bmpPixels(ByteView b)
{
    const BmpPlan plan = planBmp(b.data(), std::min(b.size(), kBmpPlanBytes));
    BmpRowDecoder rows;
    if (!rows.start(plan, b.data(), b.size())) return {};
    const size_t rowBytes = 4 * size_t(plan.width);
    FuzzOutcome outcome = decodedTwice(rowBytes * size_t(plan.height), [&](uint8_t* room) {
        for (int y = 0; y < plan.height; ++y) rows.row(y, room + rowBytes * size_t(y));
        return true;
    });
    if (!outcome.taken) return outcome;
    std::vector<uint8_t> row(rowBytes);
    for (int y = 0; y < plan.height; ++y) {
        rows.row(y, row.data());
        for (size_t i = 3; i < rowBytes; i += 4)
            if (row[i] != 0) return broken("a decoded pixel's fourth byte is not 0");
    }
    return outcome;
}

// The colour-mapped Targas decoded here, into rows laid bottom-up as the
// picture library's image keeps them.
FuzzOutcome targaPixels(ByteView b)
{
    const TargaPlan plan = planTarga(b.data(), std::min(b.size(), kTargaHeaderBytes));
    if (plan.reader != TargaPlan::Reader::Own) return {};
    // A packet of two bytes stands for at most 128 pixels, so a larger
    // picture is not in the file (the check before the decode refuses it);
    // room for it, up to a thousand million pixels from a header of 18
    // bytes, would only slow the run.
    const uint64_t pixels = uint64_t(plan.width) * uint64_t(plan.height);
    if (pixels > 64 * uint64_t(b.size())) return {};
    std::array<uint32_t, 256> palette{};
    return decodedTwice(size_t(pixels), [&](uint8_t* room) {
        uint8_t* top = room + size_t(plan.height - 1) * size_t(plan.width);
        return decodeTarga(plan, b.data(), b.size(), palette, top, -std::ptrdiff_t(plan.width));
    });
}

// The 8-bit luminance DirectDraw surfaces read here.
FuzzOutcome ddsPixels(ByteView b)
{
    const DdsLuminancePlan plan = planDdsLuminance(b.data(), std::min(b.size(), kDdsHeaderBytes));
    if (plan.reader != DdsLuminancePlan::Reader::Own) return {};
    // A grey byte a pixel: a larger picture is not in the file.
    const uint64_t pixels = uint64_t(plan.width) * uint64_t(plan.height);
    if (pixels > uint64_t(b.size())) return {};
    return decodedTwice(size_t(pixels), [&](uint8_t* room) {
        uint8_t* top = room + size_t(plan.height - 1) * size_t(plan.width);
        return decodeDdsLuminance(plan, b.data(), b.size(), top, -std::ptrdiff_t(plan.width));
    });
}

// ---- The straight PNG and JPEG decodes ----------------------------------------

// The picture a PNG's header or a JPEG's frame claims, as the decode's
// caller reads it before it makes the buffer the decode fills; nothing for
// a picture not in the file (a deflated PNG byte stands for at most 1032
// pixels' bytes, a JPEG's byte for a block of 64) or past what a run can
// decode quickly.
std::optional<PictureSize> claimedSize(ByteView b, bool jpeg)
{
    std::optional<PictureSize> size;
    if (jpeg) {
        size = jpegFrameSize(b);
    } else if (b.size() >= 24) {
        size = PictureSize{getBE32(&b[16]), getBE32(&b[20])};
    }
    if (!size || !sideOk(uint64_t(size->width)) || !sideOk(uint64_t(size->height))) return std::nullopt;
    const uint64_t pixels = uint64_t(size->width) * uint64_t(size->height);
    if (pixels > 1024 * uint64_t(b.size()) || pixels > (uint64_t(1) << 22)) return std::nullopt;
    return size;
}

using StraightWay = StraightDecode (*)(const HandedBytes&, BitsBuffer&, int16_t&);

// A straight decode fills every byte of its buffer, margin included,
// whatever the buffer held, and gives the same answer twice. It is handed
// what the program hands it: a file its format's check passed, without its
// metadata.
FuzzOutcome straightDecoded(ByteView b, bool jpeg, StraightWay decode)
{
    const PictureFormat* row = pictureFormat(jpeg ? "jpg" : "png");
    if (!row || (row->check && !row->check(b))) return {};
    const std::optional<PictureSize> size = claimedSize(b, jpeg);
    if (!size) return {};
    const HandedBytes input = row->withoutMetadata ? row->withoutMetadata(b) : HandedBytes::whole(b);
    if (input.empty()) return {};
    BitsBuffer zeros(int(size->width), int(size->height)), ones(int(size->width), int(size->height));
    zeros.fill(0x00);
    ones.fill(0xFF);
    int16_t depth = 0, again = 0;
    const StraightDecode first = decode(input, zeros, depth), second = decode(input, ones, again);
    if (first != second || depth != again) return broken("the same file decoded twice with two answers");
    if (first != StraightDecode::Decoded) return {};
    if (zeros != ones) return broken("a decode left bytes of its buffer unwritten");
    return {true, {}};
}

// The whole-stream PNG decode, for the streams it takes (the rest go to
// the rows, which have their own target).
FuzzOutcome pngWhole(ByteView b)
{
    return straightDecoded(b, false, [](const HandedBytes& input, BitsBuffer& into, int16_t& depth) {
        return decodePngWhole(input, nullptr, into, depth).value_or(StraightDecode::Declined);
    });
}

FuzzOutcome pngRows(ByteView b)
{
    return straightDecoded(b, false, [](const HandedBytes& input, BitsBuffer& into, int16_t& depth) {
        return decodePngByRows(input, nullptr, into, depth);
    });
}

// The 16-bit PNG decode, which stands in for FreeImage's load of such a
// file: the answer FreeImage's load gives, the same pixels and depth, or a
// refusal where it refuses.
FuzzOutcome png16(ByteView b)
{
    const auto decode = [](const HandedBytes& input, BitsBuffer& into, int16_t& depth) {
        return decodePng16Straight(input, nullptr, into, depth);
    };
    const FuzzOutcome filled = straightDecoded(b, false, decode);
    const std::optional<PictureSize> size = claimedSize(b, false);
    if (!filled.broken.empty() || !size) return filled;
    const HandedBytes input = pngWithoutMetadata(b);
    BitsBuffer straight(int(size->width), int(size->height));
    int16_t depth = 0;
    const StraightDecode answer = decode(input, straight, depth);
    if (answer == StraightDecode::Declined) return filled;
    mFormat::InitFreeImage();
    FIBITMAP* dib = freeImageLoad(FIF_PNG, input, 0);
    BitsBuffer library;
    const int libraryDepth = dib ? int(FreeImage_GetBPP(dib)) : 0;
    const bool loaded = dib && mFormat::FreeImage_Bits_From_DIB(dib, library);
    if (dib) FreeImage_Unload(dib);
    if (loaded != (answer == StraightDecode::Decoded))
        return broken(loaded ? "a 16-bit PNG FreeImage loads is refused" : "a 16-bit PNG FreeImage refuses is decoded");
    if (loaded && (libraryDepth != depth || !(library == straight)))
        return broken("a 16-bit PNG decoded otherwise than FreeImage loads it");
    return filled;
}

FuzzOutcome jpegStraight(ByteView b)
{
    return straightDecoded(b, true, [](const HandedBytes& input, BitsBuffer& into, int16_t& depth) {
        return decodeJpegStraight(input, nullptr, into, depth);
    });
}

// The PNG filters undone one byte at a time, as the format defines them.
bool unfilteredPlainly(const uint8_t* stored, const uint8_t* prior, uint8_t* out, size_t n, size_t bpp)
{
    const uint8_t* in = stored + 1;
    for (size_t i = 0; i < n; ++i) {
        const int a = i >= bpp ? out[i - bpp] : 0, up = prior[i], c = i >= bpp ? prior[i - bpp] : 0;
        int predicted = 0;
        switch (stored[0]) {
        case 0: break;
        case 1: predicted = a; break;
        case 2: predicted = up; break;
        case 3: predicted = (a + up) / 2; break;
        case 4: {
            const int p = a + up - c, pa = std::abs(p - a), pb = std::abs(p - up), pc = std::abs(p - c);
            predicted = pa <= pb && pa <= pc ? a : pb <= pc ? up : c;
            break;
        }
        default: return false;
        }
        out[i] = uint8_t(in[i] + predicted);
    }
    return true;
}

// The unfilter of the whole-stream decode against the format's definition:
// the first byte gives the width (1 to 64 pixels) and whether a pixel has
// 3 or 4 bytes, the rest are stored rows, their filter type first. Each
// row is handed in a block of exactly its size and the slack the unfilter
// may read past it (PngRows.h).
FuzzOutcome pngUnfilter(ByteView b)
{
    if (b.empty()) return {};
    const int w = 1 + (b[0] & 63), bpp = b[0] & 64 ? 4 : 3;
    const size_t n = size_t(w) * size_t(bpp), stride = 1 + n;
    const auto block = [](size_t bytes) {
        std::unique_ptr<uint8_t[]> p(new uint8_t[bytes + kRowSlack]);
        std::fill(p.get(), p.get() + bytes + kRowSlack, uint8_t(0));
        return p;
    };
    std::unique_ptr<uint8_t[]> prior = block(n), expectedPrior = block(n);
    bool taken = false;
    for (size_t at = 1; at + stride <= b.size(); at += stride) {
        const std::unique_ptr<uint8_t[]> stored = block(stride), out = block(n), expected = block(n);
        std::copy(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + stride), stored.get());
        const bool done = unfilterPngRow(stored.get(), prior.get(), out.get(), w, bpp);
        if (done != unfilteredPlainly(stored.get(), expectedPrior.get(), expected.get(), n, size_t(bpp)))
            return broken("a filter type taken by one unfilter and refused by the other");
        if (!done) return {taken, {}};
        if (!std::equal(out.get(), out.get() + n, expected.get())) return broken("a row unfiltered otherwise than PNG defines");
        std::copy(out.get(), out.get() + n, prior.get());
        std::copy(expected.get(), expected.get() + n, expectedPrior.get());
        taken = true;
    }
    return {taken, {}};
}

// ---- What else is read from a file before a library reads it ------------------

// The X pixmap's colour table, read for the check that the platform's
// reader knows every colour it names, and its header's sides.
FuzzOutcome xpmColours(ByteView b)
{
    const std::optional<std::vector<std::string>> names = xpmColourNames(b);
    (void)xpmSides(b);
    return {names.has_value(), {}};
}

// ---- The decodes behind the checks ---------------------------------------------

// A straight decode against the decode it stands in for (`reference`, as
// `theReference` in what a finding says): the same answer, the same
// pixels and depth, or the same refusal.
FuzzOutcome decodedAsItsReference(ByteView b, const char* ext, OpenedPixels (*straight)(const FormatDecodeCall&),
                                  OpenedPixels (*reference)(const FormatDecodeCall&), const std::string& kind,
                                  const std::string& theReference)
{
    const std::shared_ptr<const PictureBytes> held = PictureBytes::hold(b);
    const std::optional<PictureFile> file = held ? held->file(std::string("fuzz.") + ext) : std::nullopt;
    const PictureFormat* row = pictureFormat(ext);
    if (!file || !row) return {};
    const OpenedPixels got = straight({*file, ext, row->read, heapPixels, pictureFormats()});
    const OpenedPixels answer = reference({*file, ext, row->read, heapPixels, pictureFormats()});
    if (got.ok != answer.ok || got.refusal.kind != answer.refusal.kind)
        return broken(got.ok ? "a " + kind + " " + theReference + " refuses is decoded"
                             : "a " + kind + " " + theReference + " reads is refused");
    if (got.ok && (got.bitsPerPixel != answer.bitsPerPixel || !(got.pixels == answer.pixels)))
        return broken("a " + kind + " decoded otherwise than " + theReference + " reads it");
    return {got.ok, {}};
}

// The GIF decode, whose rows by giflib stand in for the platform loader's
// decode of the common kind.
FuzzOutcome gifStraight(ByteView b)
{
    return decodedAsItsReference(b, "gif", decodeGif, decodeByPlatformLoader, "GIF", "the loader");
}

// ---- The decodes as a decoder process runs them --------------------------------

// A GIF as a decoder reads it for the two reads the program makes of one:
// opened as a .gif (the loader's checks, then giflib's rows or the
// loader), and read back by giflib alone after the optimised save wrote
// it (GifPicture.cpp), each twice (decodedTwiceAsADecoder), from its file on disk.
// Its pictures' data is coded again first (mendedGif), so that a run
// reaches past the refusal of broken codes; a file whose codes are sound
// as they are (one its maker made with the table full and cleared late,
// or never) is left as it is.
FuzzOutcome gifFile(ByteView b)
{
    const std::vector<uint8_t> gif = gifStructureSound(b) ? std::vector<uint8_t>(b.begin(), b.end()) : mendedGif(b);
    const std::optional<PictureFile> file = asPictureFile(gif, "fuzz.gif");
    if (!file) return {};
    PictureRequest opening;
    opening.path = "fuzz.gif";
    opening.ext = "gif";
    OpenedPixels opened, readBack;
    const FuzzOutcome outcome = decodedTwiceAsADecoder(opening, *file, decodePictureFile, opened);
    if (!outcome.broken.empty()) return outcome;
    PictureRequest readingBack;
    readingBack.path = "fuzz.gif";
    readingBack.reader = mBitmap::ReadRoute{mBitmap::Reader::Gif};
    const FuzzOutcome back = decodedTwiceAsADecoder(readingBack, *file, decodePictureFile, readBack);
    if (!back.broken.empty()) return back;
    return {outcome.taken || back.taken, {}};
}

// A PNG as a decoder decodes it (decodePictureFile: the format table's
// decode, its cut of the metadata and the library's header, then the
// straight decode into the block, or FreeImage), from its file on disk, as
// gifFile's are, into a block filled with 0xFF. Where the straight decode
// takes the file's kind, its answer is the PNG library's rows' on the
// same bytes (decodePngByRows: no file, one thread), pixel for pixel and
// depth for depth, a refusal for a refusal. The sides the header claims
// are the decoder's to judge, by the budget: a few kilobytes of a
// compressible stream hold a picture large enough for every path a large
// picture takes (its rows undone on a thread of their own, the file's
// pages let go behind the read). Its CRCs and Adler-32 are mended first
// (mendedPng), as png-whole-rows mends them, so that a run reaches past
// the refusal of a wrong sum.
FuzzOutcome pngFile(ByteView given)
{
    preparedLibraries();
    // The stream is summed as far as the rows of the sides the header
    // claims go, up to those of a 2000 x 2000 picture of 16-bit samples.
    const uint64_t pixels = given.size() >= 24 ? uint64_t(getBE32(&given[16])) * getBE32(&given[20]) : 0;
    const std::vector<uint8_t> mended = mendedPng(given, size_t(std::min<uint64_t>(8 * pixels + 4096, 32u << 20)));
    const ByteView b(mended.data(), mended.size());
    const std::optional<PictureFile> file = asPictureFile(b, "fuzz.png");
    if (!file) return {};
    PictureRequest request;
    request.path = "fuzz.png";
    request.ext = "png";
    std::optional<PictureSize> made;
    const PixelsMaker blocks = decoderBlocks(0xFF);
    const OpenedPixels opened = decodePictureFile(request, *file, [&](int w, int h) {
        BitsBuffer block = blocks(w, h);
        if (!made) made = PictureSize{w, h};
        return block;
    });
    // The straight decode runs on the first block made, of the header's
    // sides; a 16-bit picture's is held to FreeImage's by png-16.
    const HandedBytes input = pngWithoutMetadata(b);
    if (!made || input.empty() || png16Bits(input)) return {opened.ok, {}};
    BitsBuffer rows;
    try {
        rows = BitsBuffer(int(made->width), int(made->height));
    } catch (const std::bad_alloc&) {
        return {opened.ok, {}};
    }
    int16_t depth = 0;
    const StraightDecode expected = decodePngByRows(input, nullptr, rows, depth);
    if (expected == StraightDecode::Failed && opened.ok) return broken("a PNG the library's rows refuse is decoded");
    if (expected == StraightDecode::Decoded) {
        if (!opened.ok) return broken("a PNG the library's rows decode is refused");
        if (opened.bitsPerPixel != depth || !(opened.pixels == rows))
            return broken("a PNG decoded from its file otherwise than the library's rows decode it");
    }
    return {opened.ok, {}};
}

// The formats the table hands to DevIL with no check of the program's
// (Paint Shop Pro, Interlace, Doom's flats...): the extension, a line feed,
// then the file, decoded as a decoder decodes it, twice (decodedTwiceAsADecoder).
// DevIL's faults here a decoder contains; a fault found is a check the
// format still lacks.
FuzzOutcome devilUnchecked(ByteView b)
{
    const std::optional<std::pair<std::string, ByteView>> named = namedFile(b);
    if (!named) return {};
    const PictureFormat* row = pictureFormat(named->first);
    if (!row || row->read.reader != mBitmap::Reader::DevIL || row->check || row->decode) return {};
    const std::optional<PictureFile> held = heldAsFile(named->second, "fuzz." + named->first);
    if (!held) return {};
    PictureRequest request;
    request.path = held->path();
    request.ext = named->first;
    OpenedPixels decoded;
    return decodedTwiceAsADecoder(request, *held, decodePictureFile, decoded);
}

// The formats whose checks only judge a file's length, and the one no file
// passes: the first byte chooses Koala (0), Photo CD (1) or multi-page PCX
// (2), and the rest is laid out as a file of the length its check asks
// for, repeated to fill it (a Koala picture's 10003 bytes, a Photo CD's
// header and base picture), or as it is (a multi-page PCX), then decoded
// as a decoder decodes it, twice. No multi-page PCX is decoded at all:
// DevIL's reader of them decodes with what its memory held.
FuzzOutcome lengthChecked(ByteView b)
{
    if (b.size() < 2) return {};
    static const char* const kNames[] = {"koa", "pcd", "dcx"};
    const char* ext = kNames[b[0] % 3];
    const ByteView given = b.subspan(1);
    std::vector<uint8_t> file(given.begin(), given.end());
    const size_t length = b[0] % 3 == 0 ? 10003 : b[0] % 3 == 1 ? 0x30000 + 768 * 512 * 3 / 2 : given.size();
    file.resize(length);
    for (size_t i = given.size(); i < length; ++i) file[i] = file[i % given.size()];
    const std::optional<PictureFile> held = heldAsFile(file, std::string("fuzz.") + ext);
    if (!held) return {};
    PictureRequest request;
    request.path = held->path();
    request.ext = ext;
    OpenedPixels decoded;
    const FuzzOutcome outcome = decodedTwiceAsADecoder(request, *held, decodePictureFile, decoded);
    if (b[0] % 3 == 2 && decoded.ok) return broken("a multi-page PCX is decoded");
    return outcome;
}

// ---- The program's own files ---------------------------------------------------

// The settings file, read at start-up; a record read and clamped comes out
// the same once written and read again.
FuzzOutcome settingsFile(ByteView b)
{
    const std::filesystem::path file = asFile(b, Module8::kSettingsFileName);
    Settings s;
    if (Module8::LoadSettings(s, file.parent_path()) != Module8::SettingsLoad::Loaded) return {};
    Settings again = decodeSettings(encodeSettings(s));
    clampSettings(again);
    if (!(again == s)) return broken("settings read from the file are not what they write");
    return {true, {}};
}

// A palette file, read by the palette dialog; what it reads writes back to
// the palette it is.
FuzzOutcome paletteFile(ByteView b)
{
    if (!Module7::LoadPalette(asFile(b, "fuzz.pal").string())) return {};
    if (PaletteFile::decode(PaletteFile::encode(CurrentPalette())) != CurrentPalette())
        return broken("a palette read from the file is not what it writes");
    return {true, {}};
}

// A kernel file, read by the kernel editor.
FuzzOutcome kernelFile(ByteView b)
{
    KernelRecord kernel;
    if (UserFilterFile::load(asFile(b, "fuzz.qif").string(), kernel) != UserFilterFile::LoadStatus::Loaded) return {};
    if (UserFilterFile::decode(UserFilterFile::encode(kernel)) != kernel)
        return broken("a kernel read from the file is not what it writes");
    return {true, {}};
}

// A saved selection, loaded into a document's selection; the region it
// makes reads back from its own data.
FuzzOutcome selectionFile(ByteView b)
{
    cBitRegion selection;
    if (!selection.LoadFromFile(asFile(b, "fuzz.rgn"))) return {};
    const Region* region = selection.Region();
    if (!region) return broken("a selection loaded without a region");
    if (Region::fromData(region->toData()) != *region) return broken("a loaded selection does not read back from its data");
    return {true, {}};
}

// An undo snapshot, read back by undo and redo as the store reads it:
// against the checksum kept when it was written, into the buffer of the
// read before. The file is taken to be one written with the sum of its
// own bytes, so every file reaches the checks past the sum: the read takes
// it or refuses it as one without a sum would be, and again when its
// buffer is reused, with the same pixels; against any other sum it is
// refused, and the buffer is left empty.
FuzzOutcome snapshotFile(ByteView b)
{
    const std::filesystem::path file = asFile(b, "b000100.dat");
    SnapshotSum summed;
    summed.add(b.data(), b.size());
    const uint64_t sum = summed.value();
    BitsBuffer spare;
    const bool read = UndoSnapshotFile::read(file, spare, sum);
    if (read != UndoSnapshotFile::read(file).has_value())
        return broken("the sum of its own bytes changes whether a snapshot is read");
    if (read) {
        const BitsBuffer first = spare;
        if (!UndoSnapshotFile::read(file, spare, sum) || !(spare == first))
            return broken("a snapshot read into the buffer of its last read gives other pixels");
    }
    if (UndoSnapshotFile::read(file, spare, sum ^ 1) || spare.allocated())
        return broken("a snapshot is read against a sum it does not have");
    return {read, {}};
}

// The dictionaries of what each target parses; the limits of its inputs,
// by the work an input can ask for. A check answers within kCheckSeconds;
// so do a cut, a header's readers, the program's own files, the inflate
// (of at most kMostInflated bytes) and whatever else works on no more
// than the input and a few kilobytes. A decode whose picture the target
// holds to what the input can hold (four million pixels, or 64 for each
// byte) gets kBounded; a decode a decoder runs, whose picture only the
// budget bounds (a few bytes of a stream can hold millions of pixels),
// kDecode. The slowest sound input of each takes a small share of it
// (scripts/run-fuzz says how much when it replays).
constexpr int kCheck = kCheckSeconds;
constexpr int kBounded = 5;
constexpr int kDecode = kInputProcessorSeconds;
// The files a maker makes, and the extension before them.
constexpr size_t kMade = size_t(1) << 17;
// Every format a target that decodes by extension may be handed, and
// those whose sides a header claims.
constexpr const char* kCheckedFormats = "names bmp cut dds gif iff jpeg mdl png pcx pic pix pnm psd pxr rare ras sgi tga tiff wal wbmp";
constexpr const char* kSidesFormats = "names bmp cut dds gif iff jpeg mdl png pcx pic pix pnm psd pxr ras sgi tga tiff wal wbmp xpm";

constexpr FuzzTarget kTargets[] = {
    // The checks of the format table, one per parser.
    {"bmp-check", checkOnly<bmpStructureSound>, "bmp", kCheck},
    {"cut-check", checkOnly<cutStructureSound>, "cut", kCheck},
    {"dds-check", checkOnly<ddsHeaderSound>, "dds", kCheck},
    // With the count of the pixels its codes give.
    {"gif-check", checkOnly<gifStructureSound>, "gif", kCheck, madeGif, kMade},
    {"iff-check", checkOnly<iffStructureSound>, "iff", kCheck},
    {"jpeg-check", checkOnly<jpegStructureSound>, "jpeg", kCheck},
    {"mdl-check", checkOnly<mdlStructureSound>, "mdl", kCheck},
    // MNG and JNG, whose JPEG the check walks too.
    {"mng-check", checkOnly<mngStructureSound>, "png jpeg", kCheck},
    {"pcx-check", checkOnly<pcxStructureSound>, "pcx", kCheck},
    {"pic-check", checkOnly<picStructureSound>, "pic", kCheck},
    {"pix-check", checkOnly<pixStructureSound>, "pix", kCheck},
    {"pnm-check", checkOnly<pnmLengthSound>, "pnm", kCheck},
    {"psd-check", checkOnly<psdStructureSound>, "psd", kCheck},
    {"pxr-check", checkOnly<pxrLengthSound>, "pxr", kCheck},
    {"ras-check", checkOnly<rasLengthSound>, "ras", kCheck},
    {"sgi-check", checkOnly<sgiStructureSound>, "sgi", kCheck},
    {"tga-check", checkOnly<tgaStructureSound>, "tga", kCheck},
    // With the JPEG streams of its strips.
    {"tiff-check", checkOnly<tiffStructureSound>, "tiff jpeg", kCheck, madeTiff, kMade},
    {"wal-check", checkOnly<walStructureSound>, "wal", kCheck},
    {"wbmp-check", checkOnly<wbmpLengthSound>, "wbmp", kCheck},
    // What else is read from a file's headers before a library reads it.
    {"jpeg-frame", jpegFrame, "jpeg", kCheck},
    {"stored-depth", storedDepth, "bmp gif ico png", kCheck, madeGif, kMade},
    // The cut of metadata, each with its format's check.
    {"jng-cut", cutOnly<jngWithoutMetadata, mngStructureSound>, "png jpeg", kCheck},
    {"jpeg-cut", cutOnly<jpegWithoutMetadata, jpegStructureSound>, "jpeg", kCheck},
    {"png-cut", cutOnly<pngWithoutMetadata, nullptr>, "png", kCheck, madePng, kMade},
    {"psd-cut", cutOnly<psdWithoutMetadata, psdStructureSound>, "psd", kCheck},
    {"psd-rows", psdRows, "psd", kBounded},
    {"tiff-cut", cutOnly<tiffWithoutMetadata, tiffStructureSound>, "tiff jpeg", kCheck, madeTiff, kMade},
    // The program's own decodes.
    {"bmp-pixels", bmpPixels, "bmp", kBounded},
    {"dds-pixels", ddsPixels, "dds", kBounded},
    {"tga-pixels", targaPixels, "tga", kBounded},
    {"png-whole", pngWhole, "png zlib", kBounded, madeRgbPng, kMade},
    {"png-rows", pngRows, "png zlib", kBounded, madeRgbPng, kMade},
    // Stored rows, not a file: every byte is a filter type or a sample.
    {"png-unfilter", pngUnfilter, "", kCheck},
    {"png-16", png16, "png zlib", kBounded, madePng16, kMade},
    {"jpeg-straight", jpegStraight, "jpeg", kBounded},
    // The decodes behind the checks.
    {"tiff-decode", [](ByteView b) { return tiffDecodedTwice(b, decodePictureFile); }, "tiff jpeg zlib", kDecode,
     madeTiff, kMade},
    {"tiff-straight", [](ByteView b) { return tiffStraightAsFreeImage(b, decodeTiff); }, "tiff jpeg zlib", kDecode,
     madeTiff, kMade},
    {"gif-straight", gifStraight, "gif", kDecode, madeGif, kMade},
    // The decodes as a decoder process runs them, from a file.
    {"gif-file", gifFile, "gif", kDecode, madeGif, kMade},
    {"png-file", pngFile, "png zlib", kDecode, madePng, 0},
    {"checked-decode", [](ByteView b) { return checkedDecodedTwice(b, decodePictureFile); }, kCheckedFormats,
     kDecode, madeNamed, kMade},
    {"devil-unchecked", devilUnchecked, "devil", kDecode},
    {"length-checked", lengthChecked, "rare pcx", kDecode},
    // Every reader of a header's sides (each held to kCheckSeconds), and
    // the X pixmap's colours.
    {"sides", [](ByteView b) { return sidesHold(b, headerSides); }, kSidesFormats, kDecode, madeNamed,
     kMade},
    {"xpm-colours", xpmColours, "xpm", kCheck},
    // The program's own files.
    {"settings-file", settingsFile, "settings", kCheck},
    {"palette-file", paletteFile, "palette", kCheck},
    {"kernel-file", kernelFile, "kernel", kCheck},
    {"selection-file", selectionFile, "selection", kCheck},
    {"snapshot-file", snapshotFile, "snapshot", kCheck},
    // The desktop's files the program reads.
    {"stamp-header", stampHeader, "names bmp gif ico", kCheck},
    {"user-dirs", userDirs, "userdirs", kCheck},
    {"bookmarks", bookmarks, "bookmarks", kCheck},
    {"mountinfo", mountInfo, "mountinfo", kCheck},
    {"settings-store", settingsStore, "store", kCheck, nullptr, 80000},
    // The fast PNG path against the library's rows.
    {"png-whole-rows", [](ByteView b) { return pngWholeAsRows(b, decodePngWhole); }, "png zlib", kCheck, madeRgbPng,
     kMade},
    {"zlib-inflate", [](ByteView b) { return inflateAsZlib(b, zlibInflate); }, "zlib", kCheck, madeInflateCase,
     kMade},
    // What a decoder sends back, as the program reads it.
    {"decoder-reply",
     [](ByteView b) {
         return replyJudged(b, {decoders::wellFormedReply, decoders::mayMapBlock, decoders::refusalSaid});
     },
     "reply", kCheck},
};

} // namespace

std::span<const FuzzTarget> fuzzTargets() { return kTargets; }

const FuzzTarget* fuzzTarget(std::string_view name)
{
    for (const FuzzTarget& t : kTargets)
        if (name == t.name) return &t;
    return nullptr;
}

} // namespace tq::fuzzing
