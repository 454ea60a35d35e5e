// Writes the seeds of every fuzz target (`make fuzz-seeds`): small sound
// files of every layout the target's parser takes, built by the tests'
// fixtures and written by the libraries that write them in the wild
// (SeedWriters.h: libpng, libjpeg-turbo, giflib, libtiff; FreeImage's
// savers), into <folder>/corpus/<target>/, and makes the target's
// <folder>/found/<target>/ (kept by an empty .gitkeep) for what its runs
// find. The seeds are kept in the tree (fuzz/corpus); run this again after
// adding a target, or to make them anew, and commit what changed. Each seed
// is one its target takes (tests/fuzz/ holds them to it), so that a run
// starts inside the parser rather than at its first refusal: a seed its
// target refuses is said and left out.
#include "FileBytes.h"
#include "FuzzTargets.h"
#include "SeedWriters.h"
#include "TempFolder.h"
#include "picturefiles/FormatFixtures.h"
#include "picturefiles/PngStreamFixtures.h"

#include "core/ByteOrder.h"
#include "picturefiles/decoder/DecoderMessages.h"
#include "core/Region.h"
#include "document/UndoStore.h"
#include "filters/Palette.h"
#include "filters/UserFilterFile.h"
#include "program/Settings.h"

#include <FreeImage.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using tq::testing::Bytes;
using namespace tq::testing;

// The zlib stream of raw, compressed at the level, window and strategy
// given, behind the bytes the inflate's target reads first (inflateCase in
// fuzz/PathTargets.cpp): the rows, the chunks' lengths (each the square of
// its byte; none: one chunk) and 0 for an input that never runs dry. raw's
// length is a whole number of rows, so that the target takes the stream.
Bytes fedStream(const Bytes& raw, uint8_t rows, int level, const Bytes& chunks = {}, int windowBits = 15,
                int strategy = Z_DEFAULT_STRATEGY)
{
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, windowBits, 8, strategy);
    Bytes b = {uint8_t(rows - 1), uint8_t(chunks.size())};
    b.insert(b.end(), chunks.begin(), chunks.end());
    b.push_back(0);
    const size_t head = b.size();
    b.resize(head + deflateBound(&z, uLong(raw.size())));
    z.next_in = const_cast<Bytef*>(raw.data());   // zlib only reads it
    z.avail_in = uInt(raw.size());
    z.next_out = b.data() + head;
    z.avail_out = uInt(b.size() - head);
    deflate(&z, Z_FINISH);
    b.resize(head + z.total_out);
    deflateEnd(&z);
    return b;
}

// `size` bytes of a picture's rows, a line of 64 bytes each.
Bytes rowBytes(size_t size)
{
    Bytes raw(size);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i % 64 == 0 ? 1 : (i * 7 / 5) % 11 + (i / 4099) % 3);
    return raw;
}

// Bytes of no pattern.
Bytes noiseBytes(size_t size)
{
    Bytes raw(size);
    uint32_t noise = 2463534242u;
    for (uint8_t& v : raw) {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        v = uint8_t(noise);
    }
    return raw;
}

// Bytes of no pattern among 64 values: six bits of each a Huffman code
// keeps.
Bytes sixBitNoise(size_t size)
{
    Bytes raw = noiseBytes(size);
    for (uint8_t& v : raw) v = uint8_t(v % 64);
    return raw;
}

// Bytes whose every next one is half as common as the one before: byte k
// stands at every 2^k-th place (as often as 2^k divides the place), the
// rarest once in 32768 bytes. Compressed as literals alone, the rarer half
// of them get codes of 12 to 15 bits, past the first level of the inflate's
// literal table (11 bits), each looked up in a subtable.
Bytes halvingBytes(size_t size = 32768)
{
    Bytes raw(size);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t('a' + std::countr_zero(i + 1));
    return raw;
}

// `size` bytes of no pattern, with a copy of ten bytes from a distance back
// after every six, the distances drawn from the starts of the distance
// codes 0 to 11, each half as often as the one before (in turns of 4095
// copies): the rarer distance codes get codes of 9 to 11 bits, past the
// first level of the inflate's distance table (8 bits).
Bytes halvingDistances(size_t size = 65520)
{
    static constexpr uint16_t kDistanceStarts[12] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49};
    Bytes raw;
    uint32_t noise = 12345;
    for (uint32_t m = 1; raw.size() < size; m = m % 4095 + 1) {
        for (int i = 0; i < 6; ++i) {
            noise = noise * 1103515245u + 12345u;
            raw.push_back(uint8_t(noise >> 16));
        }
        const size_t from = raw.size() - kDistanceStarts[std::countr_zero(m)];
        for (size_t i = 0; i < 10; ++i) raw.push_back(raw[from + i]);
    }
    raw.resize(size);
    return raw;
}

// A w x h RGB PNG whose stored rows are bytes, each row's first byte made
// its filter type (none), deflated with the strategy given.
Bytes pngOfRows(int w, int h, Bytes rows, int strategy)
{
    const size_t rowBytes = 1 + 3 * size_t(w);
    for (size_t y = 0; y < size_t(h); ++y) rows[y * rowBytes] = 0;
    const Bytes stream = fedStream(rows, 1, 9, {}, 15, strategy);
    return pngOf(w, h, 2, Bytes(stream.begin() + 3, stream.end()));
}

struct Seed {
    std::string name;
    Bytes bytes;
};

Bytes savedAs(FREE_IMAGE_FORMAT fif, int w, int h, int flags = 0)
{
    return savedByFreeImage(freeImageRgb(w, h), fif, flags);
}

// An 8-bit palette picture of the given format, by FreeImage's writer.
Bytes savedPaletted(FREE_IMAGE_FORMAT fif, int w, int h, int flags = 0)
{
    FIBITMAP* rgb = freeImageRgb(w, h);
    FIBITMAP* quantized = FreeImage_ColorQuantizeEx(rgb, FIQ_NNQUANT, 16);
    FreeImage_Unload(rgb);
    return savedByFreeImage(quantized, fif, flags);
}

// A bitmap of OS/2's core header, 8 bits a pixel over a palette of three
// colours (shorter than the depth allows).
Bytes coreHeaderBmp(int w, int h)
{
    const uint32_t stride = (uint32_t(w) + 3) & ~3u;
    const uint32_t offBits = 14 + 12 + 3 * 3;
    Bytes b = {'B', 'M'};
    addLE32(b, offBits + stride * uint32_t(h));
    addLE32(b, 0);
    addLE32(b, offBits);
    addLE32(b, 12);
    for (uint32_t v : {uint32_t(w), uint32_t(h), 1u, 8u}) addLE16(b, v);
    b.insert(b.end(), {0, 0, 0, 0x40, 0x80, 0xC0, 0xFF, 0xFF, 0xFF});
    for (int y = 0; y < h; ++y)
        for (uint32_t x = 0; x < stride; ++x) b.push_back(uint8_t(x < uint32_t(w) ? (x + uint32_t(y)) % 3 : 0));
    return b;
}

// The picture in two colours, and in grey, for the pbm and pgm writers.
Bytes savedTwoColour(FREE_IMAGE_FORMAT fif, int w, int h, int flags = 0)
{
    FIBITMAP* rgb = freeImageRgb(w, h);
    FIBITMAP* bits = FreeImage_Threshold(rgb, 128);
    FreeImage_Unload(rgb);
    return savedByFreeImage(bits, fif, flags);
}

Bytes savedGrey(FREE_IMAGE_FORMAT fif, int w, int h, int flags = 0)
{
    FIBITMAP* rgb = freeImageRgb(w, h);
    FIBITMAP* grey = FreeImage_ConvertToGreyscale(rgb);
    FreeImage_Unload(rgb);
    return savedByFreeImage(grey, fif, flags);
}

// A JPEG with a comment and an EXIF block before its frame, both left out
// by the cut.
Bytes jpegWithMetadata()
{
    const Bytes jpeg = savedAs(FIF_JPEG, 6, 4);
    const Bytes exif = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0};
    return insertedAt(insertedAt(jpeg, 2, segment(0xE1, exif)), 2, segment(0xFE, Bytes(12, 'c')));
}

// An icon of one w x h picture: image, a PNG, or a bitmap without its file
// header (its height counting the mask's rows too).
Bytes iconHolding(const Bytes& image, int w, int h)
{
    Bytes b;
    for (uint32_t v : {0u, 1u, 1u}) addLE16(b, v);
    b.insert(b.end(), {uint8_t(w), uint8_t(h), 0, 0});
    for (uint32_t v : {1u, 32u}) addLE16(b, v);
    addLE32(b, uint32_t(image.size()));
    addLE32(b, 22);
    b.insert(b.end(), image.begin(), image.end());
    return b;
}

// The bitmap icon's image: the bitmap's information header and pixels,
// then the transparency mask (one bit a pixel, rows of four bytes).
Bytes iconBitmap(int w, int h)
{
    const Bytes bmp = savedAs(FIF_BMP, w, h);
    Bytes image(bmp.begin() + 14, bmp.end());
    tq::putLE32(&image[8], uint32_t(2 * h));
    image.insert(image.end(), size_t(4 * h), 0);
    return image;
}

// Rows of 8-bit indices for the colour-mapped Targas, first to first +
// n - 1, in runs of two.
std::vector<std::vector<uint8_t>> targaRows(int w, int h, int first, int n)
{
    std::vector<std::vector<uint8_t>> rows(size_t(h), std::vector<uint8_t>(size_t(w), 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rows[size_t(y)][size_t(x)] = uint8_t(first + (x / 2 + 2 * y) % n);
    return rows;
}

// Where a GIF's first picture's descriptor starts (its 0x2C), past the
// screen's table and the extensions before it.
size_t gifDescriptorAt(const Bytes& gif)
{
    size_t at = 13 + ((gif[10] & 0x80) ? size_t(3) << ((gif[10] & 7) + 1) : 0);
    while (gif[at] == 0x21) {
        at += 2;
        while (gif[at] != 0) at += size_t(gif[at]) + 1;
        ++at;
    }
    return at;
}

// The GIF with its first picture's rows taken as interlaced: another
// picture of the same codes.
Bytes interlacedGif(Bytes gif)
{
    gif[gifDescriptorAt(gif) + 9] |= 0x40;
    return gif;
}

// The GIF on a screen larger than its picture, the picture placed at
// (left, top) of it.
Bytes gifOnLargerScreen(Bytes gif, int left, int top)
{
    const size_t at = gifDescriptorAt(gif);
    tq::putLE16(&gif[6], uint16_t(tq::getLE16(&gif[6]) + left + 3));
    tq::putLE16(&gif[8], uint16_t(tq::getLE16(&gif[8]) + top + 2));
    tq::putLE16(&gif[at + 1], uint16_t(left));
    tq::putLE16(&gif[at + 3], uint16_t(top));
    return gif;
}

// The file with its extension and a line feed before it, as the target
// that decodes by extension takes it.
Bytes named(const char* ext, const Bytes& file)
{
    Bytes b(ext, ext + std::strlen(ext));
    b.push_back('\n');
    b.insert(b.end(), file.begin(), file.end());
    return b;
}

// The first byte of the length-checked target (0 Koala, 1 Photo CD), then
// the file.
Bytes lengthChecked(uint8_t format, const Bytes& file)
{
    Bytes b = {format};
    b.insert(b.end(), file.begin(), file.end());
    return b;
}

// A Photo CD's header up to its mark and past it: the target repeats it to
// the length its check asks for.
Bytes photoCdHead()
{
    const Bytes pcd = pcdFile();
    return Bytes(pcd.begin(), pcd.begin() + 4096);
}

// A decoder's reply head as it travels.
template <class Head>
Bytes headBytes(const Head& head)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&head);
    return Bytes(p, p + sizeof head);
}

Bytes okReply(int w, int h)
{
    tq::decoders::ReplyHead head;
    head.ok = 1;
    head.width = w;
    head.height = h;
    head.bitsPerPixel = 24;
    return headBytes(head);
}

Bytes refusedReply(int32_t kind, int64_t w, int64_t h)
{
    tq::decoders::ReplyHead head;
    head.refusal = kind;
    head.claimedWidth = w;
    head.claimedHeight = h;
    return headBytes(head);
}

// The decoder-reply target's bytes (replyCase in fuzz/PathTargets.cpp):
// what came beside the message, the budget (256 MiB) and the processor
// time taken, the room, the sides the decoder told, then the message.
Bytes replyMessage(uint8_t beside, const Bytes& message, uint8_t budget = 8, uint8_t room = 0,
                   std::optional<std::pair<uint32_t, uint32_t>> claimed = std::nullopt)
{
    Bytes b = {beside, budget, room, uint8_t(claimed ? 1 : 0)};
    if (claimed) {
        addLE32(b, claimed->first);
        addLE32(b, claimed->second);
    }
    b.insert(b.end(), message.begin(), message.end());
    return b;
}

// Stored PNG rows for the unfilter: three pixels of three bytes, one row
// of each filter type.
Bytes pngStoredRows()
{
    Bytes b = {2};
    for (uint8_t filter = 0; filter <= 4; ++filter) {
        b.push_back(filter);
        for (uint8_t i = 0; i < 9; ++i) b.push_back(uint8_t(17 * i + 40 * filter));
    }
    return b;
}

// A picture of freeImageRgb's made another type by convert, saved as fif.
template <class Convert>
Bytes savedConverted(int w, int h, Convert convert, FREE_IMAGE_FORMAT fif, int flags = 0)
{
    FIBITMAP* rgb = freeImageRgb(w, h);
    FIBITMAP* converted = convert(rgb);
    FreeImage_Unload(rgb);
    return savedByFreeImage(converted, fif, flags);
}

FIBITMAP* asRgb16(FIBITMAP* dib) { return FreeImage_ConvertToType(dib, FIT_RGB16); }
FIBITMAP* asRgba16(FIBITMAP* dib) { return FreeImage_ConvertToType(dib, FIT_RGBA16); }
FIBITMAP* asGrey16(FIBITMAP* dib) { return FreeImage_ConvertToType(dib, FIT_UINT16); }

Bytes pngWithAlpha(int w, int h)
{
    FIBITMAP* rgb = freeImageRgb(w, h);
    FIBITMAP* rgba = FreeImage_ConvertTo32Bits(rgb);
    FreeImage_Unload(rgb);
    return savedByFreeImage(rgba, FIF_PNG);
}

Bytes settingsRecord()
{
    const tq::SettingsBytes bytes = tq::encodeSettings(tq::defaultSettings("/opt/talvex"));
    return Bytes(bytes.begin(), bytes.end());
}

Bytes paletteRecord()
{
    tq::PaletteRecord palette;
    palette.Count = 3;
    palette.entries = {{0, 0, 0}, {255, 128, 0}, {10, 20, 30}};
    return tq::PaletteFile::encode(palette);
}

Bytes kernelRecord(int side)
{
    tq::KernelRecord kernel;
    kernel.Mask = tq::KernelMask(side);
    for (int32_t r = 0; r < side; ++r)
        for (int32_t c = 0; c < side; ++c) kernel.Mask(r, c) = r == c ? 2 : -1;
    kernel.Weight = 1;
    kernel.rFactor = 3;
    return tq::UserFilterFile::encode(kernel);
}

// Two overlapping rectangles and one apart, as a saved selection holds them.
Bytes selectionRecord()
{
    const tq::Region region = tq::Region::combine(
        tq::Region::combine(tq::Region::rect(1, 1, 5, 4), tq::Region::rect(3, 2, 8, 6), tq::CombineMode::Or),
        tq::Region::rect(10, 0, 12, 2), tq::CombineMode::Or);
    Bytes b;
    for (const int32_t word : region.toData()) addLE32(b, uint32_t(word));
    return b;
}

// A 3 x 2 undo snapshot, written by the store's own writer.
Bytes snapshotFile()
{
    const TempFolder folder{"tq-seeds"};
    tq::BitsBuffer bits(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 3; ++c) bits.at(c, x, y) = uint8_t(40 * x + 70 * y + 20 * c);
    const std::filesystem::path file = tq::UndoSnapshotFile::path(folder.path(), 1, 0);
    if (!tq::UndoSnapshotFile::ensureFolder(file.parent_path()) || !tq::UndoSnapshotFile::write(file, bits)) return {};
    return readFile(file.string());
}

std::map<std::string, std::vector<Seed>> seeds()
{
    const Bytes jpeg = savedAs(FIF_JPEG, 6, 4);
    const Bytes progressive = progressiveJpegFile(6, 4);
    const Bytes png = pngFile(4, 3);
    const Bytes tiff = savedAs(FIF_TIFF, 4, 3, TIFF_NONE);
    const Bytes psd = psdByFreeImage(4, 3);
    // 32-bit run-length rows (decoded for the library): RGB of literal runs,
    // grey of a repeat run and a literal one.
    const Bytes psd32 = psdFile(3, 32, 4, 3, {Bytes(12, 0), Bytes(12, 90), Bytes(12, 200)}, true);
    const Bytes psd32Grey = psdFile(1, 32, 3, 2, {{0, 0, 0, 5, 5, 5}}, true);
    const Bytes gif = savedPaletted(FIF_GIF, 5, 4);
    const Bytes map24 = {0, 0, 0, 0x40, 0x80, 0xC0, 0xFF, 0xFF, 0xFF, 0x10, 0x20, 0x30};
    const Bytes map16 = {0x00, 0x00, 0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C};
    // Streams of more than the 64 KiB after which the inflate tells its
    // rows, in chunks of the library's pieces and past them, empty ones
    // among them.
    const std::vector<Seed> zlibStreams = {
        {"dynamic", fedStream(rowBytes(4 * 60000), 4, 9)},
        {"stored", fedStream(rowBytes(3 * 64), 3, 0)},
        {"uneven-chunks", fedStream(rowBytes(6 * 40000), 6, 6, {13, 0, 91, 2, 0})},
        {"small-window", fedStream(rowBytes(4 * 512), 4, 6, {16}, 9)},
        {"long-literal-codes", fedStream(halvingBytes(), 4, 9, {}, 15, Z_HUFFMAN_ONLY)},
        {"long-distance-codes", fedStream(halvingDistances(), 8, 9, {200, 7})}};
    return {
        {"bmp-check",
         {{"rgb24.bmp", savedAs(FIF_BMP, 5, 3)},
          {"rle8.bmp", bmpRleFile(6, 3, 8)},
          {"rle4.bmp", bmpRleFile(6, 3, 4)},
          {"core-palette.bmp", coreHeaderBmp(5, 3)}}},
        {"cut-check", {{"grey.cut", cutFile(5, 3)}}},
        {"dds-check",
         {{"rgba.dds", ddsFile(4, 4, false)},
          {"dxt1.dds", ddsFile(8, 4, true)},
          {"luminance.dds", ddsLuminanceFile(5, 3, 0x80000, 15, 5)}}},
        {"gif-check", {{"palette.gif", gif}}},
        {"iff-check", {{"plain.iff", ilbmFile(5, 3, false)}, {"packed.iff", ilbmFile(20, 3, true)}}},
        {"jpeg-check", {{"baseline.jpg", jpeg}, {"progressive.jpg", progressive}}},
        {"mdl-check", {{"texture.mdl", mdlFile(4, 3)}}},
        {"mng-check", {{"picture.mng", mngFile(3, 2)}, {"picture.jng", jngFile(6, 4)}}},
        {"pcx-check", {{"palette.pcx", pcx8File(5, 3)}}},
        {"pic-check", {{"rgba.pic", picFile(5, 3)}}},
        {"pix-check", {{"rgb.pix", pixFile(5, 3)}}},
        {"pnm-check",
         {{"bits.pbm", savedTwoColour(FIF_PBM, 9, 2, PNM_SAVE_RAW)},
          {"grey.pgm", savedGrey(FIF_PGM, 4, 3, PNM_SAVE_RAW)},
          {"rgb.ppm", savedAs(FIF_PPM, 4, 3, PNM_SAVE_RAW)}}},
        {"psd-check", {{"rgb.psd", psd}, {"rgb32-rle.psd", psd32}}},
        {"pxr-check", {{"rgb.pxr", pxrFile(4, 3)}}},
        {"ras-check", {{"rgb.ras", rasFile(5, 3)}}},
        {"sgi-check", {{"rle.sgi", sgiRleFile(5, 3)}}},
        {"tga-check",
         {{"rgb.tga", savedAs(FIF_TARGA, 5, 3)},
          {"rle.tga", savedAs(FIF_TARGA, 5, 3, TARGA_SAVE_RLE)},
          {"mapped.tga", tgaColourMappedFile(false, 0, 24, map24, targaRows(5, 3, 0, 4))}}},
        {"tiff-check",
         {{"plain.tif", tiff},
          {"lzw.tif", savedAs(FIF_TIFF, 4, 3, TIFF_LZW)},
          {"jpeg.tif", savedAs(FIF_TIFF, 16, 16, TIFF_JPEG)}}},
        {"wal-check", {{"texture.wal", walFile(8, 8)}}},
        {"wbmp-check", {{"bits.wbmp", wbmpFile(9, 3)}}},
        {"jpeg-frame", {{"baseline.jpg", jpeg}, {"progressive.jpg", progressive}}},
        {"stored-depth",
         {{"rgb24.bmp", savedAs(FIF_BMP, 5, 3)},
          {"palette.gif", gif},
          {"bitmap.ico", iconHolding(iconBitmap(4, 3), 4, 3)},
          {"png.ico", iconHolding(png, 4, 3)}}},
        {"jng-cut", {{"text.jng", pngWithChunk(jngFile(6, 4), "tEXt", Bytes(6, 't'))}}},
        {"jpeg-cut", {{"exif.jpg", jpegWithMetadata()}, {"progressive.jpg", progressive}}},
        {"png-cut", {{"text.png", pngWithChunk(png, "tEXt", Bytes(6, 't'))}, {"time.png", pngWithChunk(png, "tIME", Bytes(7, 1))}}},
        {"psd-cut", {{"iptc.psd", psdWithResource(psd, 1028, Bytes(6, 'i'))}}},
        {"psd-rows",
         {{"rgb.psd", psd},
          {"rgb32-rle.psd", psd32},
          {"grey32-rle.psd", psd32Grey},
          {"iptc-grey32-rle.psd", psdWithResource(psd32Grey, 1028, Bytes(6, 'i'))}}},
        {"tiff-cut", {{"xmp.tif", tiffWithEntry(tiff, 700, 8)}}},
        {"bmp-pixels",
         {{"fields16.bmp", bitfieldBmpFile(5, 3, 16, 40, {0xF800, 0x07E0, 0x001F, 0})},
          {"fields32.bmp", bitfieldBmpFile(5, 3, 32, 124, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000})},
          {"core-palette.bmp", coreHeaderBmp(5, 3)}}},
        {"png-whole-rows",
         {{"rgb.png", savedAs(FIF_PNG, 6, 4)},
          {"rgb-interlaced.png", savedAs(FIF_PNG, 6, 4, PNG_INTERLACED)},
          {"rgb-gamma.png", pngWithChunk(savedAs(FIF_PNG, 6, 4), "gAMA", {0, 0, 0xC3, 0x50})}}},
        {"zlib-inflate", zlibStreams},
        {"dds-pixels", {{"luminance.dds", ddsLuminanceFile(5, 3, 0x80000, 15, 5)}}},
        {"tga-pixels",
         {{"mapped.tga", tgaColourMappedFile(false, 0, 24, map24, targaRows(5, 3, 0, 4))},
          {"mapped-rle.tga", tgaColourMappedFile(true, 2, 16, map16, targaRows(6, 3, 2, 4), 0x20)},
          {"mapped-rtl.tga", tgaColourMappedFile(false, 1, 15, map16, targaRows(4, 2, 1, 4), 0x10)}}},
        {"png-whole", {{"rgb.png", png}, {"rgba.png", pngWithAlpha(5, 4)}}},
        // Pictures large enough for every path of a large one, and streams
        // whose codes run past the first level of the inflate's tables.
        {"png-file",
         {{"rgb.png", png},
          {"rgb-2000x2000.png", savedAs(FIF_PNG, 2000, 2000)},
          {"rgba-700x500.png", pngWithAlpha(700, 500)},
          {"rgb-gamma-600x400.png", pngWithChunk(savedAs(FIF_PNG, 600, 400), "gAMA", {0, 0, 0xC3, 0x50})},
          {"long-literal-codes.png", pngOfRows(300, 100, halvingBytes(300 * 100 * 3 + 100), Z_HUFFMAN_ONLY)},
          {"long-distance-codes.png", pngOfRows(300, 100, halvingDistances(300 * 100 * 3 + 100), Z_DEFAULT_STRATEGY)},
          {"grey.png", savedGrey(FIF_PNG, 6, 4)},
          {"rgb16.png", savedConverted(6, 4, asRgb16, FIF_PNG)}}},
        {"png-rows", {{"rgb.png", png}, {"rgba.png", pngWithAlpha(5, 4)}}},
        {"png-unfilter", {{"every-filter", pngStoredRows()}}},
        {"png-16",
         {{"rgb16.png", savedConverted(6, 4, asRgb16, FIF_PNG)},
          {"grey16-gamma.png", pngWithChunk(savedConverted(6, 4, asGrey16, FIF_PNG), "gAMA", {0, 0, 0xB1, 0x8F})},
          {"rgba16-interlaced.png", savedConverted(9, 5, asRgba16, FIF_PNG, PNG_INTERLACED)}}},
        {"jpeg-straight", {{"baseline.jpg", jpeg}, {"progressive.jpg", progressive}, {"grey.jpg", savedGrey(FIF_JPEG, 6, 4)}}},
        {"tiff-decode",
         {{"plain.tif", tiff},
          {"lzw.tif", savedAs(FIF_TIFF, 4, 3, TIFF_LZW)},
          {"grey.tif", savedGrey(FIF_TIFF, 4, 3, TIFF_NONE)}}},
        {"gif-straight",
         {{"palette.gif", gif},
          {"larger.gif", savedPaletted(FIF_GIF, 13, 9)},
          {"grey.gif", savedGrey(FIF_GIF, 6, 5)}}},
        {"gif-file",
         {{"palette.gif", gif},
          {"grey.gif", savedGrey(FIF_GIF, 6, 5)},
          {"interlaced.gif", interlacedGif(savedPaletted(FIF_GIF, 13, 9))},
          {"on-a-larger-screen.gif", gifOnLargerScreen(savedPaletted(FIF_GIF, 13, 9), 2, 1)}}},
        {"tiff-straight",
         {{"lzw.tif", savedAs(FIF_TIFF, 6, 4, TIFF_LZW)},
          {"rgba-deflate.tif", savedConverted(5, 3, FreeImage_ConvertTo32Bits, FIF_TIFF, TIFF_ADOBE_DEFLATE)},
          {"grey.tif", savedGrey(FIF_TIFF, 4, 3, TIFF_PACKBITS)}}},
        {"checked-decode",
         {{"bmp", named("bmp", bmpRleFile(6, 3, 8))},
          {"cut", named("cut", cutFile(5, 3))},
          {"dds", named("dds", ddsFile(4, 4, false))},
          {"gif", named("gif", gif)},
          {"iff", named("iff", ilbmFile(20, 3, true))},
          {"jpg", named("jpg", jpeg)},
          {"koa", named("koa", koalaFile())},
          {"mdl", named("mdl", mdlFile(4, 3))},
          {"mng", named("mng", mngFile(3, 2))},
          {"jng", named("jng", jngFile(6, 4))},
          {"pcx", named("pcx", pcx8File(5, 3))},
          {"pic", named("pic", picFile(5, 3))},
          {"pix", named("pix", pixFile(5, 3))},
          {"ppm", named("ppm", savedAs(FIF_PPM, 4, 3, PNM_SAVE_RAW))},
          {"psd", named("psd", psd)},
          {"psd-rgb32-rle", named("psd", psd32)},
          {"pxr", named("pxr", pxrFile(4, 3))},
          {"ras", named("ras", rasFile(5, 3))},
          {"sgi", named("sgi", sgiRleFile(5, 3))},
          {"tga", named("tga", tgaColourMappedFile(false, 0, 24, map24, targaRows(5, 3, 0, 4)))},
          {"wal", named("wal", walFile(8, 8))},
          {"wbmp", named("wbmp", wbmpFile(9, 3))}}},
        {"sides",
         {{"palette.pcx", named("pcx", pcx8File(5, 3))},
          {"rgb.ras", named("ras", rasFile(5, 3))},
          {"rle.sgi", named("sgi", sgiRleFile(5, 3))},
          {"rgb.psd", named("psd", psd)},
          {"rgba.dds", named("dds", ddsFile(4, 4, false))},
          {"picture.mng", named("mng", mngFile(3, 2))},
          {"packed.iff", named("iff", ilbmFile(20, 3, true))},
          {"mapped.tga", named("tga", tgaColourMappedFile(false, 0, 24, map24, targaRows(5, 3, 0, 4)))},
          {"rgb.png", named("png", png)},
          {"baseline.jpg", named("jpg", jpeg)},
          {"palette.gif", named("gif", gif)},
          {"rgb24.bmp", named("bmp", savedAs(FIF_BMP, 5, 3))}}},
        // Of the formats DevIL reads unchecked, only an Interlace picture
        // here holds one (the Paint Shop Pro fixture has no picture layer,
        // and DevIL's Doom reader reads nothing): the others' names and
        // marks are in its dictionary.
        {"devil-unchecked", {{"lif", named("lif", lifFile(7, 5))}}},
        {"length-checked", {{"koala", lengthChecked(0, koalaFile())}, {"photo-cd", lengthChecked(1, photoCdHead())}}},
        {"decoder-reply",
         {{"picture", replyMessage(1, okReply(4, 3))},
          {"too-large", replyMessage(0, refusedReply(1, 40000, 40000))},
          {"out-of-memory", replyMessage(0, refusedReply(4, 9000, 9000), 3, 2, {{9000, 9000}})},
          {"took-too-long", replyMessage(0, refusedReply(5, 0, 0), 0xF8)}}},
        {"xpm-colours", {{"colours.xpm", xpmFile(4, 3)}}},
        {"settings-file", {{"tqStart.up", settingsRecord()}}},
        {"palette-file", {{"three.pal", paletteRecord()}}},
        {"kernel-file", {{"three.qif", kernelRecord(3)}, {"five.qif", kernelRecord(5)}}},
        {"selection-file", {{"three.rgn", selectionRecord()}}},
        {"snapshot-file", {{"b000100.dat", snapshotFile()}}},
    };
}

// ---- Seeds written by the libraries that write the formats ----

using tq::seeds::GifLayout;
using tq::seeds::GifPicture;
using tq::seeds::JpegLayout;
using tq::seeds::PngLayout;
using tq::seeds::TiffLayout;

// Every colour type at every depth PNG gives it, interlaced too, with
// transparency where a tRNS chunk can give it.
std::vector<Seed> pngLayouts()
{
    std::vector<Seed> out;
    const std::pair<int, std::vector<int>> kinds[] = {
        {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    for (const auto& [colour, depths] : kinds)
        for (const int depth : depths)
            for (const bool interlaced : {false, true}) {
                PngLayout l;
                l.colour = colour;
                l.depth = depth;
                l.interlaced = interlaced;
                l.w = 9;
                l.h = 7;
                l.transparent = colour == 0 || colour == 2 || colour == 3;
                const std::string name = "libpng-c" + std::to_string(colour) + "-d" + std::to_string(depth) +
                                         (interlaced ? "-adam7" : "") + (l.transparent ? "-trns" : "") + ".png";
                out.push_back({name, tq::seeds::libpngFile(l)});
            }
    return out;
}

// 8-bit RGB and RGBA as libpng makes them in every way it may: each filter
// alone and the best per row, every level and strategy zlib has, windows
// from 256 bytes to 32 KiB; a picture wide enough for its rows to reach
// past the smaller windows.
std::vector<Seed> pngStreams(bool interlacedToo)
{
    std::vector<Seed> out;
    const auto add = [&](const std::string& name, PngLayout l) {
        out.push_back({("libpng-" + name + ".png"), tq::seeds::libpngFile(l)});
    };
    const std::pair<const char*, int> filters[] = {{"none", PNG_FILTER_NONE}, {"sub", PNG_FILTER_SUB},
                                                   {"up", PNG_FILTER_UP},     {"average", PNG_FILTER_AVG},
                                                   {"paeth", PNG_FILTER_PAETH}, {"best", PNG_ALL_FILTERS}};
    for (const auto& [name, filter] : filters)
        for (const int colour : {2, 6}) {
            PngLayout l;
            l.colour = colour;
            l.filters = filter;
            add(std::string(colour == 2 ? "rgb" : "rgba") + "-" + name, l);
        }
    const std::pair<const char*, int> strategies[] = {
        {"filtered", Z_FILTERED}, {"huffman", Z_HUFFMAN_ONLY}, {"rle", Z_RLE}, {"fixed", Z_FIXED}};
    for (const auto& [name, strategy] : strategies) {
        PngLayout l;
        l.w = 40;
        l.h = 12;
        l.strategy = strategy;
        add(std::string("rgb-") + name, l);
    }
    for (const int level : {0, 1, 9}) {
        PngLayout l;
        l.w = 30;
        l.h = 10;
        l.level = level;
        add("rgb-level" + std::to_string(level), l);
    }
    for (const int bits : {8, 9, 12}) {
        PngLayout l;
        l.w = 200;
        l.h = 6;
        l.windowBits = bits;
        add("rgb-window" + std::to_string(bits), l);
    }
    if (interlacedToo) {
        PngLayout l;
        l.colour = 6;
        l.interlaced = true;
        add("rgba-adam7", l);
    }
    return out;
}

// Baseline JPEG of each sampling, grey and CMYK, progressive, arithmetic
// coded, with Huffman tables of its own, with restarts, of sides that do
// not fill their blocks.
std::vector<Seed> jpegLayouts()
{
    std::vector<Seed> out;
    const auto add = [&](const std::string& name, JpegLayout l) {
        out.push_back({("libjpeg-" + name + ".jpg"), tq::seeds::libjpegFile(l)});
    };
    JpegLayout l;
    l.hSample = l.vSample = 1;
    add("444", l);
    l = {};
    add("420", l);
    l.vSample = 1;
    add("422", l);
    l = {};
    l.components = 1;
    add("grey", l);
    l = {};
    l.components = 4;
    add("cmyk", l);
    l = {};
    l.progressive = true;
    l.w = 17;
    l.h = 9;
    add("progressive-17x9", l);
    l = {};
    l.arithmetic = true;
    add("arithmetic", l);
    l.progressive = true;
    add("arithmetic-progressive", l);
    l = {};
    l.optimised = true;
    l.restartBlocks = 1;
    l.w = 40;
    l.h = 24;
    add("optimised-restarts", l);
    l = {};
    l.w = 1;
    l.h = 1;
    add("1x1", l);
    return out;
}

// GIFs of every table size, interlaced, of pictures with tables of their
// own placed on a larger screen, transparent, commented, looping, several
// pictures, the older version.
std::vector<Seed> gifLayouts()
{
    std::vector<Seed> out;
    const auto add = [&](const std::string& name, const GifLayout& l) {
        out.push_back({("giflib-" + name + ".gif"), tq::seeds::giflibFile(l)});
    };
    for (const int bits : {1, 2, 3, 5, 8}) {
        GifLayout l;
        l.w = l.pictures[0].w = 7;
        l.h = l.pictures[0].h = 5;
        l.screenBits = bits;
        add("table" + std::to_string(bits), l);
    }
    GifLayout l;
    l.pictures[0].interlaced = true;
    l.pictures[0].h = l.h = 11;
    add("interlaced", l);
    l = {};
    l.screenBits = 0;
    l.pictures[0].localBits = 6;
    add("local-table", l);
    l = {};
    l.w = 12;
    l.h = 9;
    l.pictures = {GifPicture{5, 4, 0, 0, 0, false, true}, GifPicture{4, 3, 6, 4, 3, false, true}};
    l.comment = l.looping = true;
    add("two-pictures", l);
    l = {};
    l.gif89 = false;
    add("gif87a", l);
    l = {};
    l.w = l.pictures[0].w = 64;
    l.h = l.pictures[0].h = 64;
    l.screenBits = 8;
    add("table8-64x64", l);
    return out;
}

// TIFF as libtiff writes it: each compression, each photometric kind and
// depth the reader takes, planar, tiled, with the predictor, big-endian,
// BigTIFF, two pages.
std::vector<Seed> tiffLayouts()
{
    std::vector<Seed> out;
    const auto add = [&](const std::string& name, TiffLayout l) {
        out.push_back({("libtiff-" + name + ".tif"), tq::seeds::libtiffFile(l)});
    };
    const std::pair<const char*, int> compressions[] = {{"none", COMPRESSION_NONE},
                                                        {"lzw", COMPRESSION_LZW},
                                                        {"packbits", COMPRESSION_PACKBITS},
                                                        {"deflate", COMPRESSION_ADOBE_DEFLATE}};
    for (const auto& [name, compression] : compressions) {
        TiffLayout l;
        l.compression = compression;
        add(std::string("rgb-") + name, l);
    }
    TiffLayout l;
    l.photometric = PHOTOMETRIC_MINISWHITE;
    l.samples = 1;
    l.depth = 1;
    l.w = 13;
    add("bilevel", l);
    for (const int depth : {4, 8, 16}) {
        l = {};
        l.photometric = PHOTOMETRIC_MINISBLACK;
        l.samples = 1;
        l.depth = depth;
        add("grey" + std::to_string(depth), l);
    }
    for (const int depth : {4, 8}) {
        l = {};
        l.photometric = PHOTOMETRIC_PALETTE;
        l.samples = 1;
        l.depth = depth;
        add("palette" + std::to_string(depth), l);
    }
    l = {};
    l.depth = 16;
    add("rgb16", l);
    for (const int extra : {EXTRASAMPLE_ASSOCALPHA, EXTRASAMPLE_UNASSALPHA}) {
        l = {};
        l.samples = 4;
        l.extra = extra;
        add(extra == EXTRASAMPLE_ASSOCALPHA ? "rgba-associated" : "rgba", l);
    }
    l = {};
    l.photometric = PHOTOMETRIC_SEPARATED;
    l.samples = 4;
    add("cmyk", l);
    l = {};
    l.photometric = PHOTOMETRIC_YCBCR;
    l.compression = COMPRESSION_JPEG;
    l.w = l.h = 16;
    l.rowsPerStrip = 16;
    add("ycbcr-jpeg", l);
    l = {};
    l.planar = true;
    add("rgb-planar", l);
    l = {};
    l.tiled = true;
    l.w = 20;
    l.h = 18;
    l.compression = COMPRESSION_LZW;
    add("rgb-tiled-lzw", l);
    l = {};
    l.predictor = true;
    l.compression = COMPRESSION_LZW;
    add("rgb-lzw-predictor", l);
    l.compression = COMPRESSION_ADOBE_DEFLATE;
    add("rgb-deflate-predictor", l);
    l = {};
    l.bigEndian = true;
    add("rgb-big-endian", l);
    l = {};
    l.big = true;
    add("rgb-bigtiff", l);
    l = {};
    l.twoPages = true;
    add("rgb-two-pages", l);
    return out;
}

// Each of the files behind its extension, for the targets that read by
// extension.
std::vector<Seed> namedAs(const char* ext, const std::vector<Seed>& files)
{
    std::vector<Seed> out;
    for (const Seed& f : files) out.push_back({f.name, named(ext, f.bytes)});
    return out;
}

void add(std::vector<Seed>& to, const std::vector<Seed>& more) { to.insert(to.end(), more.begin(), more.end()); }

// The seeds of the desktop's files the program reads.
std::map<std::string, std::vector<Seed>> desktopSeeds()
{
    const auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    return {
        {"stamp-header",
         {{"bitmap", named("bmp", savedAs(FIF_BMP, 5, 3))},
          {"gif", named("gif", savedPaletted(FIF_GIF, 5, 4))},
          {"icon", named("ico", iconHolding(iconBitmap(4, 3), 4, 3))}}},
        {"user-dirs",
         {{"as-written", text("/home/ann\n# This file is written by xdg-user-dirs-update\n"
                              "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                              "XDG_TEMPLATES_DIR=\"$HOME/Templates\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
                              "XDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_PICTURES_DIR=\"/srv/pictures\"\n"
                              "XDG_VIDEOS_DIR=\"$HOME/My \\\"Videos\\\"\"\n")}}},
        {"bookmarks",
         {{"gtk", text("file:///home/ann/Projects Projects\nfile:///home/ann/My%20Pictures\n"
                       "sftp://host/srv files\nfile://localhost/mnt/data/ Data\n")}}},
        {"mountinfo",
         {{"kernel", text("/home/ann\n"
                          "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                          "40 22 0:35 / /proc rw,nosuid - proc proc rw\n"
                          "81 22 8:17 / /media/ann/USB\\040STICK rw,nosuid shared:40 - vfat /dev/sdb1 rw\n"
                          "82 22 8:18 / /mnt/data rw - ext4 /dev/sdb2 rw\n"
                          "83 22 8:2 /srv /home/ann/srv rw - ext4 /dev/sda2 rw\n"
                          "84 22 0:50 / /home/ann/Remote rw shared:50 master:3 - fuse.sshfs host: rw\n"
                          "85 22 0:51 / /home/ann/.cache/x rw - tmpfs tmpfs rw\n")}}},
        {"settings-store",
         {{"wallpaper", text("[Control Panel\\Desktop]\nTileWallpaper=1\nWallpaperStyle=0\n"
                             "Wallpaper=/home/ann/.local/share/talvex-quarlend/wall.bmp\n\n[Other\\Key]\nName=value\n")}}},
    };
}

// The encoders' seeds of every target whose parser reads their formats.
void addEncoderSeeds(std::map<std::string, std::vector<Seed>>& all)
{
    const std::vector<Seed> pngs = pngLayouts(), rgbPngs = pngStreams(false), jpegs = jpegLayouts(),
                            gifs = gifLayouts(), tiffs = tiffLayouts();
    std::vector<Seed> png16;
    for (const Seed& p : pngs)
        if (p.name.find("-d16") != std::string::npos) png16.push_back(p);
    add(all["png-file"], pngs);
    add(all["png-file"], rgbPngs);
    add(all["png-cut"], pngs);
    add(all["png-16"], png16);
    add(all["png-whole"], rgbPngs);
    add(all["png-whole-rows"], rgbPngs);
    add(all["png-rows"], pngStreams(true));
    for (const char* t : {"jpeg-check", "jpeg-frame", "jpeg-cut"}) add(all[t], jpegs);
    // The straight decode takes YCbCr and grey, not CMYK.
    for (const Seed& j : jpegs)
        if (j.name.find("cmyk") == std::string::npos) all["jpeg-straight"].push_back(j);
    for (const char* t : {"gif-check", "gif-file", "gif-straight", "stored-depth"}) add(all[t], gifs);
    for (const char* t : {"tiff-check", "tiff-cut", "tiff-decode", "tiff-straight"}) add(all[t], tiffs);
    // A PNG has no check of the program's: the decode behind the checks
    // does not take one.
    add(all["sides"], namedAs("png", pngs));
    for (const char* t : {"sides", "checked-decode"}) {
        add(all[t], namedAs("jpg", jpegs));
        add(all[t], namedAs("gif", gifs));
        add(all[t], namedAs("tif", tiffs));
    }
    // The bitmaps FreeImage writes: each depth, run-length coded.
    std::vector<Seed> bmps = {{"freeimage-rle8.bmp", savedPaletted(FIF_BMP, 7, 5, BMP_SAVE_RLE)},
                              {"freeimage-palette8.bmp", savedPaletted(FIF_BMP, 7, 5)},
                              {"freeimage-bits1.bmp", savedTwoColour(FIF_BMP, 9, 3)},
                              {"freeimage-grey.bmp", savedGrey(FIF_BMP, 6, 4)},
                              {"freeimage-rgb32.bmp", savedConverted(5, 3, FreeImage_ConvertTo32Bits, FIF_BMP)},
                              {"freeimage-rgb16.bmp", savedConverted(5, 3, FreeImage_ConvertTo16Bits565, FIF_BMP)}};
    for (const char* t : {"bmp-check", "stored-depth"}) add(all[t], bmps);
    // The program decodes the bit-field depths itself.
    add(all["bmp-pixels"], {bmps[5]});
    add(all["stored-depth"], {{"freeimage.ico", savedAs(FIF_ICO, 16, 16)}});
    std::vector<Seed> tgas = {{"freeimage-rle32.tga", savedConverted(5, 3, FreeImage_ConvertTo32Bits, FIF_TARGA, TARGA_SAVE_RLE)},
                              {"freeimage-palette.tga", savedPaletted(FIF_TARGA, 7, 5)},
                              {"freeimage-palette-rle.tga", savedPaletted(FIF_TARGA, 7, 5, TARGA_SAVE_RLE)}};
    add(all["tga-check"], tgas);
    // The program decodes the colour-mapped ones itself.
    add(all["tga-pixels"], {tgas[1], tgas[2]});
    add(all["pnm-check"], {{"freeimage-ascii.ppm", savedAs(FIF_PPM, 4, 3, PNM_SAVE_ASCII)},
                           {"freeimage-ascii.pgm", savedGrey(FIF_PGM, 4, 3, PNM_SAVE_ASCII)},
                           {"freeimage-ascii.pbm", savedTwoColour(FIF_PBM, 9, 2, PNM_SAVE_ASCII)}});
    for (auto& [target, files] : desktopSeeds()) add(all[target], files);
    // More streams for the inflate: fixed codes, runs, Huffman codes
    // alone, the smallest windows, chunks of one byte and of the library's
    // pieces.
    add(all["zlib-inflate"], {{"fixed", fedStream(rowBytes(3 * 700), 3, 6, {}, 15, Z_FIXED)},
                              {"rle", fedStream(rowBytes(2 * 3000), 2, 6, {}, 15, Z_RLE)},
                              {"window-512", fedStream(rowBytes(5 * 2000), 5, 9, {3}, 9)},
                              {"one-byte-chunks", fedStream(rowBytes(2 * 300), 2, 6, {1})},
                              {"library-pieces", fedStream(rowBytes(16 * 9000), 16, 1, {90, 91})},
                              // Longer than the inflate's window of the input,
                              // stored, and coded (six bits a byte).
                              {"stored-70k", fedStream(noiseBytes(70000), 7, 0)},
                              {"huffman-75k", fedStream(sixBitNoise(100000), 5, 6, {}, 15, Z_HUFFMAN_ONLY)}});
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\nwrites the seeds of every fuzz target into FOLDER/corpus/<target>/\n",
                     argv[0]);
        return 2;
    }
    FreeImage_Initialise();
    const std::filesystem::path root = argv[1];
    std::map<std::string, std::vector<Seed>> all = seeds();
    addEncoderSeeds(all);
    for (const auto& [target, files] : all) {
        const std::filesystem::path found = root / "found" / target;
        std::filesystem::create_directories(found);
        if (!std::filesystem::exists(found / ".gitkeep")) std::ofstream(found / ".gitkeep");
        const std::filesystem::path corpus = root / "corpus" / target;
        std::filesystem::create_directories(corpus);
        const tq::fuzzing::FuzzTarget* run = tq::fuzzing::fuzzTarget(target);
        if (!run) {
            std::fprintf(stderr, "no target %s\n", target.c_str());
            return 1;
        }
        for (const Seed& seed : files) {
            if (seed.bytes.empty()) {
                std::fprintf(stderr, "no seed %s/%s: its writer failed\n", target.c_str(), seed.name.c_str());
                return 1;
            }
            const tq::fuzzing::FuzzOutcome outcome = run->run(tq::ByteView(seed.bytes.data(), seed.bytes.size()));
            if (!outcome.taken || !outcome.broken.empty()) {
                std::fprintf(stderr, "left out %s/%s: %s\n", target.c_str(), seed.name.c_str(),
                             outcome.broken.empty() ? "its target refuses it" : outcome.broken.c_str());
                continue;
            }
            std::ofstream out(corpus / seed.name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(seed.bytes.data()), std::streamsize(seed.bytes.size()));
            if (!out) {
                std::fprintf(stderr, "cannot write %s/%s\n", target.c_str(), seed.name.c_str());
                return 1;
            }
        }
    }
    FreeImage_DeInitialise();
    return 0;
}
