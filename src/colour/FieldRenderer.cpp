/*
 * Keeps the picker's field and slider pictures current per mode. Each public update routine goes
 * through updateHSB or updateRGB, which supply the mode's makers and key comparisons.
 * refreshCached rebuilds the field or bar only when its picture no longer fits the size, the
 * web-safe choice differs or the key changed, then publishes both pictures. Fields are drawn
 * either from FieldPixels arrays copied onto a cGradient surface or as one-pixel gradient strips;
 * web-safe output or Accelerate off selects the arrays, and bars always use them.
 */
#include "colour/FieldRenderer.h"

#include "gdi/GradientFill.h"
#include "colour/cGradient.h"
#include "core/Numeric.h"

#include <cmath>
#include <iterator>
#include <utility>

namespace tq {

namespace {

std::array<uint8_t, 4> bytesOf(int32_t colour)
{
    // Bytes come out lowest first: index 0 red, 1 green, 2 blue, 3 the top byte, which is how
    // updateRGB picks its channel.
    const uint32_t v = static_cast<uint32_t>(colour);
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// A colour value's channels as vertex components (channel x 256).
void setVertexColour(TriVertex& v, int32_t colour)
{
    // A channel of 255 gives 65280; pvToInteger reads it as -256, and the cast back to 16 bits
    // restores 65280 (0xFF00).
    v.Red = static_cast<uint16_t>(pvToInteger(colorRed(colour) * 256));
    v.Green = static_cast<uint16_t>(pvToInteger(colorGreen(colour) * 256));
    v.Blue = static_cast<uint16_t>(pvToInteger(colorBlue(colour) * 256));
    v.Alpha = 0;
}

// Draws one rectangle gradient from (x0, y0) to (x1, y1).
void gradientStrip(cGradient& surface, TriVertex a, TriVertex b, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                   uint32_t mode)
{
    a.x = x0;
    a.y = y0;
    b.x = x1;
    b.y = y1;
    // The mesh names vertex 0 as one corner and vertex 1 as the opposite one, so each call fills a
    // single rectangle.
    const TriVertex vertices[2] = {a, b};
    const GradientRect mesh{0, 1};
    GradientFill(surface.hdc(), vertices, 2, &mesh, 1, mode);
}

} // namespace

// 32767 stays, 32768 becomes -32768 and 65535 becomes -1; the bits are unchanged, only their
// reading.
int16_t pvToInteger(int32_t x) { return static_cast<int16_t>(x >= 32768 ? x - 65536 : x); }

double pvHimetricToPixels(double x) { return himetricToPixels(x); }

bool pvPictureFits(const Picture& picture, int32_t width, int32_t height)
{
    // An empty picture never fits, which forces the first render of every cache slot.
    if (picture.isNothing()) return false;
    const double w = pvHimetricToPixels(picture.Width());
    const double h = pvHimetricToPixels(picture.Height());
    // The size is compared with a pixel of slack because the conversion is unrounded.
    return std::fabs(width - w) < 1.0 && std::fabs(height - h) < 1.0;
}

// ---- Update routines -----------------------------------------------------------

void FieldRenderer::refreshCached(FieldCacheRecord& e, bool webSafe, bool fieldSame,
                                  const std::function<Picture()>& makeField, bool barSame,
                                  const std::function<Picture()>& makeBar)
{
    // A layout change that alters FieldWidth or FieldHeight fails the fit test, so the field is
    // rebuilt even when the key is unchanged.
    if (!(pvPictureFits(e.Field, FieldWidth, FieldHeight) && e.WebSafeUsed == webSafe && fieldSame))
        e.Field = makeField();
    if (!(pvPictureFits(e.Bar, kBarWidth, BarHeight) && e.WebSafeUsed == webSafe && barSame)) e.Bar = makeBar();
    e.WebSafeUsed = WebSafe;
    // Both pictures are published whether rebuilt or reused, so switching modes shows that mode's
    // cached pair.
    FieldPicture = e.Field;
    BarPicture = e.Bar;
}

namespace {

// What each of the hue, saturation and brightness modes draws, and which
// change of the key (the stored HSB against the new one) makes its field or
// its bar anew. The hue field is keyed on the whole (H, 100, 100) it is
// given, its bar never changes; the saturation and brightness fields show
// their own component, their bars the other two.
struct HsbModeParts {
    bool (*fieldSame)(const HSBRecord& was, const HSBRecord& now);
    Picture (*field)(const FieldRenderer& r, const HSBRecord& hsb, bool software);
    bool (*barSame)(const HSBRecord& was, const HSBRecord& now);
    Picture (*bar)(const FieldRenderer& r, const HSBRecord& hsb);
};

// Rows are indexed by FieldMode, so their order must follow kFieldHue, kFieldSaturation,
// kFieldBrightness; the assertion below checks only the count. The hue bar shows every hue, so no
// key change rebuilds it.
constexpr HsbModeParts kHsbModes[] = {
    // kFieldHue
    {[](const HSBRecord& was, const HSBRecord& now) { return pvSameHSB(was, now); },
     [](const FieldRenderer& r, const HSBRecord& hsb, bool software) {
         return software ? r.pvCreateRectHue(hsb) : r.pvCreateRectHueAccel(hsb);
     },
     [](const HSBRecord&, const HSBRecord&) { return true; },
     [](const FieldRenderer& r, const HSBRecord&) { return r.pvCreateBarHue(); }},
    // kFieldSaturation
    {[](const HSBRecord& was, const HSBRecord& now) { return was.S == now.S; },
     [](const FieldRenderer& r, const HSBRecord& hsb, bool software) {
         // A change of S alone redraws only this field; a change of H or B redraws only the bar.
         return software ? r.pvCreateRectSaturation(hsb.S) : r.pvCreateRectSaturationAccel(hsb.S);
     },
     [](const HSBRecord& was, const HSBRecord& now) { return was.H == now.H && was.B == now.B; },
     [](const FieldRenderer& r, const HSBRecord& hsb) { return r.pvCreateBarSaturation(hsb.H, hsb.B); }},
    // kFieldBrightness
    {[](const HSBRecord& was, const HSBRecord& now) { return was.B == now.B; },
     [](const FieldRenderer& r, const HSBRecord& hsb, bool software) {
         return software ? r.pvCreateRectBrightness(hsb.B) : r.pvCreateRectBrightnessAccel(hsb.B);
     },
     [](const HSBRecord& was, const HSBRecord& now) { return was.H == now.H && was.S == now.S; },
     [](const FieldRenderer& r, const HSBRecord& hsb) { return r.pvCreateBarBrightness(hsb.H, hsb.S); }},
};

static_assert(std::size(kHsbModes) == kFieldBrightness + 1, "one row a mode, in the order of FieldMode");

} // namespace

void FieldRenderer::updateHSB(FieldMode mode, const HSBRecord& hsb, bool webSafe)
{
    // Only the three HSB modes have rows, so mode must be below kFieldRed.
    const HsbModeParts& parts = kHsbModes[mode];
    FieldCacheRecord& e = FieldCache[static_cast<size_t>(mode)];
    // Web-safe output always takes the software arrays, since only they pass through the web-safe
    // table.
    const bool software = webSafe || !Accelerate;
    refreshCached(
        e, webSafe, parts.fieldSame(e.HSB, hsb), [&] { return parts.field(*this, hsb, software); },
        parts.barSame(e.HSB, hsb), [&] { return parts.bar(*this, hsb); });
    // The key is stored after the comparisons above have read the old one; storing it first would
    // make every comparison hold and reuse stale pictures.
    e.HSB = hsb;
}

void FieldRenderer::pvUpdateHue(const HSBRecord& hsb, bool webSafe) { updateHSB(kFieldHue, hsb, webSafe); }
void FieldRenderer::pvUpdateSaturation(const HSBRecord& hsb, bool webSafe)
{
    updateHSB(kFieldSaturation, hsb, webSafe);
}
void FieldRenderer::pvUpdateBrightness(const HSBRecord& hsb, bool webSafe)
{
    updateHSB(kFieldBrightness, hsb, webSafe);
}

void FieldRenderer::updateRGB(FieldMode mode, int32_t colour, bool webSafe)
{
    // Red, green and blue are modes 3 to 5, so channel is 0, 1 or 2, which is also the byte index
    // in bytesOf.
    const int32_t channel = mode - kFieldRed;
    FieldCacheRecord& e = FieldCache[static_cast<size_t>(mode)];
    const std::array<uint8_t, 4> bytes = bytesOf(colour);
    const uint8_t value = bytes[static_cast<size_t>(channel)];
    const bool software = webSafe || !Accelerate;
    // Only the mode's own byte is compared, so pvUpdateGreen ignores red and blue changes; the bar
    // depends only on the channel and is reused.
    refreshCached(
        e, webSafe, e.RGB[static_cast<size_t>(channel)] == value,
        [&] { return software ? pvCreateRectRGB(value, channel) : pvCreateRectRGBAccel(value, channel); }, true,
        [&] { return pvCreateBarRGB(channel); });
    e.RGB = bytes;
}

void FieldRenderer::pvUpdateRed(int32_t colour, bool webSafe) { updateRGB(kFieldRed, colour, webSafe); }
void FieldRenderer::pvUpdateGreen(int32_t colour, bool webSafe) { updateRGB(kFieldGreen, colour, webSafe); }
void FieldRenderer::pvUpdateBlue(int32_t colour, bool webSafe) { updateRGB(kFieldBlue, colour, webSafe); }

// ---- Software renderers --------------------------------------------------------

Picture FieldRenderer::pvCreateRectHue(const HSBRecord& hsb) const
{
    // table() is null unless WebSafe is set, so without it the arrays skip the snapping.
    return pvBitsToPicture(hueFieldBits(FieldWidth, FieldHeight, hsb, table()));
}

Picture FieldRenderer::pvCreateRectSaturation(double S) const
{
    return pvBitsToPicture(saturationFieldBits(FieldWidth, FieldHeight, S, table()));
}

Picture FieldRenderer::pvCreateRectBrightness(double B) const
{
    return pvBitsToPicture(brightnessFieldBits(FieldWidth, FieldHeight, B, table()));
}

Picture FieldRenderer::pvCreateRectRGB(int32_t value, int32_t channel) const
{
    return pvBitsToPicture(rgbFieldBits(FieldWidth, FieldHeight, value, channel, table()));
}

Picture FieldRenderer::pvCreateBarHue() const { return pvBarBitsToPicture(hueBarBits(BarHeight, table())); }

Picture FieldRenderer::pvCreateBarSaturation(double H, double B) const
{
    return pvBarBitsToPicture(saturationBarBits(BarHeight, H, B, table()));
}

Picture FieldRenderer::pvCreateBarBrightness(double H, double S) const
{
    return pvBarBitsToPicture(brightnessBarBits(BarHeight, H, S, table()));
}

Picture FieldRenderer::pvCreateBarRGB(int32_t channel) const
{
    return pvBarBitsToPicture(rgbBarBits(BarHeight, channel, table()));
}

namespace {

Picture bitsToPicture(int32_t width, int32_t height, std::span<const uint8_t> bytes)
{
    cGradient surface;
    // A surface that cannot be made gives an empty Picture, which pvPictureFits rejects on the
    // next update.
    if (!surface.Init(width, height)) return {};
    surface.hdc()->stretchMode = gdi::kStretchHalftone;
    surface.SetDIBits(0, 0, width, height, bytes, gdi::kSrcCopy);
    return surface.IMAGE();
}

} // namespace

Picture FieldRenderer::pvBitsToPicture(std::span<const uint8_t> bytes) const
{
    return bitsToPicture(FieldWidth, FieldHeight, bytes);
}

Picture FieldRenderer::pvBarBitsToPicture(std::span<const uint8_t> bytes) const
{
    return bitsToPicture(kBarWidth, BarHeight, bytes);
}

// ---- Gradient-fill renderers -----------------------------------------------------

namespace {

// A field of one-pixel strips, each a gradient between the two colours
// `ends` gives for strip i of the span from the first strip to the last
// (the caller's own arithmetic on them keeps its rounding): rows filled
// across from the top, or columns filled down from the left.
enum class Strips { Rows, Columns };
template <class Ends>
Picture hsbStripField(int32_t width, int32_t height, Strips strips, Ends ends)
{
    cGradient surface;
    if (!surface.Init(width, height)) return {};
    const int32_t count = strips == Strips::Rows ? height : width;
    const double span = count > 1 ? count - 1 : 1;
    for (int32_t i = 0; i < count; ++i) {
        const auto [first, last] = ends(i, span);
        TriVertex from, to;
        setVertexColour(from, pvHSBToRGB(first));
        setVertexColour(to, pvHSBToRGB(last));
        // Rows run a horizontal gradient from x = 0 to width over one pixel of height; columns run
        // a vertical one from y = 0 to height.
        if (strips == Strips::Rows)
            gradientStrip(surface, from, to, 0, i, width, i + 1, kGradientFillRectH);
        else
            gradientStrip(surface, from, to, i, 0, i + 1, height, kGradientFillRectV);
    }
    return surface.IMAGE();
}

} // namespace

// Hue fixed: brightness falls down the rows, saturation rises across them.
Picture FieldRenderer::pvCreateRectHueAccel(const HSBRecord& hsb) const
{
    return hsbStripField(FieldWidth, FieldHeight, Strips::Rows, [&](int32_t i, double span) {
        // Row 0 has B = 100 and the last row 0, and each row runs from grey (S = 0) to the full
        // hue; only H of the key is used.
        const double b = 100.0 - i * 100.0 / span;
        return std::pair{HSBRecord{hsb.H, 0.0, b}, HSBRecord{hsb.H, 100.0, b}};
    });
}

// Saturation fixed: hue rises across the columns, brightness falls down them.
Picture FieldRenderer::pvCreateRectSaturationAccel(double S) const
{
    return hsbStripField(FieldWidth, FieldHeight, Strips::Columns, [&](int32_t i, double span) {
        // Hue stops at 359 on the last column because 360 falls outside pvHSBToRGB's sectors and
        // would draw black; each column fades from B = 100 to 0.
        const double h = i * 359.0 / span;
        return std::pair{HSBRecord{h, S, 100.0}, HSBRecord{h, S, 0.0}};
    });
}

// Brightness fixed: hue rises across the columns, saturation falls down them.
Picture FieldRenderer::pvCreateRectBrightnessAccel(double B) const
{
    return hsbStripField(FieldWidth, FieldHeight, Strips::Columns, [&](int32_t i, double span) {
        const double h = i * 359.0 / span;
        // Each column runs from S = 100 at y = 0 to grey at the bottom edge, with B fixed.
        return std::pair{HSBRecord{h, 100.0, B}, HSBRecord{h, 0.0, B}};
    });
}

Picture FieldRenderer::pvCreateRectRGBAccel(int32_t value, int32_t channel) const
{
    cGradient surface;
    if (!surface.Init(FieldWidth, FieldHeight)) return {};
    const int32_t span = FieldHeight > 1 ? FieldHeight - 1 : 1;
    // The fixed channel is value x 255, so 255 gives 65025; pvToInteger and the cast back leave
    // those bits unchanged.
    const uint16_t fixed = static_cast<uint16_t>(pvToInteger(clampInt(value, 0, 255) * 255));
    for (int32_t i = 0; i < FieldHeight; ++i) {
        // With FieldHeight = 256, span is 255: row 0 gets 65025 and the last row 0, so the
        // vertical channel falls down the field.
        const uint16_t vertical = static_cast<uint16_t>(pvToInteger((FieldHeight - 1 - i) * 65025 / span));
        TriVertex from, to;
        // Fixed channel, vertical channel (blue, or green for blue), and
        // horizontal channel (green, or red for green and blue).
        uint16_t* fromChannel[3] = {&from.Red, &from.Green, &from.Blue};
        uint16_t* toChannel[3] = {&to.Red, &to.Green, &to.Blue};
        const int32_t fixedIndex = clampInt(channel, 0, 2);
        // These picks match rgbFieldBits: red fixed puts green across and blue down, green fixed
        // puts red across and blue down, and blue fixed puts red across and green down.
        const int32_t verticalIndex = fixedIndex == 2 ? 1 : 2;
        const int32_t horizontalIndex = fixedIndex == 0 ? 1 : 0;
        *fromChannel[fixedIndex] = *toChannel[fixedIndex] = fixed;
        *fromChannel[verticalIndex] = *toChannel[verticalIndex] = vertical;
        *fromChannel[horizontalIndex] = 0;
        *toChannel[horizontalIndex] = 0xFF00;
        gradientStrip(surface, from, to, 0, i, FieldWidth, i + 1, kGradientFillRectH);
    }
    return surface.IMAGE();
}

} // namespace tq
