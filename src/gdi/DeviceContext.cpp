/*
 * Draws into a 32-bit QImage: in memory mode it is the selected bitmap's image, otherwise an
 * external image handed in at construction. Every drawing call first limits itself to visibleArea,
 * which is the surface bounds cut by the optional clip. Pens, brushes and outlines are turned into
 * a Region of half-open spans, and each covered pixel is then combined with the surface by a
 * binary mix mode (mix2) or a ternary raster operation (mix3). Selected pens, brushes, fonts and
 * bitmaps are counted in selections_, and a non-stock bitmap's selectedIn_ ties it to one context.
 * Text is drawn through QPainter and needs a GUI application.
 */
#include "gdi/DeviceContext.h"

#include "gdi/SystemColours.h"
#include "platform/SystemColors.h"
#include "core/BitsBuffer.h"
#include "gdi/DrawingRegistry.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace tq::gdi {

namespace {

// Holds the contexts made by createCompatible; destroy and isLive consult it, so destroy never
// deletes a pointer that did not come from createCompatible.
std::unordered_set<const void*>& createdContexts() { return drawingRegistry().contexts; }

// Font metrics and QPainter text need a QGuiApplication, so the text calls return empty or zero
// results when there is none.
bool hasGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// Views a scan line as 32-bit pixels; callers rely on the surface having one of the 4-byte
// formats, which the external-surface constructor enforces.
inline uint32_t* rowOf(QImage* image, int32_t y) { return reinterpret_cast<uint32_t*>(image->scanLine(y)); }
inline const uint32_t* rowOf(const QImage* image, int32_t y)
{
    return reinterpret_cast<const uint32_t*>(image->constScanLine(y));
}

// Any empty overlap becomes a default RectI. For example, {0,0,10,10} and {5,5,20,20} give
// {5,5,10,10}, while disjoint rectangles give {}.
RectI intersect(const RectI& a, const RectI& b)
{
    RectI r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
    if (r.isEmpty()) return {};
    return r;
}

// Right and bottom are exclusive, and the sums are taken in 64 bits and capped at INT32_MAX so
// they cannot overflow: x = INT32_MAX - 2 with w = 10 gives right = INT32_MAX.
RectI rectOfSize(int32_t x, int32_t y, int32_t w, int32_t h)
{
    return RectI{x, y, static_cast<int32_t>(std::min<int64_t>(int64_t(x) + w, INT32_MAX)),
                 static_cast<int32_t>(std::min<int64_t>(int64_t(y) + h, INT32_MAX))};
}

// Byte 2 of rop is a truth table indexed by (p << 2 | s << 1 | d), as mix3 reads it. The pattern
// is index bit 2, so the result depends on it exactly when table bits 4..7 differ from bits 0..3.
// Table 0xF0 (result = p) has nibbles F and 0, so it uses the pattern.
bool usesPattern(uint32_t rop)
{
    const uint32_t b = (rop >> 16) & 0xFF;
    return ((b >> 4) & 0x0F) != (b & 0x0F);
}
// The source is index bit 1, so bits 2,3,6,7 shifted down are compared with bits 0,1,4,5 under
// mask 0x33. For table 0xF0 the two sides are 0x3C & 0x33 = 0x30 and 0xF0 & 0x33 = 0x30, which are
// equal, so no source is needed.
bool usesSource(uint32_t rop)
{
    const uint32_t b = (rop >> 16) & 0xFF;
    return ((b >> 2) & 0x33) != (b & 0x33);
}

// The pixel a brush puts at device (x, y), or false where it leaves the
// surface alone.
struct BrushSource {
    const Brush* brush = nullptr;
    uint32_t fore = 0, back = 0;
    bool gapsKept = false;   // hatch gaps in transparent mode

    // Blits pass forBlit, so within a raster operation a hatched brush yields a pixel everywhere
    // and never leaves gaps.
    BrushSource(const Brush* b, const DeviceContext& dc, bool forBlit) : brush(b)
    {
        if (!b) return;
        if (b->style == kBrushPattern) {
            fore = pixelOf(dc.textColour);
            back = pixelOf(dc.backColour);
        } else {
            fore = pixelOf(b->colour);
            back = pixelOf(dc.backColour);
            gapsKept = b->style == kBrushHatched && !forBlit && dc.backMode == kTransparent;
        }
    }
    bool none() const { return !brush || brush->style == kBrushNull; }
    bool solid() const { return brush && brush->style == kBrushSolid; }
    // The caller must check none() first, because brush is dereferenced without a test. In a
    // pattern brush a set bit gives back and a clear bit gives fore. An unknown style gives false,
    // and the pixel is then left alone.
    bool at(int32_t x, int32_t y, uint32_t& px) const
    {
        switch (brush->style) {
        case kBrushSolid: px = fore; return true;
        case kBrushHatched:
            if (brush->pattern.bit(x, y)) { px = fore; return true; }
            if (gapsKept) return false;
            px = back;
            return true;
        case kBrushPattern: px = brush->pattern.bit(x, y) ? back : fore; return true;
        default: return false;
        }
    }
};

// Dash lengths (on, off, on, off...) of the one-pixel pen styles.
std::span<const int32_t> dashesOf(int32_t style)
{
    // Lengths count penLine steps. Styles not listed here get an empty span, and penLine then
    // draws every step.
    static const int32_t dash[] = {18, 6};
    static const int32_t dot[] = {3, 3};
    static const int32_t dashDot[] = {9, 6, 3, 6};
    static const int32_t dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
    case kPenDash: return dash;
    case kPenDot: return dot;
    case kPenDashDot: return dashDot;
    case kPenDashDotDot: return dashDotDot;
    default: return {};
    }
}

// The pixels whose centres a filled path covers.
Region pathCoverage(const QPainterPath& outline)
{
    // The box is grown by one pixel on each side so that edge pixels are not lost to rounding. A
    // mask above 2^28 pixels, or one that fails to allocate, gives an empty region instead.
    const QRect box = outline.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    if (box.isEmpty() || int64_t(box.width()) * box.height() > int64_t(1) << 28) return {};
    QImage mask(box.size(), QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull()) return {};
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(-box.topLeft());
        p.fillPath(outline, Qt::black);
    }
    // Each row becomes one band of half-open spans in device coordinates, built from runs of
    // non-zero mask pixels; rows with no coverage add no band.
    std::vector<Region::Band> bands;
    for (int32_t y = 0; y < mask.height(); ++y) {
        const uint32_t* row = rowOf(&mask, y);
        std::vector<Region::Span> spans;
        for (int32_t x = 0; x < mask.width();) {
            if (!row[x]) { ++x; continue; }
            const int32_t x0 = x;
            while (x < mask.width() && row[x]) ++x;
            spans.push_back({box.left() + x0, box.left() + x});
        }
        if (!spans.empty()) bands.push_back({box.top() + y, box.top() + y + 1, std::move(spans)});
    }
    return Region::fromBands(std::move(bands));
}

// Caps are always round; the join is chosen by the caller, round for lines and miter for
// rectangles.
Region strokeCoverage(const QPainterPath& path, int32_t width, Qt::PenJoinStyle join)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(join);
    return pathCoverage(stroker.createStroke(path));
}

// A system colour that is not available falls back to 0.
uint32_t systemPixel(int32_t index)
{
    return pixelOf(static_cast<uint32_t>(systemColor(index).value_or(0)));
}

} // namespace

// The low four bits of mode - 1 form a truth table over (p, d): bit 3 keeps p & d, bit 2 keeps p &
// ~d, bit 1 keeps ~p & d and bit 0 keeps ~p & ~d. Mode 13 gives t = 12, so r = p. Mode 1 gives 0
// and mode 16 gives all ones.
uint32_t mix2(int32_t mode, uint32_t p, uint32_t d)
{
    const uint32_t t = static_cast<uint32_t>(mode - 1) & 0xF;
    uint32_t r = 0;
    if (t & 8) r |= p & d;
    if (t & 4) r |= p & ~d;
    if (t & 2) r |= ~p & d;
    if (t & 1) r |= ~p & ~d;
    return r;
}

// Bit i of the table adds the minterm where p, s and d equal bits 2, 1 and 0 of i. It works on all
// 32 bits at once, so callers OR in 0xFF000000 afterwards to keep alpha opaque.
uint32_t mix3(uint32_t rop, uint32_t p, uint32_t s, uint32_t d)
{
    const uint32_t b = (rop >> 16) & 0xFF;
    uint32_t r = 0;
    for (uint32_t i = 0; i < 8; ++i) {
        if (!((b >> i) & 1)) continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r;
}

// ---- Life ------------------------------------------------------------------

DeviceContext::DeviceContext() : memory_(true)
{
    // Stock objects are installed directly, without going through select's counting.
    pen_ = stockBlackPen();
    brush_ = stockWhiteBrush();
    font_ = stockSystemFont();
    bitmap_ = stockBitmap();
}

DeviceContext::DeviceContext(QImage* surface) : external_(surface)
{
    pen_ = stockBlackPen();
    brush_ = stockWhiteBrush();
    font_ = stockSystemFont();
    // Any other format is converted in place to RGB32, which replaces the caller's QImage so that
    // rowOf's 32-bit view holds.
    if (external_ && !external_->isNull() && external_->format() != QImage::Format_RGB32 &&
        external_->format() != QImage::Format_ARGB32 && external_->format() != QImage::Format_ARGB32_Premultiplied)
        *external_ = external_->convertToFormat(QImage::Format_RGB32);
}

DeviceContext::~DeviceContext()
{
    // Gives back the counts taken by select, and breaks the bitmap's link only when the link
    // points to this context.
    for (Object* o : {static_cast<Object*>(pen_), static_cast<Object*>(brush_), static_cast<Object*>(font_),
                      static_cast<Object*>(bitmap_)})
        if (o && o->selections_ > 0) --o->selections_;
    if (bitmap_ && bitmap_->selectedIn_ == this) bitmap_->selectedIn_ = nullptr;
}

// The argument is ignored. The new context is in memory mode with the stock bitmap, and it is
// registered so that destroy will accept it.
DeviceContext* DeviceContext::createCompatible(DeviceContext*)
{
    auto* dc = new DeviceContext();
    createdContexts().insert(dc);
    return dc;
}

bool DeviceContext::destroy(DeviceContext* dc)
{
    // Returns false for null or unregistered pointers, so a second destroy of the same pointer
    // returns false instead of deleting again.
    if (!dc || !createdContexts().count(dc)) return false;
    createdContexts().erase(dc);
    delete dc;
    return true;
}

bool DeviceContext::isLive(const DeviceContext* dc) { return dc && createdContexts().count(dc) > 0; }

QImage* DeviceContext::surface()
{
    // In memory mode a missing bitmap means no surface. An external surface may itself be null.
    if (memory_) return bitmap_ ? &bitmap_->image : nullptr;
    return external_;
}

// Only forwards through const_cast; surface() changes nothing.
const QImage* DeviceContext::surface() const { return const_cast<DeviceContext*>(this)->surface(); }

int32_t DeviceContext::width() const
{
    const QImage* s = surface();
    return s ? s->width() : 0;
}

int32_t DeviceContext::height() const
{
    const QImage* s = surface();
    return s ? s->height() : 0;
}

// Returns the previously selected object of the same kind, or null when the object is unusable or
// refused. Selecting the object that is already selected returns it and leaves the counts as they
// were.
Object* DeviceContext::select(Object* object)
{
    if (!isUsable(object)) return nullptr;
    // The old object's count drops only while it is positive, which matches the stock objects the
    // constructors install uncounted.
    auto swap = [&](auto*& slot, auto* next) -> Object* {
        Object* previous = slot;
        if (previous == next) return previous;
        if (previous && previous->selections_ > 0) --previous->selections_;
        ++next->selections_;
        slot = next;
        return previous;
    };
    switch (object->type()) {
    case ObjectType::Pen: return swap(pen_, static_cast<Pen*>(object));
    case ObjectType::Brush: return swap(brush_, static_cast<Brush*>(object));
    case ObjectType::Font: return swap(font_, static_cast<Font*>(object));
    case ObjectType::Bitmap: {
        auto* bmp = static_cast<Bitmap*>(object);
        // Bitmaps can go only into memory contexts. A non-stock bitmap already held by another
        // context is refused, while stock bitmaps may be shared. The old bitmap's link is cleared
        // before the swap.
        if (!memory_) return nullptr;
        if (!bmp->isStock() && bmp->selectedIn_ && bmp->selectedIn_ != this) return nullptr;
        Bitmap* previous = bitmap_;
        if (previous && previous->selectedIn_ == this) previous->selectedIn_ = nullptr;
        Object* replaced = swap(bitmap_, bmp);
        if (!bmp->isStock()) bmp->selectedIn_ = this;
        return replaced;
    }
    default: return nullptr;
    }
}

bool DeviceContext::setMixMode(int32_t mode)
{
    // Any value from kMixBlack to kMixWhite is accepted; a value outside that range leaves the
    // mode unchanged.
    if (mode < kMixBlack || mode > kMixWhite) return false;
    mixMode_ = mode;
    return true;
}

bool DeviceContext::setBackMode(int32_t mode)
{
    if (mode != kTransparent && mode != kOpaque) return false;
    backMode = mode;
    return true;
}

// Every pixel write in this class is limited to this rectangle; it is empty when there is no
// usable surface.
RectI DeviceContext::visibleArea() const
{
    const QImage* s = surface();
    if (!s || s->isNull()) return {};
    RectI area{0, 0, s->width(), s->height()};
    if (clip_) area = intersect(area, *clip_);
    return area;
}

Region DeviceContext::clipRegion(const Region& region) const
{
    return Region::combine(region, Region::rect(visibleArea()), CombineMode::And);
}

// ---- Pens and brushes ------------------------------------------------------

void DeviceContext::applyPen(const Region& coverage)
{
    // Each covered, visible pixel is combined with the pen colour under the current mix mode, and
    // its alpha is forced opaque.
    QImage* s = surface();
    if (!s || !pen_ || pen_->style == kPenNull) return;
    const uint32_t p = pixelOf(pen_->colour);
    const Region visible = clipRegion(coverage);
    for (const Region::Band& band : visible.bands())
        for (int32_t y = band.top; y < band.bottom; ++y) {
            uint32_t* row = rowOf(s, y);
            for (const Region::Span& span : band.spans)
                for (int32_t x = span.x0; x < span.x1; ++x)
                    row[x] = 0xFF000000u | mix2(mixMode_, p, row[x]);
        }
}

// Solid brushes under copy-pen take the std::fill path, which writes source.fore as it is. Every
// other brush or mix goes pixel by pixel through at() and mix2.
void DeviceContext::fillWithBrush(const Region& area, const Brush* brush, int32_t mix)
{
    QImage* s = surface();
    const BrushSource source(brush, *this, false);
    if (!s || source.none()) return;
    const Region visible = clipRegion(area);
    for (const Region::Band& band : visible.bands())
        for (int32_t y = band.top; y < band.bottom; ++y) {
            uint32_t* row = rowOf(s, y);
            for (const Region::Span& span : band.spans) {
                if (source.solid() && mix == kMixCopyPen) {
                    std::fill(row + span.x0, row + span.x1, source.fore);
                    continue;
                }
                for (int32_t x = span.x0; x < span.x1; ++x) {
                    uint32_t px;
                    if (source.at(x, y, px)) row[x] = 0xFF000000u | mix2(mix, px, row[x]);
                }
            }
        }
}

// Writes the pixel verbatim, with no mix mode or brush. drawEdge and extTextOut's opaque box use
// it.
void DeviceContext::fillSolid(const RectI& rect, uint32_t pixel)
{
    QImage* s = surface();
    const RectI r = intersect(rect, visibleArea());
    if (!s || r.isEmpty()) return;
    for (int32_t y = r.top; y < r.bottom; ++y) std::fill(rowOf(s, y) + r.left, rowOf(s, y) + r.right, pixel);
}

// Bresenham stepping with 64-bit error terms. The end point (x1, y1) itself is never drawn,
// because the loop stops on reaching it. The dash counter advances on every step, including
// off-surface ones, so the pattern stays anchored at the start. Gap pixels are drawn in the back
// colour only in opaque mode.
void DeviceContext::penLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    QImage* s = surface();
    if (!s || !pen_ || pen_->style == kPenNull) return;
    const RectI area = visibleArea();
    const uint32_t on = pixelOf(pen_->colour);
    const uint32_t off = pixelOf(backColour);
    const std::span<const int32_t> dashes = dashesOf(pen_->style);
    size_t dashIndex = 0;
    int32_t dashLeft = dashes.empty() ? 0 : dashes[0];
    // dy is kept negative. From (0,0) to (3,1): err starts at 2, the steps visit (0,0), (1,0) and
    // (2,1), and then reach (3,1) and stop.
    const int64_t dx = std::abs(int64_t(x1) - x0), dy = -std::abs(int64_t(y1) - y0);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int64_t err = dx + dy;
    int64_t x = x0, y = y0;
    while (x != x1 || y != y1) {
        bool draw = true;
        uint32_t colour = on;
        if (!dashes.empty()) {
            if (dashIndex % 2 == 1) {
                draw = backMode == kOpaque;
                colour = off;
            }
            // With the dot style {3, 3}, three steps are on, then three are off, and then the
            // cycle repeats.
            if (--dashLeft == 0) {
                dashIndex = (dashIndex + 1) % dashes.size();
                dashLeft = dashes[dashIndex];
            }
        }
        if (draw && x >= area.left && x < area.right && y >= area.top && y < area.bottom) {
            uint32_t& d = rowOf(s, static_cast<int32_t>(y))[x];
            d = 0xFF000000u | mix2(mixMode_, colour, d);
        }
        const int64_t e2 = 2 * err;
        if (e2 >= dy) { err += dy; x += sx; }
        if (e2 <= dx) { err += dx; y += sy; }
    }
}

// The current position moves even when the pen is null.
void DeviceContext::lineTo(int32_t x, int32_t y)
{
    const PointI from = position_;
    position_ = {x, y};
    if (!pen_ || pen_->style == kPenNull) return;
    if (pen_->width <= 1) {
        penLine(from.x, from.y, x, y);
        return;
    }
    // The path runs between pixel centres (+0.5), because pathCoverage counts pixels by their
    // centres.
    QPainterPath path(QPointF(from.x + 0.5, from.y + 0.5));
    path.lineTo(x + 0.5, y + 0.5);
    applyPen(strokeCoverage(path, pen_->width, Qt::RoundJoin));
}

void DeviceContext::rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const bool noPen = !pen_ || pen_->style == kPenNull;
    if (noPen) {
        fillWithBrush(Region::rect(left, top, right - 1, bottom - 1), brush_, mixMode_);
        return;
    }
    // The four penLine calls each leave out their end point, which is the next call's start, so
    // each corner is drawn exactly once. This matters under mix modes that invert.
    if (pen_->width <= 1) {
        fillWithBrush(Region::rect(left + 1, top + 1, right - 1, bottom - 1), brush_, mixMode_);
        if (right - left < 1 || bottom - top < 1) return;
        if (right - left == 1 || bottom - top == 1) {
            applyPen(Region::rect(left, top, right, bottom));
            return;
        }
        penLine(left, top, right - 1, top);
        penLine(right - 1, top, right - 1, bottom - 1);
        penLine(right - 1, bottom - 1, left, bottom - 1);
        penLine(left, bottom - 1, left, top);
        return;
    }
    const int32_t w = pen_->width;
    // An inside-frame pen's path is inset by half the width so that the stroke stays within the
    // rectangle. Other pens are centred half a pixel inside the edge.
    const double inset = pen_->style == kPenInsideFrame ? w / 2.0 : 0.5;
    fillWithBrush(Region::rect(left + 1, top + 1, right - 1, bottom - 1), brush_, mixMode_);
    QPainterPath path;
    path.addRect(QRectF(QPointF(left + inset, top + inset), QPointF(right - inset, bottom - inset)));
    applyPen(strokeCoverage(path, w, Qt::MiterJoin));
}

void DeviceContext::ellipseOutline(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (!pen_ || pen_->style == kPenNull) return;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const int32_t w = std::max(pen_->width, 1);
    // Wide pens grow the shape by w / 2 at the top-left and by w - w / 2 at the bottom-right: w =
    // 5 grows it by 2 and 3.
    if (w == 1 || pen_->style == kPenInsideFrame) {
        applyPen(Region::ellipse(left, top, right, bottom).frame(w, w));
        return;
    }
    // A wide pen straddles the ellipse: grow the shape by half the width.
    const int32_t grow = w / 2;
    applyPen(Region::ellipse(left - grow, top - grow, right + (w - grow), bottom + (w - grow)).frame(w, w));
}

// Always uses copy-pen, whatever mixMode_ is.
void DeviceContext::fillRect(const RectI& rect, const Brush* brush)
{
    fillWithBrush(Region::rect(rect.left, rect.top, rect.right, rect.bottom), brush, kMixCopyPen);
}

void DeviceContext::frameRect(const RectI& rect, const Brush* brush)
{
    if (rect.isEmpty()) return;
    fillWithBrush(Region::rect(rect).frame(1, 1), brush, kMixCopyPen);
}

// Each sides call paints the requested sides one pixel wide and then shrinks r inward, so the
// inner edge lands inside the outer one. Top and left are painted before bottom and right, so the
// top-right and bottom-left corners end up in the rb colour.
void DeviceContext::drawEdge(const RectI& rect, int32_t edge, int32_t flags)
{
    RectI r = rect;
    auto sides = [&](uint32_t lt, uint32_t rb) {
        if (r.isEmpty()) return;
        if (flags & kBorderTop) fillSolid({r.left, r.top, r.right, r.top + 1}, lt);
        if (flags & kBorderLeft) fillSolid({r.left, r.top, r.left + 1, r.bottom}, lt);
        if (flags & kBorderBottom) fillSolid({r.left, r.bottom - 1, r.right, r.bottom}, rb);
        if (flags & kBorderRight) fillSolid({r.right - 1, r.top, r.right, r.bottom}, rb);
        if (flags & kBorderLeft) ++r.left;
        if (flags & kBorderTop) ++r.top;
        if (flags & kBorderRight) --r.right;
        if (flags & kBorderBottom) --r.bottom;
    };
    const int32_t outer = edge & (kEdgeRaisedOuter | kEdgeSunkenOuter);
    const int32_t inner = edge & (kEdgeRaisedInner | kEdgeSunkenInner);
    if (flags & kBorderMono) {
        if (outer) sides(systemPixel(kColourWindowFrame), systemPixel(kColourWindowFrame));
        if (inner) sides(systemPixel(kColourWindow), systemPixel(kColourWindow));
    } else if (flags & kBorderFlat) {
        if (outer) sides(systemPixel(kColourButtonShadow), systemPixel(kColourButtonShadow));
        if (inner) sides(systemPixel(kColourButtonFace), systemPixel(kColourButtonFace));
    } else {
        if (outer & kEdgeRaisedOuter) sides(systemPixel(kColourLight3D), systemPixel(kColourDarkShadow3D));
        else if (outer) sides(systemPixel(kColourButtonShadow), systemPixel(kColourButtonHighlight));
        if (inner & kEdgeRaisedInner) sides(systemPixel(kColourButtonHighlight), systemPixel(kColourButtonShadow));
        else if (inner) sides(systemPixel(kColourDarkShadow3D), systemPixel(kColourLight3D));
    }
    // Fills whatever r is left after the requested borders have shrunk it.
    if (flags & kBorderMiddle)
        fillSolid(r, systemPixel((flags & kBorderMono) ? kColourWindow : kColourButtonFace));
}

// Writes the pixel directly, ignoring the mix mode; points outside the visible area are dropped.
void DeviceContext::setPixel(int32_t x, int32_t y, uint32_t colour)
{
    const RectI area = visibleArea();
    if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return;
    rowOf(surface(), y)[x] = pixelOf(colour);
}

uint32_t DeviceContext::getPixel(int32_t x, int32_t y) const
{
    const RectI area = visibleArea();
    // Points outside the visible area, including every point when there is no surface, give
    // kInvalidColour.
    if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return kInvalidColour;
    return colourOf(rowOf(surface(), y)[x]);
}

// ---- Text ------------------------------------------------------------------

QFont DeviceContext::currentFont() const { return (font_ ? font_ : stockSystemFont())->qfont(); }

// All fields stay default without a GUI. internalLeading is the line height minus the font's pixel
// size, never below 0.
TextMetrics DeviceContext::textMetrics() const
{
    TextMetrics tm;
    if (!hasGui()) return tm;
    const QFont f = currentFont();
    const QFontMetrics fm(f);
    tm.height = fm.height();
    tm.ascent = fm.ascent();
    tm.descent = fm.descent();
    tm.internalLeading = std::max(0, tm.height - QFontInfo(f).pixelSize());
    tm.externalLeading = fm.leading();
    tm.averageCharWidth = fm.averageCharWidth();
    const LogFont& lf = (font_ ? font_ : stockSystemFont())->logFont;
    tm.weight = lf.weight;
    tm.italic = lf.italic;
    tm.underlined = lf.underline;
    tm.struckOut = lf.strikeOut;
    tm.charSet = lf.charSet;
    tm.digitizedAspectY = kPixelsPerInch;
    return tm;
}

std::string DeviceContext::textFace() const
{
    if (!hasGui()) return {};
    return QFontInfo(currentFont()).family().toStdString();
}

PointI DeviceContext::textExtent(const std::string& text) const
{
    if (!hasGui()) return {};
    const QFontMetrics fm(currentFont());
    return {fm.horizontalAdvance(QString::fromUtf8(text)), fm.height()};
}

// Vertical alignment and ellipsis apply only to single-line text; ellipsis trims the text to the
// rectangle's width. Multi-line text is always top-aligned.
int32_t DeviceContext::drawText(const std::string& utf8, RectI& rect, uint32_t flags)
{
    QImage* s = surface();
    if (!hasGui() || !s) return 0;
    const QFont f = currentFont();
    const QFontMetrics fm(f);
    QString text = QString::fromUtf8(utf8);
    int qtFlags = 0;
    if (flags & kTextCenter) qtFlags |= Qt::AlignHCenter;
    else if (flags & kTextRight) qtFlags |= Qt::AlignRight;
    else qtFlags |= Qt::AlignLeft;
    if (flags & kTextSingleLine) {
        qtFlags |= Qt::TextSingleLine;
        if (flags & kTextVCenter) qtFlags |= Qt::AlignVCenter;
        else if (flags & kTextBottom) qtFlags |= Qt::AlignBottom;
        else qtFlags |= Qt::AlignTop;
        if (flags & (kTextEndEllipsis | kTextPathEllipsis))
            text = fm.elidedText(text, (flags & kTextEndEllipsis) ? Qt::ElideRight : Qt::ElideMiddle,
                                 std::max(0, rect.width()));
    } else {
        qtFlags |= Qt::AlignTop;
    }
    if (flags & kTextWordBreak) qtFlags |= Qt::TextWordWrap;
    if (flags & kTextExpandTabs) qtFlags |= Qt::TextExpandTabs;
    if (!(flags & kTextNoPrefix)) qtFlags |= Qt::TextShowMnemonic;

    // Wrapping text is measured at the rectangle's width (at least 1), and other text in a
    // 2^20-wide box so it never wraps. Horizontal alignment is dropped for measuring, so the size
    // does not depend on it.
    const bool wraps = (flags & kTextWordBreak) && !(flags & kTextSingleLine);
    const QRect measureBox(rect.left, rect.top, wraps ? std::max(1, rect.width()) : 1 << 20, 1 << 20);
    const QRect needed = fm.boundingRect(measureBox, qtFlags & ~(Qt::AlignHCenter | Qt::AlignRight), text);
    // With kTextCalcRect nothing is drawn: rect grows from its top-left to the measured size, and
    // the height is returned.
    if (flags & kTextCalcRect) {
        rect.right = rect.left + needed.width();
        rect.bottom = rect.top + needed.height();
        return needed.height();
    }
    const QRect box(rect.left, rect.top, rect.width(), rect.height());
    QPainter p(s);
    const RectI area = visibleArea();
    QRect clipBox(area.left, area.top, area.width(), area.height());
    // Unless kTextNoClip is set, drawing is clipped to both the visible area and rect.
    if (!(flags & kTextNoClip)) clipBox &= box;
    p.setClipRect(clipBox);
    p.setFont(f);
    // The opaque background covers only the laid-out text's bounds inside box, not the whole
    // rectangle.
    if (backMode == kOpaque) {
        const QRect behind = fm.boundingRect(box, qtFlags, text);
        p.fillRect(behind, QColor::fromRgb(pixelOf(backColour)));
    }
    p.setPen(QColor::fromRgb(pixelOf(textColour)));
    p.drawText(box, qtFlags, text);
    return needed.height();
}

// The opaque fill of rect happens even without a GUI or with empty text. The call returns false
// only when there is no surface. y is the top of the text, and the baseline is y + ascent.
bool DeviceContext::extTextOut(int32_t x, int32_t y, uint32_t flags, const RectI* rect, const std::string& utf8)
{
    QImage* s = surface();
    if (!s) return false;
    if (rect && (flags & kTextOutOpaque)) fillSolid(*rect, pixelOf(backColour));
    if (!hasGui() || utf8.empty()) return true;
    const QFont f = currentFont();
    const QFontMetrics fm(f);
    const QString text = QString::fromUtf8(utf8);
    RectI area = visibleArea();
    if (rect && (flags & kTextOutClipped)) area = intersect(area, *rect);
    if (area.isEmpty()) return true;
    QPainter p(s);
    p.setClipRect(QRect(area.left, area.top, area.width(), area.height()));
    p.setFont(f);
    if (backMode == kOpaque)
        p.fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), QColor::fromRgb(pixelOf(backColour)));
    p.setPen(QColor::fromRgb(pixelOf(textColour)));
    p.drawText(QPoint(x, y + fm.ascent()), text);
    return true;
}

// ---- Blits -----------------------------------------------------------------

bool DeviceContext::blit(int32_t x, int32_t y, int32_t w, int32_t h, const QImage* source, int32_t sx, int32_t sy,
                         uint32_t rop)
{
    QImage* s = surface();
    if (!s || w <= 0 || h <= 0) return false;
    const bool needSource = usesSource(rop);
    if (needSource && (!source || source->isNull())) return false;
    // The target is clipped to the visible area and, when a source is used, to the source's extent
    // mapped into destination coordinates: x = 10, sx = 5 and a source 20 wide give columns 5..25.
    // The values are clamped to the int32 range.
    RectI target = intersect(rectOfSize(x, y, w, h), visibleArea());
    if (needSource) {
        // Only the destination pixels whose source lies on the source.
        const int64_t left = int64_t(x) - sx, top = int64_t(y) - sy;
        const RectI onSource{static_cast<int32_t>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX)),
                             static_cast<int32_t>(std::clamp<int64_t>(top, INT32_MIN, INT32_MAX)),
                             static_cast<int32_t>(std::clamp<int64_t>(left + source->width(), INT32_MIN, INT32_MAX)),
                             static_cast<int32_t>(std::clamp<int64_t>(top + source->height(), INT32_MIN, INT32_MAX))};
        target = intersect(target, onSource);
    }
    if (target.isEmpty()) return true;
    const int32_t offX = sx - x, offY = sy - y;
    QImage copy;
    const QImage* src = source;
    // When a blit reads its own surface, the source rectangle is copied first so that reads never
    // see pixels this blit has already written.
    if (needSource && source == s) {
        copy = source->copy(target.left + offX, target.top + offY, target.width(), target.height());
        src = &copy;
    }
    // The source pixel of the target's first column in row dy.
    auto srcRow = [&](int32_t dy) -> const uint32_t* {
        if (src == &copy) return rowOf(src, dy - target.top);
        return rowOf(src, dy + offY) + (target.left + offX);
    };
    const bool sourceOpaque = src && src->format() == QImage::Format_RGB32;
    // kSrcCopy skips mix3. An RGB32 source already stores opaque alpha, so its rows are copied
    // with memcpy; other formats get their alpha forced to opaque.
    if (rop == kSrcCopy) {
        for (int32_t dy = target.top; dy < target.bottom; ++dy) {
            uint32_t* d = rowOf(s, dy) + target.left;
            const uint32_t* from = srcRow(dy);
            if (sourceOpaque) std::memcpy(d, from, size_t(target.width()) * 4);
            else
                for (int32_t i = 0; i < target.width(); ++i) d[i] = 0xFF000000u | from[i];
        }
        return true;
    }
    // When there is no brush, or the operation ignores the pattern, p stays 0.
    const BrushSource pattern(brush_, *this, true);
    const bool needPattern = usesPattern(rop) && !pattern.none();
    for (int32_t dy = target.top; dy < target.bottom; ++dy) {
        uint32_t* d = rowOf(s, dy);
        const uint32_t* from = needSource ? srcRow(dy) : nullptr;
        for (int32_t dx = target.left; dx < target.right; ++dx) {
            uint32_t p = 0;
            if (needPattern) pattern.at(dx, dy, p);
            // from already points at the target's first column, so it is indexed relative to
            // target.left.
            d[dx] = 0xFF000000u | mix3(rop, p, from ? from[dx - target.left] : 0, d[dx]);
        }
    }
    return true;
}

bool DeviceContext::stretchBlit(int32_t x, int32_t y, int32_t w, int32_t h, const QImage* source, int32_t sx,
                                int32_t sy, int32_t sw, int32_t sh, uint32_t rop)
{
    // Equal positive sizes go straight to blit. A negative size mirrors that axis. Operations that
    // need no source fill the normalised rectangle.
    if (w > 0 && h > 0 && w == sw && h == sh) return blit(x, y, w, h, source, sx, sy, rop);
    if (!surface() || w == 0 || h == 0 || sw == 0 || sh == 0) return false;
    if (!usesSource(rop)) return blit(std::min(x, x + w), std::min(y, y + h), std::abs(w), std::abs(h), nullptr, 0, 0, rop);
    if (!source || source->isNull()) return false;
    const int64_t area = int64_t(std::abs(w)) * std::abs(h);
    if (area > int64_t(kMaxPictureSide) * kMaxPictureSide) return false;
    QImage part = source->copy(std::min(sx, sx + sw), std::min(sy, sy + sh), std::abs(sw), std::abs(sh))
                      .convertToFormat(QImage::Format_RGB32);
    // An axis is mirrored when the destination and source extents on it differ in sign: w = -10
    // with sw = 10 sets flipX.
    const bool flipX = (w < 0) != (sw < 0), flipY = (h < 0) != (sh < 0);
    if (flipX || flipY) part = part.mirrored(flipX, flipY);
    // Halftone mode scales smoothly; every other stretch mode uses nearest samples.
    const Qt::TransformationMode mode =
        stretchMode == kStretchHalftone ? Qt::SmoothTransformation : Qt::FastTransformation;
    const QImage scaled = part.scaled(std::abs(w), std::abs(h), Qt::IgnoreAspectRatio, mode)
                              .convertToFormat(QImage::Format_RGB32);
    return blit(std::min(x, x + w), std::min(y, y + h), std::abs(w), std::abs(h), &scaled, 0, 0, rop);
}

bool DeviceContext::dibBlit(int32_t x, int32_t y, int32_t width, int32_t height, std::span<const uint8_t> bits,
                            uint32_t rop)
{
    QImage* s = surface();
    if (!s || width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
    // Rows hold 3 bytes per pixel, padded to a multiple of 4: width 5 gives 15 bytes, padded to
    // 16. The rows are stored bottom-up, so destination row dy reads source row height - 1 - (dy -
    // y).
    const size_t rowBytes = (size_t(width) * 3 + 3) & ~size_t(3);
    if (bits.size() < rowBytes * size_t(height)) return false;
    auto convertRow = [&](uint32_t* d, int32_t sourceRow, int32_t firstX, int32_t count) {
        const uint8_t* b = bits.data() + size_t(sourceRow) * rowBytes + size_t(firstX) * 3;
        for (int32_t i = 0; i < count; ++i, b += 3)
            d[i] = 0xFF000000u | uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16);
    };
    // The copy operation converts straight into the clipped target. Other operations first build
    // the whole picture and then go through blit.
    if (rop == kSrcCopy) {
        const RectI target = intersect(rectOfSize(x, y, width, height), visibleArea());
        for (int32_t dy = target.top; dy < target.bottom; ++dy)
            convertRow(rowOf(s, dy) + target.left, height - 1 - (dy - y), target.left - x, target.width());
        return true;
    }
    QImage picture(width, height, QImage::Format_RGB32);
    if (picture.isNull()) return false;
    for (int32_t row = 0; row < height; ++row) convertRow(rowOf(&picture, row), height - 1 - row, 0, width);
    return blit(x, y, width, height, &picture, 0, 0, rop);
}

bool DeviceContext::drawIcon(int32_t x, int32_t y, const Icon* icon, int32_t w, int32_t h)
{
    QImage* s = surface();
    if (!s || !isLiveObject(icon)) return false;
    if (w <= 0) w = icon->image.width();
    if (h <= 0) h = icon->image.height();
    if (int64_t(w) * h > int64_t(kMaxPictureSide) * kMaxPictureSide) return false;
    // The icon is resized with nearest samples only when the requested size differs from its own.
    const QImage pixels = (w == icon->image.width() && h == icon->image.height())
                              ? icon->image
                              : icon->image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                    .convertToFormat(QImage::Format_ARGB32);
    const RectI target = intersect(rectOfSize(x, y, w, h), visibleArea());
    for (int32_t dy = target.top; dy < target.bottom; ++dy) {
        uint32_t* d = rowOf(s, dy);
        // pixels starts at (x, y), so rows and columns are offset by y and x. A pixel whose alpha
        // byte is 0 is skipped, and any other pixel is written fully opaque, without blending.
        const uint32_t* from = rowOf(&pixels, dy - y);
        for (int32_t dx = target.left; dx < target.right; ++dx)
            if (from[dx - x] >> 24) d[dx] = 0xFF000000u | from[dx - x];
    }
    return true;
}

} // namespace tq::gdi
