// A PNG of 16 bits a sample decoded straight into the block
// (decodePng16Straight, StraightDecodes.h), one row at a time through a
// line of the file's own samples, instead of FreeImage's 48- or 64-bit
// picture and its 32-bit copy beside the block.
//
// The library is set as FreeImage sets it for such a file, so the samples
// it hands over are the ones FreeImage's picture held: a gamma the file
// states corrected for a display of 2.2 at 16 bits (stripping to 8 bits
// first would round otherwise: the library then corrects through a table of
// fewer bits), and its benign errors taken as warnings. The program keeps
// each sample's high byte; a transparent colour or an alpha channel makes
// no pixel other than it is, so neither is expanded here. FreeImage's depth
// is told: 16 for grey, 48 for colour, 64 for either with alpha or a
// transparent colour (it expands those to 64 bits).
//
// An interlaced file is read pass by pass without the library's
// de-interlacing (which keeps a whole picture of 16-bit rows): each pass's
// own rows, as the library documents them, are put in their places.
//
// The library reports a failure by a long jump: everything between the
// jump's target and the library calls is plain data (the line is made
// before), so that no destructor is jumped over.
#include "picturefiles/decodes/StraightDecodes.h"

#include "picturefiles/decodes/StraightPngReader.h"

#include <cstring>
#include <optional>
#include <vector>

namespace tq {

using straight::PngErrors;
using straight::PngSource;
using straight::withPngReader;

namespace {

// Bytes a line of the widest kind takes: four samples of two bytes.
constexpr size_t kWidestPixel = 8;

// The high bytes of count pixels of `channels` 16-bit samples (big-endian,
// as the file keeps them) written every `step` pixels from d, as blue,
// green, red and a marker byte of 0.
void highBytesToPixels(const uint8_t* s, int channels, int count, uint32_t* d, int step)
{
    switch (channels) {
    case 1:
        for (int i = 0; i < count; ++i, s += 2, d += step) *d = uint32_t(s[0]) * 0x010101u;
        break;
    case 2:
        for (int i = 0; i < count; ++i, s += 4, d += step) *d = uint32_t(s[0]) * 0x010101u;
        break;
    case 3:
        for (int i = 0; i < count; ++i, s += 6, d += step)
            *d = uint32_t(s[4]) | uint32_t(s[2]) << 8 | uint32_t(s[0]) << 16;
        break;
    default:
        for (int i = 0; i < count; ++i, s += 8, d += step)
            *d = uint32_t(s[4]) | uint32_t(s[2]) << 8 | uint32_t(s[0]) << 16;
        break;
    }
}

StraightDecode decodePng16Rows(png_structp png, png_infop info, PngErrors& err, BitsBuffer& into, uint8_t* line,
                               size_t lineBytes, int16_t& depth)
{
    if (setjmp(err.failed)) return StraightDecode::Failed;
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    if (bitDepth != 16 || int64_t(w) != into.width() || int64_t(h) != into.height()) return StraightDecode::Declined;
    const bool colour = (colourType & PNG_COLOR_MASK_COLOR) != 0;
    const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    double fileGamma = 0;
    if (png_get_gAMA(png, info, &fileGamma)) png_set_gamma(png, 2.2, fileGamma);
    png_read_update_info(png, info);
    png_set_benign_errors(png, 1);
    const int channels = png_get_channels(png, info);
    if (channels < 1 || channels > 4 || png_get_rowbytes(png, info) > lineBytes) return StraightDecode::Failed;
    into.clearMargin();
    const bool interlaced = interlace == PNG_INTERLACE_ADAM7;
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        // A pass with no pixels has no rows in the stream.
        const int rows = interlaced ? int(PNG_PASS_ROWS(h, pass)) : int(h);
        const int cols = interlaced ? int(PNG_PASS_COLS(w, pass)) : int(w);
        if (rows == 0 || cols == 0) continue;
        const int x0 = interlaced ? int(PNG_PASS_START_COL(pass)) : 0;
        const int y0 = interlaced ? int(PNG_PASS_START_ROW(pass)) : 0;
        const int dx = interlaced ? 1 << PNG_PASS_COL_SHIFT(pass) : 1;
        const int dy = interlaced ? 1 << PNG_PASS_ROW_SHIFT(pass) : 1;
        for (int r = 0; r < rows; ++r) {
            png_read_row(png, line, nullptr);
            uint32_t* d = reinterpret_cast<uint32_t*>(into.row(y0 + r * dy)) + x0;
            highBytesToPixels(line, channels, cols, d, dx);
        }
    }
    png_read_end(png, info);
    depth = int16_t(alpha ? 64 : colour ? 48 : 16);
    return StraightDecode::Decoded;
}

} // namespace

bool png16Bits(const HandedBytes& input)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    uint8_t head[25];
    return input.read(0, head, sizeof head) == sizeof head && std::memcmp(head, kSignature, 8) == 0 &&
           std::memcmp(head + 12, "IHDR", 4) == 0 && head[24] == 16;
}

StraightDecode decodePng16Straight(const HandedBytes& input, const PictureFile* file, BitsBuffer& into,
                                   int16_t& depth)
{
    if (!into.allocated()) return StraightDecode::Declined;
    if (const std::optional<StraightDecode> whole = decodePng16Whole(input, file, into, depth)) return *whole;
    // The rows read the file again from its start.
    if (file) file->forgetAll();
    std::vector<uint8_t> line(kWidestPixel * size_t(into.width()));
    PngSource source{&input, file, 0, 0};
    StraightDecode result = StraightDecode::Declined;
    withPngReader(source, [&](png_structp png, png_infop info, PngErrors& err) {
        result = decodePng16Rows(png, info, err, into, line.data(), line.size(), depth);
        return true;
    });
    return result;
}

} // namespace tq
