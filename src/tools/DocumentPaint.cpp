/*
 * Paints into a document's pixel buffer, within a selection, and keeps a per-stroke map of the
 * pixels already touched. The constructor binds the buffer and the selection by reference, so both
 * must outlive the painter. Painting calls take their region from GetPaintRegion (the selection)
 * or wholePictureRegion. CreateDoneBitsTable starts a stroke by clearing the map, and
 * ensureDoneBits rebuilds it whenever the picture's size differs from the map's.
 */
#include "tools/DocumentPaint.h"

#include "core/Numeric.h"

#include <cstring>

namespace tq {

DocumentPaint::DocumentPaint(BitsBuffer& bits, const cBitRegion& selection) : bits_(bits), selection_(selection) {}

int32_t DocumentPaint::BitsGetPixel(int32_t X, int32_t Y) const
{
    // -1 when no buffer is allocated, 0 for a point outside the picture, otherwise the pixel's
    // colour built from its red, green and blue bytes (stored in blue, green, red order).
    if (!bits_.allocated()) return -1;
    if (X < 0 || Y < 0 || X >= bits_.width() || Y >= bits_.height()) return 0;
    const uint8_t* p = bits_.pixel(X, Y);
    return rgbColor(p[2], p[1], p[0]);
}

const Region* DocumentPaint::GetPaintRegion() const
{
    return selection_.walkRegion();
}

const Region* DocumentPaint::wholePictureRegion() const
{
    return selection_.RegionMain();
}

bool DocumentPaint::inRegion(const Region* rgn, int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= bits_.width() || y >= bits_.height()) return false;
    return rgn == nullptr || rgn->contains(x, y);
}

void DocumentPaint::CreateDoneBitsTable()
{
    const int32_t w = bits_.allocated() ? bits_.width() : 0;
    const int32_t h = bits_.allocated() ? bits_.height() : 0;
    // Three spare columns and rows beyond the picture, which DoneBits accepts up to width + 2 and
    // height + 2. For example, a 10 x 4 picture gives stride 13 and a map of 13 x 7 = 91 bytes.
    DoneStride_ = static_cast<size_t>(w) + 3;
    // A map of the same size is cleared in place: a stroke on a large
    // picture starts without a fresh allocation.
    const size_t size = DoneStride_ * (static_cast<size_t>(h) + 3);
    if (DoneBits_.size() == size)
        std::memset(DoneBits_.data(), 0, size);
    else
        DoneBits_.assign(size, 0);
    DoneWidth_ = w;
    DoneHeight_ = h;
}

void DocumentPaint::ensureDoneBits()
{
    if (DoneWidth_ != bits_.width() || DoneHeight_ != bits_.height()) CreateDoneBitsTable();
}

bool DocumentPaint::DoneBits(int32_t x, int32_t y) const
{
    // With no map yet, or a point outside it, the pixel counts as not done.
    if (DoneBits_.empty() || x < 0 || y < 0 || x > DoneWidth_ + 2 || y > DoneHeight_ + 2) return false;
    return DoneBits_[static_cast<size_t>(y) * DoneStride_ + static_cast<size_t>(x)] != 0;
}

} // namespace tq
