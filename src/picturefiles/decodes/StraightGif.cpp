// The common GIF decoded by giflib a row at a time straight into the block
// (gifAsTheLoaderReadsIt, GifPicture.h), in place of the platform's loader,
// which decodes it into a picture of its own that is then copied into the
// block.
//
// Taken: a first picture that fills the logical screen, drawn with a
// colour table (its own or the screen's), its codes starting 3 to 9 bits
// wide (a wider start giflib refuses; from 2 bits it widens them a code
// earlier than the loader). The loader draws such a picture's every
// pixel in the colour its index names, a transparent one too (the program
// drops the alpha), and its interlaced rows each come in their own pass,
// whatever it showed of them before (but for a picture of 3 or 4 rows,
// whose passes it takes in an order of its own: declined). Pixels coded
// past the picture it leaves out, as giflib does. An index past the table is the
// loader's own matter (a colour it makes up): the file is then declined,
// as it is when giflib refuses anything; the loader decodes it instead.
#include "picturefiles/decodes/GifPicture.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace tq {

namespace {

// How far behind the read the file's pages are let go: giflib reads in
// order, a sub-block at a time.
constexpr size_t kKeptBehind = size_t(1) << 20;

struct GifSource {
    ByteView bytes;
    const PictureFile* file;
    size_t at = 0;
    size_t forgotten = 0;
};

int readSource(GifFileType* gif, GifByteType* out, int n)
{
    auto* in = static_cast<GifSource*>(gif->UserData);
    const size_t take = std::min(size_t(std::max(n, 0)), in->bytes.size() - in->at);
    std::copy_n(in->bytes.data() + in->at, take, out);
    in->at += take;
    if (in->at >= in->forgotten + 2 * kKeptBehind) {
        in->forgotten = in->at - kKeptBehind;
        in->file->forgetBefore(in->bytes.data() + in->forgotten);
    }
    return int(take);
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int err = 0;
        DGifCloseFile(gif, &err);
    }
};

// Marks a colour the table does not hold: no pixel of the block has its
// fourth byte set.
constexpr uint32_t kPastTable = 0xFF000000u;

// Reads the first picture's descriptor, past the extensions before it;
// false when giflib refuses, or the file ends first. descriptor receives
// where in the file the descriptor lies.
bool readToFirstPicture(GifFileType* gif, size_t& descriptor)
{
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) != GIF_OK) return false;
        descriptor = static_cast<GifSource*>(gif->UserData)->at;
        if (record == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif) == GIF_OK;
        if (record != EXTENSION_RECORD_TYPE) return false;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
        while (block)
            if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
    }
}

} // namespace

std::optional<BitsBuffer> gifAsTheLoaderReadsIt(const PictureFile& file, const PixelsMaker& make)
{
    GifSource source{file.bytes(), &file};
    int err = 0;
    const std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, readSource, &err));
    size_t descriptor = 0;
    if (!gif || !readToFirstPicture(gif.get(), descriptor)) return std::nullopt;
    const GifImageDesc& desc = gif->Image;
    // Codes that start 2 bits wide giflib widens a code earlier than the
    // loader does (the check lets through the one code they read apart):
    // the code size follows the descriptor's 9 bytes and its own table.
    const ByteView bytes = file.bytes();
    const uint8_t flags = descriptor + 9 <= bytes.size() ? bytes[descriptor + 8] : 0;
    const size_t codeSizeAt = descriptor + 9 + ((flags & 0x80) ? size_t(3) << ((flags & 7) + 1) : 0);
    if (codeSizeAt >= bytes.size() || bytes[codeSizeAt] < 2) return std::nullopt;
    const int w = gif->SWidth, h = gif->SHeight;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide || desc.Left != 0 || desc.Top != 0 ||
        desc.Width != w || desc.Height != h || !map)
        return std::nullopt;
    // The loader takes the rows of an interlaced picture of 3 or 4 rows in
    // an order of its own (after the first, the third before the second).
    if (desc.Interlace && (h == 3 || h == 4)) return std::nullopt;
    std::array<uint32_t, 256> colours;
    colours.fill(kPastTable);
    for (int i = 0; i < std::min(map->ColorCount, 256); ++i)
        colours[size_t(i)] =
            uint32_t(map->Colors[i].Blue) | uint32_t(map->Colors[i].Green) << 8 | uint32_t(map->Colors[i].Red) << 16;
    BitsBuffer bits;
    std::vector<GifPixelType> line;
    try {
        bits = make(w, h);
        line.resize(size_t(w));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
    bits.clearMargin();
    // The rows in the order the file holds them: an interlaced picture's
    // every eighth from the first, every eighth from the fifth, every
    // fourth from the third, then every second from the second.
    static constexpr int kFirst[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    const int passes = desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = desc.Interlace ? kFirst[pass] : 0; y < h; y += desc.Interlace ? kStep[pass] : 1) {
            if (DGifGetLine(gif.get(), line.data(), w) != GIF_OK) return std::nullopt;
            uint32_t* d = reinterpret_cast<uint32_t*>(bits.row(y));
            uint32_t seen = 0;
            for (int x = 0; x < w; ++x) seen |= d[x] = colours[line[size_t(x)]];
            if (seen & kPastTable) return std::nullopt;
        }
    return bits;
}

} // namespace tq
