// The straight decode of a JPEG (decodeJpegStraight): the library's source
// over the handed bytes, its quiet error handling, and the decode of grey
// and three-component pictures row by row into the document's buffer.
//
// The library reports a failure by a long jump: everything between the
// jump's target and the library calls below is plain data, so that no
// destructor is jumped over.
#include "picturefiles/decodes/StraightDecodes.h"

#include "picturefiles/decodes/StraightDecodeParts.h"

#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace tq {

using straight::clearMarkers;
using straight::kKeptBehind;

namespace {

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
    // The picture whole, or reduced to the block's size where a scaled
    // decode gives that size (a half, a quarter or an eighth of each side,
    // rounded up): the library then computes fewer samples of each block of
    // the coded picture, and an eighth takes only their averages.
    for (const unsigned by : {1u, 2u, 4u, 8u}) {
        cinfo.scale_num = 1;
        cinfo.scale_denom = by;
        jpeg_calc_output_dimensions(&cinfo);
        if (int(cinfo.output_width) == into.width() && int(cinfo.output_height) == into.height()) break;
    }
    if (int(cinfo.output_width) != into.width() || int(cinfo.output_height) != into.height())
        return StraightDecode::Declined;
    jpeg_start_decompress(&cinfo);
    // The margins are cleared row by row beside the decoded rows, in one
    // pass down the block, rather than in a pass of their own ahead of the
    // decode that would go over every page of the block once more.
    bool cutShort = false;
    into.writeRows([&](int, uint8_t* row) {
        if (cutShort) return;
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) {
            cutShort = true;
            return;
        }
        clearMarkers(row, into.width());
    });
    if (cutShort) return StraightDecode::Failed;
    jpeg_finish_decompress(&cinfo);
    if (err.cutShort) return StraightDecode::Failed;
    depth = cinfo.num_components == 1 ? 8 : 24;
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

} // namespace tq
