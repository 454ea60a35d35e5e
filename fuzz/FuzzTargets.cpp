#include "FuzzTargets.h"
#include "ZlibAsFed.h"

#include "picturefiles/decodes/BmpPixels.h"
#include "picturefiles/decodes/DdsPixels.h"
#include "picturefiles/decodes/FreeImageBridge.h"
#include "picturefiles/decodes/FreeImageFileLoad.h"
#include "picturefiles/decodes/StraightDecodes.h"
#include "core/ByteOrder.h"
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
#include "picturefiles/checks/JpegChecks.h"
#include "picturefiles/decodes/PictureLoader.h"
#include "picturefiles/decodes/PngRows.h"
#include "picturefiles/decodes/StraightDecodes.h"
#include "picturefiles/decodes/ZlibInflate.h"
#include "picturefiles/decoder/PictureDecode.h"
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

FuzzOutcome broken(std::string rule) { return {false, std::move(rule)}; }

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

// Random changes seldom keep a chunk's CRC or a stream's Adler-32 right,
// and both PNG paths refuse such a file alike. So the bytes are mended
// first: the Adler-32 after the image data's deflate stream made that of
// what libdeflate makes of it (up to `most` bytes), then every chunk's CRC
// made right; a run then reaches where the inflates differ.
std::vector<uint8_t> mendedPng(ByteView b, size_t most)
{
    std::vector<uint8_t> png(b.begin(), b.end());
    struct Piece {
        size_t at, n;   // an IDAT chunk's data in the file
    };
    std::vector<Piece> pieces;
    std::vector<uint8_t> stream;
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t n = getBE32(&png[at]);
        if (n > png.size() - at - 12) break;
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) {
            pieces.push_back({at + 8, n});
            stream.insert(stream.end(), png.begin() + std::ptrdiff_t(at + 8), png.begin() + std::ptrdiff_t(at + 8 + n));
        }
        at += 12 + n;
    }
    if (stream.size() > 2) {
        std::vector<uint8_t> out(most);
        size_t used = 0, made = 0;
        libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
        const libdeflate_result result = libdeflate_deflate_decompress_ex(
            inflater, stream.data() + 2, stream.size() - 2, out.data(), out.size(), &used, &made);
        libdeflate_free_decompressor(inflater);
        if (result == LIBDEFLATE_SUCCESS && 2 + used + 4 <= stream.size()) {
            const uint32_t adler = libdeflate_adler32(1, out.data(), made);
            for (size_t i = 0, k = 2 + used; i < 4; ++i, ++k)
                for (size_t p = 0, start = 0; p < pieces.size(); start += pieces[p].n, ++p)
                    if (k < start + pieces[p].n) {
                        png[pieces[p].at + (k - start)] = uint8_t(adler >> (24 - 8 * i));
                        break;
                    }
        }
    }
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t n = getBE32(&png[at]);
        if (n > png.size() - at - 12) break;
        putBE32(&png[at + 8 + n], libdeflate_crc32(0, &png[at + 4], 4 + n));
        at += 12 + n;
    }
    return png;
}

// A PNG's image data taken whole gives what the PNG library's rows give:
// the same picture, every byte of its buffer, and depth, or the same
// refusal; a stream it does not take goes to the rows, whose answer it is.
FuzzOutcome pngWholeAsRows(ByteView b)
{
    // The sides from the header; both decodes judge the rest. Up to 65536
    // pixels: a larger picture would only slow the run.
    if (b.size() < 24) return {};
    const uint32_t w = getBE32(b.data() + 16), h = getBE32(b.data() + 20);
    if (w == 0 || h == 0 || w > 4096 || h > 4096 || uint64_t(w) * h > (uint64_t(1) << 16)) return {};
    const std::vector<uint8_t> png = mendedPng(b, size_t(w) * size_t(h) * 8 + size_t(h));
    const HandedBytes input = HandedBytes::whole(ByteView(png.data(), png.size()));
    BitsBuffer byRows{int(w), int(h)}, whole{int(w), int(h)};
    byRows.fill(0x5A);
    whole.fill(0x33);
    int16_t rowsDepth = 0, wholeDepth = 0;
    const StraightDecode rows = decodePngByRows(input, nullptr, byRows, rowsDepth);
    const std::optional<StraightDecode> taken = decodePngWhole(input, nullptr, whole, wholeDepth);
    if (taken) {
        if (*taken != rows) return broken("taken whole, a stream is answered otherwise than by the rows");
        if (rows == StraightDecode::Decoded && (wholeDepth != rowsDepth || !(whole == byRows)))
            return broken("taken whole, a stream gives another picture than the rows");
    }
    return {rows == StraightDecode::Decoded, {}};
}

// An inflate's case: the stream after its three leading bytes,
// what zlib makes of it (up to 64 KiB) and the feeding they give (over the
// case's own chunks, so a case stays where it was made).
struct ZlibCase {
    const uint8_t* stream = nullptr;
    size_t n = 0;
    std::unique_ptr<uint8_t[]> made;
    size_t total = 0;   // bytes zlib made
    std::vector<uint32_t> chunks;
    ZlibFeeding feeding;
};

bool readZlibCase(ByteView b, ZlibCase& c)
{
    if (b.size() < 3) return false;
    c.stream = b.data() + 3;
    c.n = b.size() - 3;
    const size_t rows = 1 + b[0] % 8, chunk = b[1], piece = b[2] == 0 ? 8192 : b[2];
    const size_t room = size_t(1) << 16;
    c.made.reset(new uint8_t[room]);
    z_stream z{};
    if (inflateInit2(&z, 0) != Z_OK) return false;
    inflateValidate(&z, 0);
    z.next_in = const_cast<Bytef*>(c.stream);   // zlib only reads it
    z.avail_in = uInt(c.n);
    z.next_out = c.made.get();
    z.avail_out = uInt(room);
    inflate(&z, Z_FINISH);
    c.total = z.total_out;
    inflateEnd(&z);
    const size_t step = chunk == 0 ? c.n : chunk;
    for (size_t at = 0; at < c.n; at += step) c.chunks.push_back(uint32_t(std::min(c.n - at, step)));
    c.feeding = ZlibFeeding{c.chunks, std::max<size_t>(c.total / rows, 1), rows, piece};
    return true;
}

// The inflate of the whole-stream PNG decode answers as zlib fed as the
// PNG library feeds it, the Adler-32 judged, and makes zlib's bytes, into
// room of exactly the rows' size; the input comes in pieces of the
// pieces' length. Three bytes lead the stream: the rows (1 to 8; each of
// a row's room, the bytes zlib makes of the stream in one call shared
// among them), the chunks' length (0: one chunk) and the pieces' (0: the
// library's 8192).
FuzzOutcome zlibInflateAsZlib(ByteView b)
{
    ZlibCase c;
    if (!readZlibCase(b, c)) return {};
    const uint8_t* stream = c.stream;
    const size_t n = c.n;
    const ZlibFeeding& feeding = c.feeding;
    const size_t total = c.total, piece = feeding.piece;
    const uint8_t* made = c.made.get();
    const size_t bytes = feeding.rowBytes * feeding.rows;
    struct Pieces : ZlibInput {
        const uint8_t* s;
        size_t n, piece, at = 0;
        Pieces(const uint8_t* stream, size_t size, size_t most) : s(stream), n(size), piece(most) {}
        size_t read(uint8_t* into, size_t most) override
        {
            const size_t take = std::min({most, piece, n - at});
            std::memcpy(into, s + at, take);
            at += take;
            return take;
        }
    } input(stream, n, piece);
    const std::unique_ptr<uint8_t[]> out(new uint8_t[std::max<size_t>(bytes, 1)]);
    size_t told = 0;
    bool toldRight = true;
    const std::function<void(size_t)> rowsMade = [&](size_t whole) {
        toldRight = toldRight && whole > told && whole <= feeding.rows;
        told = whole;
    };
    const bool inflated = zlibInflate(input, n, feeding, out.get(), rowsMade);
    if (!toldRight) return broken("the inflate told rows that did not grow or were not made");
    if (inflated != zlibTakesAsFed(stream, feeding, true))
        return broken(inflated ? "the inflate takes a stream zlib refuses" : "the inflate refuses a stream zlib takes");
    if (inflated && (total != bytes || std::memcmp(out.get(), made, bytes) != 0))
        return broken("the inflate makes other bytes than zlib");
    return {inflated, {}};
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

// Every reader of the sides a header claims, as the format table names
// them, read as a file of each such format would be, the platform
// loader's (which asks its reader, but for a GIF or an X pixmap), and the
// program's own reading of a header before any decoder sees the file
// (headerSides: the rows' readers, and by content PNG's, JPEG's, GIF's and
// the Windows bitmap's), which runs in the program itself.
FuzzOutcome sides(ByteView b)
{
    std::set<std::optional<PictureSize> (*)(ByteView)> readers = {pngSides, jpegFrameSize, gifSides, bmpSides};
    for (const PictureFormat& row : pictureFormats())
        if (row.sides) readers.insert(row.sides);
    bool taken = false;
    for (const auto read : readers) taken |= read(b).has_value();
    taken |= platformPictureSize(b).has_value();
    taken |= headerSides({"picture.png", "png", {}}, b).has_value();
    return {taken, {}};
}

// The X pixmap's colour table, read for the check that the platform's
// reader knows every colour it names, and its header's sides.
FuzzOutcome xpmColours(ByteView b)
{
    const std::optional<std::vector<std::string>> names = xpmColourNames(b);
    (void)xpmSides(b);
    return {names.has_value(), {}};
}

// ---- The decodes behind the checks ---------------------------------------------

// What a check passes, the library must read safely: the decode a decoder
// runs for a file of the named extension (the checks, the cut of metadata,
// the library's read and what the program puts right after it), in this
// process, on the bytes held as a clipboard's picture is held. What the
// library does wrong here a decoder process contains, but it is still a
// fault to report.
OpenedPixels decodedAs(const std::string& ext, ByteView b)
{
    static const bool prepared = [] {
        preparePictureLibraries();
        return true;
    }();
    (void)prepared;
    const std::shared_ptr<const PictureBytes> held = PictureBytes::hold(b);
    if (!held) return {};
    const std::optional<PictureFile> file = held->file("fuzz." + ext);
    if (!file) return {};
    PictureRequest request;
    request.path = file->path();
    request.ext = ext;
    return decodePictureFile(request, *file);
}

FuzzOutcome tiffDecode(ByteView b)
{
    return {decodedAs("tif", b).ok, {}};
}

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

// The TIFF decode, whose straight decode of the common kinds stands in for
// FreeImage's read alone.
FuzzOutcome tiffStraight(ByteView b)
{
    static const bool prepared = [] {
        preparePictureLibraries();
        return true;
    }();
    (void)prepared;
    return decodedAsItsReference(b, "tif", decodeTiff, decodeTiffByLibrary, "TIFF", "FreeImage");
}

// The GIF decode, whose rows by giflib stand in for the platform loader's
// decode of the common kind.
FuzzOutcome gifStraight(ByteView b)
{
    return decodedAsItsReference(b, "gif", decodeGif, decodeByPlatformLoader, "GIF", "the loader");
}

// ---- The decodes as a decoder process runs them --------------------------------

// The blocks a decoder makes its pictures in (DecoderServe.cpp): a size
// the budget refuses is refused as there, before anything is made (a
// length error, a failed block no memory), and each block is made anew on
// one memory file, so that a block made before no longer holds its
// pixels. Each is filled with `fill` before the decode writes it, so that
// a byte the decode leaves shows.
PixelsMaker decoderBlocks(uint8_t fill)
{
    static const int pixelsFile = makePixelsFile();
    return [fill](int w, int h) {
        if (pictureSizeRefusal(w, h)) throw std::length_error("picture over the budget");
        std::optional<BitsBuffer> block = makeSharedPixels(pixelsFile, w, h);
        if (!block) throw std::bad_alloc();
        std::memset(block->data(), fill, block->byteSize());
        return std::move(*block);
    };
}

// The bytes as a picture file on disk, as the program hands a decoder one
// (the asFile below); nothing when it cannot be opened.
std::optional<PictureFile> asPictureFile(ByteView b, const std::string& name);

// A request decoded as a decoder decodes it (decodePictureFile, after the
// libraries were prepared as a decoder prepares them), into blocks filled
// with 0x00, then into blocks filled with 0xFF: the two answers are the
// same, and so are the pictures (so the decode wrote every byte of its
// block). The first picture comes back in `decoded`, on the heap.
FuzzOutcome decodedAsADecoder(ByteView b, const PictureRequest& request, OpenedPixels& decoded)
{
    static const bool prepared = [] {
        preparePictureLibraries();
        return true;
    }();
    (void)prepared;
    const std::optional<PictureFile> file = asPictureFile(b, std::filesystem::path(request.path).filename().string());
    if (!file) return {};
    // The next block is made on the same memory file: the first picture is
    // copied to the heap before.
    OpenedPixels first = decodePictureFile(request, *file, decoderBlocks(0x00));
    decoded = first;
    first = {};
    const OpenedPixels second = decodePictureFile(request, *file, decoderBlocks(0xFF));
    if (decoded.ok != second.ok || decoded.bitsPerPixel != second.bitsPerPixel || decoded.refusal != second.refusal)
        return broken("the same file decoded twice with two answers");
    if (decoded.ok && !(decoded.pixels == second.pixels)) return broken("a decode left bytes of its block unwritten");
    return {decoded.ok, {}};
}

// A GIF as a decoder reads it for the two reads the program makes of one:
// opened as a .gif (the loader's checks, then giflib's rows or the
// loader), and read back by giflib alone after the optimised save wrote
// it (GifPicture.cpp).
FuzzOutcome gifFile(ByteView b)
{
    PictureRequest opening;
    opening.path = "fuzz.gif";
    opening.ext = "gif";
    OpenedPixels opened, readBack;
    const FuzzOutcome outcome = decodedAsADecoder(b, opening, opened);
    if (!outcome.broken.empty()) return outcome;
    PictureRequest readingBack;
    readingBack.path = "fuzz.gif";
    readingBack.reader = mBitmap::ReadRoute{mBitmap::Reader::Gif};
    const FuzzOutcome back = decodedAsADecoder(b, readingBack, readBack);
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
// pages let go behind the read).
FuzzOutcome pngFile(ByteView b)
{
    static const bool prepared = [] {
        preparePictureLibraries();
        return true;
    }();
    (void)prepared;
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

// The other formats whose readers a check or the platform loader's own
// checks stand before: the extension first, up to a line feed, then the
// file (a row of the format table whose reader is neither of these is not
// taken). The TIFF, the PNG and the JPEG have targets of their own too.
FuzzOutcome checkedDecode(ByteView b)
{
    const auto end = std::find(b.begin(), std::min(b.end(), b.begin() + 8), uint8_t('\n'));
    if (end == b.end() || end == b.begin() + 8) return {};
    const std::string ext(b.begin(), end);
    const PictureFormat* row = pictureFormat(ext);
    if (!row || (!row->check && row->read.reader != mBitmap::Reader::PlatformLoader)) return {};
    return {decodedAs(ext, b.subspan(size_t(end - b.begin()) + 1)).ok, {}};
}

// ---- The program's own files ---------------------------------------------------

// The bytes as a file in a folder of this run's own (mode 0700, removed
// when the run ends), where the program's readers are handed them by name
// as they are in the program.
std::filesystem::path asFile(ByteView b, const std::string& name)
{
    struct RunFolder {
        std::filesystem::path path;
        RunFolder()
        {
            std::error_code ec;
            std::filesystem::path base = std::filesystem::temp_directory_path(ec);
            if (ec) base = "/tmp";
            std::string pattern = (base / "tq-fuzz-XXXXXX").string();
            if (!::mkdtemp(pattern.data())) std::abort();
            path = pattern;
        }
        ~RunFolder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const RunFolder folder;
    const std::filesystem::path file = folder.path / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return file;
}

std::optional<PictureFile> asPictureFile(ByteView b, const std::string& name)
{
    return PictureFile::open(asFile(b, name).string());
}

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

constexpr FuzzTarget kTargets[] = {
    // The checks of the format table, one per parser.
    {"bmp-check", checkOnly<bmpStructureSound>},
    {"cut-check", checkOnly<cutStructureSound>},
    {"dds-check", checkOnly<ddsHeaderSound>},
    {"gif-check", checkOnly<gifStructureSound>},   // with the count of the pixels its codes give
    {"iff-check", checkOnly<iffStructureSound>},
    {"jpeg-check", checkOnly<jpegStructureSound>},
    {"mdl-check", checkOnly<mdlStructureSound>},
    {"mng-check", checkOnly<mngStructureSound>},
    {"pcx-check", checkOnly<pcxStructureSound>},
    {"pic-check", checkOnly<picStructureSound>},
    {"pix-check", checkOnly<pixStructureSound>},
    {"pnm-check", checkOnly<pnmLengthSound>},
    {"psd-check", checkOnly<psdStructureSound>},
    {"pxr-check", checkOnly<pxrLengthSound>},
    {"ras-check", checkOnly<rasLengthSound>},
    {"sgi-check", checkOnly<sgiStructureSound>},
    {"tga-check", checkOnly<tgaStructureSound>},
    {"tiff-check", checkOnly<tiffStructureSound>},
    {"wal-check", checkOnly<walStructureSound>},
    {"wbmp-check", checkOnly<wbmpLengthSound>},
    // What else is read from a file's headers before a library reads it.
    {"jpeg-frame", jpegFrame},
    {"stored-depth", storedDepth},
    // The cut of metadata, each with its format's check.
    {"jng-cut", cutOnly<jngWithoutMetadata, mngStructureSound>},
    {"jpeg-cut", cutOnly<jpegWithoutMetadata, jpegStructureSound>},
    {"png-cut", cutOnly<pngWithoutMetadata, nullptr>},
    {"psd-cut", cutOnly<psdWithoutMetadata, psdStructureSound>},
    {"psd-rows", psdRows},
    {"tiff-cut", cutOnly<tiffWithoutMetadata, tiffStructureSound>},
    // The program's own decodes.
    {"bmp-pixels", bmpPixels},
    {"dds-pixels", ddsPixels},
    {"tga-pixels", targaPixels},
    {"png-whole", pngWhole},
    {"png-rows", pngRows},
    {"png-unfilter", pngUnfilter},
    {"png-16", png16},
    {"jpeg-straight", jpegStraight},
    // The decodes behind the checks.
    {"tiff-decode", tiffDecode},
    {"tiff-straight", tiffStraight},
    {"gif-straight", gifStraight},
    // The decodes as a decoder process runs them, from a file.
    {"gif-file", gifFile},
    {"png-file", pngFile},
    {"checked-decode", checkedDecode},
    // Every reader of a header's sides, and the X pixmap's colours.
    {"sides", sides},
    {"xpm-colours", xpmColours},
    // The program's own files.
    {"settings-file", settingsFile},
    {"palette-file", paletteFile},
    {"kernel-file", kernelFile},
    {"selection-file", selectionFile},
    {"snapshot-file", snapshotFile},
    // The fast PNG path against the library's rows.
    {"png-whole-rows", pngWholeAsRows},
    {"zlib-inflate", zlibInflateAsZlib},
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
