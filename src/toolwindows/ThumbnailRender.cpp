#include "toolwindows/ThumbnailRender.h"

#include "core/PictureMemory.h"
#include "documentwindow/PictureRoutines.h"
#include "picturefiles/formats/PictureRouting.h"
#include "picturefiles/decoder/ReadPicture.h"

#include <algorithm>
#include <cmath>

namespace tq::browser {

namespace {

// A w x h picture all of one colour (red in the low byte), fourth byte 0.
DibRecord filled(int32_t w, int32_t h, int32_t colour)
{
    DibRecord rec;
    rec.width = std::max(1, w);
    rec.height = std::max(1, h);
    rec.header = BitsHeader::forDib(rec.width, rec.height);
    rec.bits.resize(4u * size_t(rec.width) * size_t(rec.height));
    const uint8_t px[4] = {uint8_t((colour >> 16) & 0xFF), uint8_t((colour >> 8) & 0xFF), uint8_t(colour & 0xFF), 0};
    for (size_t i = 0; i < rec.bits.size(); i += 4) std::copy(px, px + 4, rec.bits.begin() + std::ptrdiff_t(i));
    return rec;
}

void putPixel(DibRecord& rec, int32_t x, int32_t y, uint8_t grey)
{
    if (x < 0 || y < 0 || x >= rec.width || y >= rec.height) return;
    uint8_t* p = rec.row(y) + 4 * x;
    p[0] = p[1] = p[2] = grey;
}

// Refused as too large for a share of the budget, but within the whole of
// it: a picture to read alone.
bool fitsWhenAlone(const OpenedPixels& opened)
{
    const PictureRefusal& why = opened.refusal;
    return !opened.ok && why.kind == PictureRefusal::Kind::TooLarge && pictureSidesAllowed(why.width, why.height) &&
           pictureFitsMemory(why.width, why.height);
}

} // namespace

FitBox thumbnailBox(int32_t cellW, int32_t cellH) { return {cellW - kThumbMargin, cellH - kThumbMargin}; }

std::optional<ThumbnailSource> thumbnailSourceOf(OpenedPixels opened, const std::string& lowerExt)
{
    if (!opened.ok) return std::nullopt;
    const int named = thumbnailDepth(lowerExt);
    ThumbnailSource source;
    source.wholeWidth = opened.wholeWidth();
    source.wholeHeight = opened.wholeHeight();
    source.bitsPerPixel = named != 0 ? int16_t(named) : opened.bitsPerPixel;
    source.pixels = std::move(opened.pixels);
    return source;
}

std::optional<ThumbnailSource> decodeThumbnailSource(const std::string& path, const std::string& lowerExt,
                                                     FitBox box)
{
    // No reader here draws metafiles: a wmf or emf file is not decoded. A
    // cut-short file is refused as when it is opened, not shown with its
    // missing lines made up.
    PictureRequest request{path, lowerExt, {}};
    request.fit = box;
    return thumbnailSourceOf(readPicture(request), lowerExt);
}

ThumbnailReads::Read ThumbnailReads::readOf(int cell, const std::string& path, const std::string& lowerExt,
                                            bool alone) const
{
    PictureRequest request{path, lowerExt, {}};
    request.fit = box_;
    // The reads under way are decoded at once.
    if (!alone) request.budget = pictureMemoryBudget() / most();
    return Read{cell, path, lowerExt, PictureReading(request), alone, false, false, std::nullopt};
}

std::deque<ThumbnailReads::Read>::iterator ThumbnailReads::find(int cell)
{
    return std::find_if(reads_.begin(), reads_.end(), [cell](const Read& r) { return r.cell == cell; });
}

std::deque<ThumbnailReads::Read>::const_iterator ThumbnailReads::find(int cell) const
{
    return std::find_if(reads_.begin(), reads_.end(), [cell](const Read& r) { return r.cell == cell; });
}

bool ThumbnailReads::asked(int cell) const { return find(cell) != reads_.end(); }

bool ThumbnailReads::ask(int cell, const std::string& path, const std::string& lowerExt)
{
    if (asked(cell)) return true;
    if (reads_.size() >= most() || (!reads_.empty() && reads_.front().alone)) return false;
    reads_.push_back(readOf(cell, path, lowerExt, false));
    return true;
}

void ThumbnailReads::look()
{
    for (Read& r : reads_) {
        if (r.answered || r.wantsAlone) continue;
        r.answered = r.reading.answered();
        if (!r.answered || r.alone) continue;
        // A picture too large for a share of the budget may fit the whole
        // of it.
        OpenedPixels opened = r.reading.take();
        if (fitsWhenAlone(opened)) {
            r.answered = false;
            r.wantsAlone = true;
            continue;
        }
        r.answer = std::move(opened);
    }
    // Read alone once the reads before it are taken: the cells before it
    // are made first.
    if (!reads_.empty() && reads_.front().wantsAlone) {
        Read again = readOf(reads_.front().cell, reads_.front().path, reads_.front().lowerExt, true);
        reads_.clear();
        reads_.push_back(std::move(again));
    }
}

bool ThumbnailReads::answered(int cell) const
{
    const auto r = find(cell);
    return r != reads_.end() && r->answered;
}

bool ThumbnailReads::overtaken(int cell) const
{
    const auto r = find(cell);
    if (r == reads_.end() || r->answered || std::next(r) == reads_.end()) return false;
    return std::all_of(std::next(r), reads_.end(), [](const Read& later) { return later.answered; });
}

OpenedPixels ThumbnailReads::take(int cell, const std::string& path, const std::string& lowerExt)
{
    auto r = find(cell);
    if (r == reads_.end()) {
        // Read now with the whole budget: the others let go first.
        drop();
        return readOf(cell, path, lowerExt, true).reading.take();
    }
    // A read with a share, taken here when it has not answered yet, may
    // still be too large for its share: read again alone then.
    if (!r->answered && !r->alone) {
        std::optional<OpenedPixels> opened;
        if (!r->wantsAlone) opened = r->reading.take();
        if (!opened || fitsWhenAlone(*opened)) {
            drop();
            return readOf(cell, path, lowerExt, true).reading.take();
        }
        r->answered = true;
        r->answer = std::move(opened);
    }
    OpenedPixels opened = r->answer ? std::move(*r->answer) : r->reading.take();
    reads_.erase(r);
    return opened;
}

std::vector<int> ThumbnailReads::changes()
{
    std::vector<int> fds;
    for (Read& r : reads_)
        if (!r.answered) fds.push_back(r.reading.changes());
    return fds;
}

void thumbnailSize(int32_t pictureW, int32_t pictureH, int32_t cellW, int32_t cellH, int32_t& outW, int32_t& outH)
{
    mBitmap::FitSize(pictureW, pictureH, cellW - kThumbMargin, cellH - kThumbMargin, outW, outH);
}

namespace {

// The thumbnail of a picture of wholeW x wholeH from picture, the pixels
// read of it (the picture itself, or its reduction).
DibRecord thumbnailOf(const BitsBuffer& picture, int32_t wholeW, int32_t wholeH, int32_t cellW, int32_t cellH,
                      int16_t quality, int32_t background, ThumbnailBitmaps& bitmaps)
{
    int32_t w = 1, h = 1;
    thumbnailSize(wholeW, wholeH, cellW, cellH, w, h);
    DibRecord thumb = filled(w, h, background);
    const BitmapSurface box = BitmapSurface::topDown32(thumb.bits.data(), thumb.width, thumb.height);
    if (quality == 0) {
        bitmaps.ThumbAlphaDib.reset();
        // The bilinear height the picture whole gives, (w x H) \ W, whatever
        // the size of the pixels read.
        const int64_t bilinearH = wholeW > 0 ? int64_t(w) * wholeH / wholeW : 0;
        bitmaps.ThumbDib = bilinearH >= 1 ? cDIBSection::ResampleFrom(picture, w, int32_t(bilinearH)) : nullptr;
        if (bitmaps.ThumbDib) bitmaps.ThumbDib->PaintPicture(box, 0, 0, -1, -1, 0, 0, kRopSrcCopy, -1);
    } else {
        bitmaps.ThumbDib.reset();
        auto dib = std::make_unique<cAlphaDibSection>();
        dib->CreateFromPixels(picture);
        dib->SetAlpha(255);
        bitmaps.ThumbAlphaDib.reset();
        // The height the picture whole gives, (w x H) / W rounded up.
        const int64_t averagedH = wholeW > 0 ? (int64_t(w) * wholeH + wholeW - 1) / wholeW : 0;
        if (dib->Width() > 0 && dib->hdc() && averagedH >= 1 && averagedH <= kMaxPictureSide)
            bitmaps.ThumbAlphaDib = dib->AlphaResample(w, int32_t(averagedH));
        if (bitmaps.ThumbAlphaDib) bitmaps.ThumbAlphaDib->AlphaPaintPicture(box, 0, 0, -1, -1, 0, 0, 255);
    }
    return thumb;
}

} // namespace

DibRecord reduceToThumbnail(const BitsBuffer& picture, int32_t cellW, int32_t cellH, int16_t quality,
                            int32_t background, ThumbnailBitmaps& bitmaps)
{
    return thumbnailOf(picture, picture.width(), picture.height(), cellW, cellH, quality, background, bitmaps);
}

DibRecord reduceToThumbnail(const ThumbnailSource& source, int32_t cellW, int32_t cellH, int16_t quality,
                            int32_t background, ThumbnailBitmaps& bitmaps)
{
    return thumbnailOf(source.pixels, source.wholeWidth, source.wholeHeight, cellW, cellH, quality, background,
                       bitmaps);
}

DibRecord placeholderThumbnail(int32_t cellW, int32_t cellH, int32_t background)
{
    const int32_t w = std::max(1, cellW - kThumbMargin);
    const int32_t h = std::max(1, cellH - kThumbMargin);
    DibRecord rec = filled(w, h, background);
    constexpr uint8_t kLine = 0x80;
    for (int32_t x = 0; x < w; ++x) {
        putPixel(rec, x, 0, kLine);
        putPixel(rec, x, h - 1, kLine);
    }
    for (int32_t y = 0; y < h; ++y) {
        putPixel(rec, 0, y, kLine);
        putPixel(rec, w - 1, y, kLine);
    }
    // The two diagonals, one pixel a step along the longer side.
    const int32_t steps = std::max(w, h);
    for (int32_t i = 0; i < steps; ++i) {
        const int32_t x = steps > 1 ? int32_t(std::lrint(double(i) * (w - 1) / (steps - 1))) : 0;
        const int32_t y = steps > 1 ? int32_t(std::lrint(double(i) * (h - 1) / (steps - 1))) : 0;
        putPixel(rec, x, y, kLine);
        putPixel(rec, w - 1 - x, y, kLine);
    }
    return rec;
}

} // namespace tq::browser
