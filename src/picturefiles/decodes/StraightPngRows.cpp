// The straight decode of a PNG (decodePngStraight) and the way it falls
// back to: the PNG library's decode row by row (decodePngByRows), whose
// answer every stream gets that the whole-data decode
// (StraightPngWhole.cpp) does not take.
//
// The library reports a failure by a long jump: everything between the
// jump's target and the library calls below is plain data, so that no
// destructor is jumped over.
#include "picturefiles/decodes/StraightDecodes.h"

#include "picturefiles/decodes/StraightDecodeParts.h"
#include "picturefiles/decodes/StraightPngReader.h"

#include <optional>

namespace tq {

using straight::clearMarkers;
using straight::PngErrors;
using straight::PngSource;
using straight::straightPngKind;
using straight::withPngReader;

namespace {

StraightDecode decodePngRows(png_structp png, png_infop info, PngErrors& err, BitsBuffer& into, int16_t& depth)
{
    if (setjmp(err.failed)) return StraightDecode::Failed;
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    if (!straightPngKind(bitDepth, colourType, png_get_valid(png, info, PNG_INFO_tRNS) != 0))
        return StraightDecode::Declined;
    // A gamma the file states is corrected for a display of 2.2, as
    // FreeImage has the library do.
    double fileGamma = 0;
    if (png_get_gAMA(png, info, &fileGamma)) png_set_gamma(png, 2.2, fileGamma);
    if (int64_t(w) != into.width() || int64_t(h) != into.height()) return StraightDecode::Declined;
    // Blue, green, red and a fourth byte, as a document keeps them.
    png_set_bgr(png);
    if (colourType == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // An interlaced picture's passes each add their pixels to rows the
    // earlier ones wrote. The filler of a picture without alpha is already
    // the mark; alpha is cleared from a row once its last pass is in. A
    // plain picture's margins are cleared beside each row as it is written
    // (one pass down the block).
    const bool alpha = colourType == PNG_COLOR_TYPE_RGB_ALPHA;
    if (passes == 1) {
        into.writeRows([&](int, uint8_t* row) {
            png_read_row(png, row, nullptr);
            if (alpha) clearMarkers(row, into.width());
        });
    } else {
        into.clearMargin();
        for (int pass = 0; pass < passes; ++pass)
            for (int y = 0; y < into.height(); ++y) {
                png_read_row(png, into.row(y), nullptr);
                if (alpha && pass == passes - 1) clearMarkers(into.row(y), into.width());
            }
    }
    png_read_end(png, nullptr);
    depth = colourType == PNG_COLOR_TYPE_RGB ? 24 : 32;
    return StraightDecode::Decoded;
}

} // namespace

StraightDecode decodePngStraight(const HandedBytes& input, const PictureFile* file, BitsBuffer& into, int16_t& depth)
{
    if (!into.allocated()) return StraightDecode::Declined;
    if (png16Bits(input)) return decodePng16Straight(input, file, into, depth);
    if (const std::optional<StraightDecode> whole = decodePngWhole(input, file, into, depth)) return *whole;
    // The rows read the file again from its start.
    if (file) file->forgetAll();
    return decodePngByRows(input, file, into, depth);
}

StraightDecode decodePngByRows(const HandedBytes& input, const PictureFile* file, BitsBuffer& into, int16_t& depth)
{
    if (!into.allocated()) return StraightDecode::Declined;
    PngSource source{&input, file, 0, 0};
    StraightDecode result = StraightDecode::Declined;
    withPngReader(source, [&](png_structp png, png_infop info, PngErrors& err) {
        result = decodePngRows(png, info, err, into, depth);
        return true;
    });
    return result;
}

} // namespace tq
