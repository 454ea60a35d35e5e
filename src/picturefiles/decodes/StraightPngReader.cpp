// The PNG library's reading of handed bytes for the straight decodes
// (StraightPngReader.h): the source that feeds it in order and lets the
// file's pages go behind the read, and its failure and warning callbacks.
#include "picturefiles/decodes/StraightPngReader.h"

#include "picturefiles/decodes/StraightDecodeParts.h"

namespace tq::straight {

void forgetBehind(const HandedBytes& input, const PictureFile* file, uint64_t at, uint64_t& forgotten)
{
    if (!file || at < forgotten + 2 * kKeptBehind) return;
    forgotten = at - kKeptBehind;
    const uint64_t before = forgotten;
    uint64_t start = 0;
    for (size_t i = 0; i < input.pieceCount(); ++i) {
        const ByteView piece = input.piece(i);
        if (before < start + piece.size()) {
            file->forgetBefore(piece.data() + (before - start));
            return;
        }
        start += piece.size();
    }
}

bool straightPngKind(int bitDepth, int colourType, bool transparent)
{
    return bitDepth == 8 && (colourType == PNG_COLOR_TYPE_RGB || colourType == PNG_COLOR_TYPE_RGB_ALPHA) &&
           !transparent;
}

void pngRead(png_structp png, png_bytep out, size_t n)
{
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (src->input->read(src->at, out, n) != n) png_error(png, "Read Error");
    src->at += n;
    forgetBehind(*src->input, src->file, src->at, src->forgotten);
}

[[noreturn]] void pngFail(png_structp png, png_const_charp)
{
    std::longjmp(static_cast<PngErrors*>(png_get_error_ptr(png))->failed, 1);
}

void pngWarning(png_structp, png_const_charp) {}

} // namespace tq::straight
