#include "picturefiles/StraightDecodes.h"

// The libraries report a failure by a long jump: everything between the
// jump's target and the library calls below is plain data, so that no
// destructor is jumped over.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

namespace tq {

namespace {

// How far behind the read the file's pages are let go: the libraries read
// in order, and look back at most a little.
constexpr size_t kKeptBehind = size_t(1) << 20;

// Sets the fourth byte of each of the w pixels of row to 0, the mark of a
// pixel of the picture (a library writes 255 or the alpha there).
void clearMarkers(uint8_t* row, int w)
{
    uint32_t* p = reinterpret_cast<uint32_t*>(row);
    for (int x = 0; x < w; ++x) p[x] &= 0x00FFFFFFu;
}

// ---- JPEG -------------------------------------------------------------------

struct JpegSource {
    jpeg_source_mgr pub;
    const HandedBytes* input;
    const PictureFile* file;
    size_t next;   // the piece to hand the library next
};

void jpegInit(j_decompress_ptr) {}

// The next piece; at the end, a fake end-of-image marker after the
// library's own warning, as every source of the library does.
boolean jpegFill(j_decompress_ptr cinfo)
{
    static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    if (src->file && src->next > 0) {
        const ByteView done = src->input->piece(src->next - 1);
        if (done.size() > kKeptBehind) src->file->forgetBefore(done.data() + done.size() - kKeptBehind);
    }
    while (src->next < src->input->pieceCount() && src->input->piece(src->next).empty()) ++src->next;
    if (src->next >= src->input->pieceCount()) {
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->pub.next_input_byte = kEnd;
        src->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    const ByteView piece = src->input->piece(src->next++);
    src->pub.next_input_byte = piece.data();
    src->pub.bytes_in_buffer = piece.size();
    return TRUE;
}

void jpegSkip(j_decompress_ptr cinfo, long count)
{
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    while (count > 0) {
        if (size_t(count) <= src->pub.bytes_in_buffer) {
            src->pub.next_input_byte += count;
            src->pub.bytes_in_buffer -= size_t(count);
            return;
        }
        count -= long(src->pub.bytes_in_buffer);
        src->pub.bytes_in_buffer = 0;
        jpegFill(cinfo);
    }
}

void jpegTerm(j_decompress_ptr) {}

struct JpegErrors {
    jpeg_error_mgr pub;
    std::jmp_buf failed;
    bool cutShort;   // the coded data stopped before the picture's end
};

[[noreturn]] void jpegFail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->failed, 1); }

// Warnings are counted, never printed; the two that say the coded data
// stopped early mark the decode as cut short, whichever warning came first.
void jpegMessage(j_common_ptr cinfo, int level)
{
    auto* err = reinterpret_cast<JpegErrors*>(cinfo->err);
    if (level >= 0) return;
    if (err->pub.msg_code == JWRN_JPEG_EOF || err->pub.msg_code == JWRN_HIT_MARKER) err->cutShort = true;
    ++err->pub.num_warnings;
}

// The decode proper, in a function of plain data only (see the head).
StraightDecode decodeJpeg(jpeg_decompress_struct& cinfo, JpegErrors& err, BitsBuffer& into, int16_t& depth)
{
    if (setjmp(err.failed)) return StraightDecode::Failed;
    jpeg_read_header(&cinfo, TRUE);
    // Grey and three-component pictures only; inks and their kin go to
    // FreeImage, which turns them into colours its own way.
    if (cinfo.num_components != 1 && cinfo.num_components != 3) return StraightDecode::Declined;
    if (cinfo.jpeg_color_space != JCS_GRAYSCALE && cinfo.jpeg_color_space != JCS_YCbCr &&
        cinfo.jpeg_color_space != JCS_RGB)
        return StraightDecode::Declined;
    // FreeImage's accurate reading: the exact integer transform and
    // smooth upsampling (the library's defaults).
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = TRUE;
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_calc_output_dimensions(&cinfo);
    if (int(cinfo.output_width) != into.width() || int(cinfo.output_height) != into.height())
        return StraightDecode::Declined;
    jpeg_start_decompress(&cinfo);
    into.clearMargin();
    while (cinfo.output_scanline < cinfo.output_height) {
        uint8_t* row = into.row(int(cinfo.output_scanline));
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) return StraightDecode::Failed;
        clearMarkers(row, into.width());
    }
    jpeg_finish_decompress(&cinfo);
    if (err.cutShort) return StraightDecode::Failed;
    depth = cinfo.num_components == 1 ? 8 : 24;
    return StraightDecode::Decoded;
}

// ---- PNG --------------------------------------------------------------------

struct PngSource {
    const HandedBytes* input;
    const PictureFile* file;
    uint64_t at;
    uint64_t forgotten;   // how far into the stream the file was let go
};

void pngRead(png_structp png, png_bytep out, size_t n)
{
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (src->input->read(src->at, out, n) != n) png_error(png, "Read Error");
    src->at += n;
    // Each megabyte, the file's pages more than a megabyte behind are let
    // go (the pieces lie in the file in order).
    if (!src->file || src->at < src->forgotten + 2 * kKeptBehind) return;
    src->forgotten = src->at - kKeptBehind;
    uint64_t start = 0;
    for (size_t i = 0; i < src->input->pieceCount(); ++i) {
        const ByteView piece = src->input->piece(i);
        if (src->forgotten < start + piece.size()) {
            src->file->forgetBefore(piece.data() + (src->forgotten - start));
            return;
        }
        start += piece.size();
    }
}

struct PngErrors {
    std::jmp_buf failed;
};

[[noreturn]] void pngFail(png_structp png, png_const_charp)
{
    std::longjmp(static_cast<PngErrors*>(png_get_error_ptr(png))->failed, 1);
}

void pngWarning(png_structp, png_const_charp) {}

StraightDecode decodePng(png_structp png, png_infop info, PngErrors& err, BitsBuffer& into, int16_t& depth)
{
    if (setjmp(err.failed)) return StraightDecode::Failed;
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    if (bitDepth != 8 || (colourType != PNG_COLOR_TYPE_RGB && colourType != PNG_COLOR_TYPE_RGB_ALPHA))
        return StraightDecode::Declined;
    if (png_get_valid(png, info, PNG_INFO_tRNS)) return StraightDecode::Declined;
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
    into.clearMargin();
    // An interlaced picture's passes each add their pixels to rows the
    // earlier ones wrote. The filler of a picture without alpha is already
    // the mark; alpha is cleared from a row once its last pass is in.
    const bool alpha = colourType == PNG_COLOR_TYPE_RGB_ALPHA;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < into.height(); ++y) {
            png_read_row(png, into.row(y), nullptr);
            if (alpha && pass == passes - 1) clearMarkers(into.row(y), into.width());
        }
    png_read_end(png, nullptr);
    depth = colourType == PNG_COLOR_TYPE_RGB ? 24 : 32;
    return StraightDecode::Decoded;
}

} // namespace

StraightDecode decodeJpegStraight(const HandedBytes& input, const PictureFile* file, BitsBuffer& into, int16_t& depth)
{
    if (!into.allocated()) return StraightDecode::Declined;
    jpeg_decompress_struct cinfo{};
    JpegErrors err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegFail;
    err.pub.emit_message = jpegMessage;
    jpeg_create_decompress(&cinfo);
    JpegSource source{};
    source.pub.init_source = jpegInit;
    source.pub.fill_input_buffer = jpegFill;
    source.pub.skip_input_data = jpegSkip;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = jpegTerm;
    source.input = &input;
    source.file = file;
    cinfo.src = &source.pub;
    const StraightDecode result = decodeJpeg(cinfo, err, into, depth);
    jpeg_destroy_decompress(&cinfo);
    return result;
}

StraightDecode decodePngStraight(const HandedBytes& input, const PictureFile* file, BitsBuffer& into, int16_t& depth)
{
    if (!into.allocated()) return StraightDecode::Declined;
    PngErrors err{};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, pngFail, pngWarning);
    if (!png) return StraightDecode::Declined;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return StraightDecode::Declined;
    }
    PngSource source{&input, file, 0, 0};
    png_set_read_fn(png, &source, pngRead);
    const StraightDecode result = decodePng(png, info, err, into, depth);
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
}

} // namespace tq
