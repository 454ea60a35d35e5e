#include "FuzzTargets.h"

#include "picturefiles/decodes/BmpPixels.h"
#include "picturefiles/decodes/DdsPixels.h"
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

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <libdeflate.h>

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
    {"tiff-cut", cutOnly<tiffWithoutMetadata, tiffStructureSound>},
    // The program's own decodes.
    {"bmp-pixels", bmpPixels},
    {"dds-pixels", ddsPixels},
    {"tga-pixels", targaPixels},
    // The fast PNG path against the library's rows.
    {"png-whole", pngWholeAsRows},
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
