/*
 * Implements an RGB colour editor: three gradient bars with triangular markers, three numeric
 * boxes, two overlapping swatches and a clickable spectrum or grey ramp with a popup menu. All
 * drawing goes to the off-screen Surface_, and paintEvent only copies it to the widget. The boxes
 * hold the working values: writeBox sets a box's text, and its change runs txtColor_Change, which
 * clamps the text, reloads Red_, Green_, Blue_ and CurrentColor_ from all three boxes and redraws
 * according to UpdateMode_. Mouse handlers on the bars, swatches and ramp set UpdateMode_ around
 * their writeBox calls to limit that redrawing, and set it back to 0 afterwards.
 */
#include "colour/bColorTool.h"

#include "colour/ColourModels.h"
#include "gdi/DeviceContext.h"
#include "gdi/SystemColours.h"
#include "core/Numeric.h"
#include "platform/SystemColors.h"
#include "widgets/NumericBoxes.h"
#include "widgets/FormHelpers.h"
#include "widgets/PropertyBag.h"
#include "platform/Ports.h"
#include "widgets/WidgetHelpers.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cstdio>

namespace tq {

namespace {

// Layout in surface pixels: the bars start at x 70 at these tops and are 8 high each, and each
// box's top sits 6 pixels above its bar.
constexpr int kBarLeft = 70;
constexpr int kBarTops[3] = {14, 38, 62};
constexpr int kBarHeight = 8;
// 25 pixels leave no room for three digits in the desktop's font beside the
// box's own frame: the boxes reach into the 5 pixels to the surface's edge.
constexpr int kBoxWidth = 28;
constexpr int kBoxHeight = 19;
constexpr int kBoxTops[3] = {8, 32, 56};
// Only the ramp's first 190 columns carry colour; endColumns fills the rest up to kRampWidth.
constexpr int kSpectrumColumns = 190;
const char* const kComponentNames[3] = {"cRedValue", "cGreenValue", "cBlueValue"};

// A system colour by index, or 0 (black) when the index yields none.
int32_t schemeColour(int32_t index)
{
    return systemColor(index).value_or(0);
}

// Packs an opaque 0xAARRGGBB value in the layout QImage RGB32 uses; each channel is shifted into
// its own byte.
uint32_t rgbPixel(int r, int g, int b) { return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b); }

// The brush is created and deleted on each call, so none stays behind in dc.
void fillSolid(gdi::DeviceContext& dc, const RectI& r, int32_t colour)
{
    gdi::Brush* brush = gdi::createSolidBrush(static_cast<uint32_t>(colour));
    dc.fillRect(r, brush);
    gdi::deleteObject(brush);
}

// The previous object is selected back before the pen is deleted, so the context is not left
// holding it.
void line(gdi::DeviceContext& dc, int x1, int y1, int x2, int y2, int32_t colour)
{
    gdi::Pen* pen = gdi::createPen(gdi::kPenSolid, 1, static_cast<uint32_t>(colour));
    gdi::Object* old = dc.select(pen);
    dc.moveTo(x1, y1);
    dc.lineTo(x2, y2);
    if (old) dc.select(old);
    gdi::deleteObject(pen);
}

// The frame of a bar or a swatch: the inner sunken edge on its left and top,
// the outer one on its right and bottom.
void twoPartFrame(gdi::DeviceContext& dc, const RectI& r)
{
    dc.drawEdge(r, gdi::kEdgeSunkenInner, gdi::kBorderLeft | gdi::kBorderTop);
    dc.drawEdge(r, gdi::kEdgeSunkenOuter, gdi::kBorderRight | gdi::kBorderBottom);
}

// The eight columns beyond the colours: white above, black below.
void endColumns(QImage& ramp)
{
    // The test y <= 6 makes the top seven rows white.
    for (int y = 0; y < bColorTool::kRampHeight; ++y)
        for (int x = kSpectrumColumns; x < bColorTool::kRampWidth; ++x)
            ramp.setPixel(x, y, y <= 6 ? 0xFFFFFFFFu : 0xFF000000u);
}

// Column x carries the hue x × 360 / 190 at full saturation and brightness, and row 7 shows it
// unchanged. For example, at row 0 a channel of 0 becomes 255 × 7 × 0.8 / 7 = 204, and at row 14 a
// channel of 255 becomes 255 × 0.125 = 31.875, which rounds to 32.
QImage spectrumRamp(bool webSafe)
{
    QImage ramp(bColorTool::kRampWidth, bColorTool::kRampHeight, QImage::Format_RGB32);
    for (int x = 0; x < kSpectrumColumns; ++x) {
        const int32_t pure = pvHSBToRGB(pvMakeHSB(x * 360.0 / kSpectrumColumns, 100, 100));
        const int channels[3] = {colorRed(pure), colorGreen(pure), colorBlue(pure)};
        for (int y = 0; y < bColorTool::kRampHeight; ++y) {
            int v[3];
            for (int c = 0; c < 3; ++c) {
                double value = channels[c];
                if (y < 7)   // paler towards the top: row 0 four fifths white
                    value += (255.0 - value) * (7 - y) * 0.8 / 7;
                else         // darker towards the bottom: row 14 an eighth
                    value *= 1.0 - (y - 7) * 0.875 / 7;
                v[c] = rnd(value);
                // Web-safe snapping applies to the shaded value, not to the pure hue.
                if (webSafe) v[c] = bColorTool::webSafeLevel(v[c]);
            }
            ramp.setPixel(x, y, rgbPixel(v[0], v[1], v[2]));
        }
    }
    endColumns(ramp);
    return ramp;
}

QImage greyRamp(bool webSafe)
{
    static constexpr int kBands[6] = {0, 52, 102, 153, 204, 255};
    QImage ramp(bColorTool::kRampWidth, bColorTool::kRampHeight, QImage::Format_RGB32);
    for (int x = 0; x < kSpectrumColumns; ++x) {
        // Web-safe grey uses six bands of columns, where x × 6 / 190 gives 0..5: column 100 gives
        // 3, so grey 153. Otherwise grey rises linearly from 0 at column 0 to 255 at column 189.
        const int g = webSafe ? kBands[x * 6 / kSpectrumColumns] : rnd(x * 255.0 / (kSpectrumColumns - 1));
        for (int y = 0; y < bColorTool::kRampHeight; ++y) ramp.setPixel(x, y, rgbPixel(g, g, g));
    }
    endColumns(ramp);
    return ramp;
}

} // namespace

// ---- Swatch and ramp box ---------------------------------------------------------

EditorSwatch::EditorSwatch(QWidget* parent, int32_t colour) : QWidget(parent), colour_(colour)
{
    // The swatch paints every pixel itself, so Qt need not clear its background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void EditorSwatch::setBackColor(int32_t colour)
{
    colour_ = colour;
    update();
}

void EditorSwatch::paintEvent(QPaintEvent*)
{
    // The face is painted into a temporary image so the frame can be drawn with the drawing
    // context, and it is then copied to the widget in one go.
    QImage face(width(), height(), QImage::Format_RGB32);
    face.fill(QColor(colorRed(colour_), colorGreen(colour_), colorBlue(colour_)));
    {
        // The inner scope ends the context before the image is drawn.
        gdi::DeviceContext dc(&face);
        twoPartFrame(dc, RectI{0, 0, width(), height()});
    }
    QPainter(this).drawImage(0, 0, face);
}

// The editor connects this with a lambda that ignores which button was pressed.
void EditorSwatch::mousePressEvent(QMouseEvent* e) { emit MouseDown(e->button()); }

RampBox::RampBox(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(kBorder);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
}

void RampBox::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    // The ramp is drawn kBorder pixels in from each edge, inside the sunken frame.
    QPainter(this).drawImage(kBorder, kBorder, Picture);
}

void RampBox::mousePressEvent(QMouseEvent* e)
{
    // OR-ing in button() makes sure the button that caused the press is counted. The position is
    // shifted so that (0,0) is the ramp image's top-left pixel.
    emit MouseAt(e->buttons() | e->button(), e->position().toPoint() - QPoint(kBorder, kBorder), true);
}

void RampBox::mouseMoveEvent(QMouseEvent* e)
{
    emit MouseAt(e->buttons(), e->position().toPoint() - QPoint(kBorder, kBorder), false);
}

// ---- bColorTool ------------------------------------------------------------------

bColorTool::bColorTool(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // Surface_ holds the whole control's picture and starts filled with the button-face colour,
    // forced opaque.
    Surface_ = QImage(kWidth, kHeight, QImage::Format_RGB32);
    Surface_.fill(0xFF000000u | gdi::pixelOf(static_cast<uint32_t>(schemeColour(kColourButtonFace))));

    // A dark blue rectangle sits behind the edited swatch; picSwatch_MouseDown moves it and
    // restacks it.
    picSelRect = new QWidget(this);
    picSelRect->setObjectName(QStringLiteral("picSelRect"));
    picSelRect->setAutoFillBackground(true);
    QPalette sel = picSelRect->palette();
    sel.setColor(QPalette::Window, QColor(0, 0, 128));
    picSelRect->setPalette(sel);
    picSelRect->setGeometry(9, 9, 26, 26);

    picRight = new EditorSwatch(this, 0xFFFFFF);
    picRight->setObjectName(QStringLiteral("picRight"));
    picRight->setGeometry(24, 24, 21, 21);
    picLeft = new EditorSwatch(this, 0x000000);
    picLeft->setObjectName(QStringLiteral("picLeft"));
    picLeft->setGeometry(8, 8, 21, 21);
    // The left swatch is edited at first: the right one lies at the back.
    picRight->lower();
    // Both swatches share one handler: 0 means the left swatch, 1 the right.
    connect(picLeft, &EditorSwatch::MouseDown, this, [this] { picSwatch_MouseDown(0); });
    connect(picRight, &EditorSwatch::MouseDown, this, [this] { picSwatch_MouseDown(1); });

    picRGB = new QWidget(this);
    picRGB->setObjectName(QStringLiteral("picRGB"));
    picRGB->setGeometry(54, 8, 8, 69);
    const char* const letters[3] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i) {
        lblColor[i] = makeLabel(picRGB, QString::fromLatin1(letters[i]), QRect(0, i * 24, 8, 21), CaptionFlow::TopLeft);
        lblColor[i]->setObjectName(QStringLiteral("lblColor%1").arg(i));
    }

    for (int i = 0; i < 3; ++i) {
        QLineEdit* box = new QLineEdit(QStringLiteral("0"), this);
        box->setObjectName(QStringLiteral("txtColor%1").arg(i));
        // Three characters are enough for 0..255; eventFilter limits what can be typed.
        box->setGeometry(kWidth - 30, kBoxTops[i], kBoxWidth, kBoxHeight);
        box->setMaxLength(3);
        box->setTextMargins(0, 0, 0, 0);
        box->installEventFilter(this);
        txtColor[i] = box;
        // Every text change, whether typed or from writeBox, runs txtColor_Change for that box.
        connect(box, &QLineEdit::textChanged, this, [this, i] { txtColor_Change(i); });
    }

    // imgRamp is indexed as showRamp and the menu use it: 0 spectrum, 1 grey, 2 web-safe spectrum,
    // 3 web-safe grey.
    for (int k = 0; k < 4; ++k) imgRamp[k] = k % 2 == 0 ? spectrumRamp(k == 2) : greyRamp(k == 3);
    picRamp = new RampBox(this);
    picRamp->setObjectName(QStringLiteral("picRamp"));
    picRamp->setGeometry(4, 80, kRampWidth + 2 * RampBox::kBorder, kRampHeight + 2 * RampBox::kBorder);
    connect(picRamp, &RampBox::MouseAt, this,
            [this](Qt::MouseButtons b, const QPoint& p, bool press) { picRamp_Mouse(b, p, press); });

    mnuPopup = new QMenu(this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    // Index 2 is a separator, so mnuRamp[2] is not made checkable and gets no click handler; the
    // other indices match mnuRamp_Click's cases.
    const char* const captions[4] = {"RGB Spectrum", "Greyscale Ramp", "-", "Make Ramp Web Safe"};
    for (int i = 0; i < 4; ++i) {
        if (i == 2) {
            mnuRamp[i] = mnuPopup->addSeparator();
            continue;
        }
        mnuRamp[i] = mnuPopup->addAction(QString::fromLatin1(captions[i]));
        mnuRamp[i]->setCheckable(true);
        connect(mnuRamp[i], &QAction::triggered, this, [this, i] { mnuRamp_Click(i); });
    }
    showRamp(0);
    mnuRamp[0]->setChecked(true);
    updateRampMenu();

    setFixedSize(kWidth, kHeight);
    UserControl_Resize();
}

bColorTool::~bColorTool() = default;

// ---- Properties ----------------------------------------------------------------------

void bColorTool::setComponent(int i, int32_t v, const char* property)
{
    // The value is clamped before it is stored. writeBox then rewrites the box, and its change
    // handling reloads all three components from the boxes.
    const int16_t value = static_cast<int16_t>(std::clamp(v, 0, 255));
    (i == 0 ? Red_ : i == 1 ? Green_ : Blue_) = value;
    emit PropertyChanged(QString::fromLatin1(property));
    writeBox(i, value);
}

void bColorTool::setcRedValue(int32_t v) { setComponent(0, v, kComponentNames[0]); }
void bColorTool::setcGreenValue(int32_t v) { setComponent(1, v, kComponentNames[1]); }
void bColorTool::setcBlueValue(int32_t v) { setComponent(2, v, kComponentNames[2]); }

void bColorTool::setBorderStyle(int32_t v)
{
    BorderStyle_ = static_cast<int16_t>(v);
    emit PropertyChanged(QStringLiteral("BorderStyle"));
    Redraw();
    RedrawMarkers();
}

std::string bColorTool::HTMLColor() const
{
    char text[8];
    // Masking with 0xFF keeps each component to two hex digits, so "#" plus six digits and the
    // terminating zero fit the 8 bytes; red 255, green 128, blue 0 gives "#FF8000".
    std::snprintf(text, sizeof text, "#%02X%02X%02X", Red_ & 0xFF, Green_ & 0xFF, Blue_ & 0xFF);
    return text;
}

void bColorTool::setcRampStyle(int32_t v)
{
    RampStyle_ = static_cast<int16_t>(v);
    emit PropertyChanged(QStringLiteral("cRampStyle"));
    // Goes through the menu handler, so the ramp shown and the ticks follow. A value other than 0,
    // 1 or 3 only stores the style and redraws.
    mnuRamp_Click(v);
}

// The stored fields are loaded without clamping, and the boxes are left as they are. Redraw and
// PlaceMarkers read the boxes, not these fields. Only a ramp style of 0..3 changes the ramp image
// and the ticks.
void bColorTool::ReadProperties(const PropertyBag& bag)
{
    Red_ = static_cast<int16_t>(bag.ReadProperty(QStringLiteral("cRedValue"), 0).toInt());
    Green_ = static_cast<int16_t>(bag.ReadProperty(QStringLiteral("cGreenValue"), 0).toInt());
    Blue_ = static_cast<int16_t>(bag.ReadProperty(QStringLiteral("cBlueValue"), 0).toInt());
    BorderStyle_ = static_cast<int16_t>(bag.ReadProperty(QStringLiteral("BorderStyle"), 0).toInt());
    CurrentColor_ = bag.ReadProperty(QStringLiteral("CurrentColor"), 0).toInt();
    RampStyle_ = static_cast<int16_t>(bag.ReadProperty(QStringLiteral("cRampStyle"), 0).toInt());
    if (RampStyle_ >= 0 && RampStyle_ < 4) {
        showRamp(RampStyle_);
        for (int i = 0; i < 4; ++i)
            if (i != 2) mnuRamp[i]->setChecked(i == RampStyle_);
    }
}

void bColorTool::WriteProperties(PropertyBag& bag) const
{
    // Each value is written with default 0, the same default ReadProperties reads with.
    bag.WriteProperty(QStringLiteral("cRedValue"), Red_, 0);
    bag.WriteProperty(QStringLiteral("cGreenValue"), Green_, 0);
    bag.WriteProperty(QStringLiteral("cBlueValue"), Blue_, 0);
    bag.WriteProperty(QStringLiteral("BorderStyle"), BorderStyle_, 0);
    bag.WriteProperty(QStringLiteral("CurrentColor"), CurrentColor_, 0);
    bag.WriteProperty(QStringLiteral("cRampStyle"), RampStyle_, 0);
}

// ---- Layout and drawing -------------------------------------------------------------------

void bColorTool::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    UserControl_Resize();
}

void bColorTool::UserControl_Resize()
{
    // The size is fixed (setFixedSize): a host cannot change it.
    const int W = kWidth;
    FrameRect_ = RectI{0, 0, W, kHeight};
    for (int b = 0; b < 3; ++b) {
        // Each bar runs from x 70 to kWidth − 38, with its box just to the right.
        BarRect_[b] = RectI{kBarLeft, kBarTops[b], W - 38, kBarTops[b] + kBarHeight};
        txtColor[b]->move(W - 30, kBoxTops[b]);
    }
    picRGB->move(54, picRGB->y());
    // ValueScale_ is the number of components per pixel: 255 over the bar's inner width, kWidth −
    // 38 − 70 − 2. For example, an inner width of 100 gives 2.55, so a point 40 pixels in maps to
    // 102.
    ValueScale_ = single(255.0 / (W - 38 - 70 - 2));
    Redraw();
    // The first show resizes the control after its host has set the
    // components: the markers are placed from the values, never put back at
    // the bars' left ends.
    PlaceMarkers();
    picLeft->update();
    picRight->update();
}

void bColorTool::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Showing redraws the bars, markers and the ramp's white corner from the current boxes.
    Redraw();
    RedrawMarkers();
    paintRampCorner();
}

void bColorTool::paintEvent(QPaintEvent*) { QPainter(this).drawImage(0, 0, Surface_); }

int32_t bColorTool::boxValue(int i) const
{
    // v starts at 0, and that is the result whenever toInt16 leaves it unchanged.
    int16_t v = 0;
    toInt16(Val(txtColor[i]->text().toStdString()), v);
    return v;
}

void bColorTool::Redraw()
{
    // Pending messages first, as the control always did; the pump never
    // hands over user input, so no click is handled in between.
    platform::DoEvents();
    gdi::DeviceContext dc(&Surface_);
    fillSolid(dc, RectI{0, 0, kWidth, kHeight}, schemeColour(kColourButtonFace));

    // The bars take their colours from the box texts, not from Red_, Green_ and Blue_.
    const int32_t r = boxValue(0), g = boxValue(1), b = boxValue(2);
    // Each bar sweeps its own component from 0 to 255 while holding the other two. With green 100
    // and blue 50, the red bar runs from (0,100,50) to (255,100,50).
    const int32_t starts[3][3] = {{0, g, b}, {r, 0, b}, {r, g, 0}};
    const int32_t ends[3][3] = {{255, g, b}, {r, 255, b}, {r, g, 255}};
    for (int bar = 0; bar < 3; ++bar) {
        const RectI& rect = BarRect_[bar];
        // n is the bar's inner width. Column i gets start + i × (end − start) / n, so column 0
        // shows the start colour and column n the end colour; n == 0 avoids the division.
        const int n = rect.right - rect.left - 2;
        for (int i = 0; n >= 0 && i <= n; ++i) {
            int c[3];
            for (int k = 0; k < 3; ++k) {
                const int32_t s = starts[bar][k], e = ends[bar][k];
                c[k] = n == 0 ? s : rnd(s + static_cast<double>(i) * (e - s) / n);
            }
            const int x = rect.left + i;
            if (x < 0 || x >= kWidth) continue;
            // The rows run from top to bottom − 2, clipped to the surface, and are written
            // straight into the image's scan lines.
            for (int y = std::max(rect.top, 0); y < std::min(rect.bottom - 1, kHeight); ++y)
                reinterpret_cast<uint32_t*>(Surface_.scanLine(y))[x] = rgbPixel(c[0], c[1], c[2]);
        }
        twoPartFrame(dc, rect);
    }
    // The swatches are child widgets above the surface, so they are repainted on their own.
    picLeft->update();
    picRight->update();

    static constexpr int32_t kEdges[6] = {0, 0xA, 0x5, 0x6, 0x9, 0x2};
    // BorderStyle_ 1..5 selects an edge style from kEdges; any other value draws no outer frame.
    if (BorderStyle_ >= 1 && BorderStyle_ <= 5) dc.drawEdge(FrameRect_, kEdges[BorderStyle_], gdi::kBorderRect);

    // In web-safe mode, black ticks mark the detents at 20, 40, 61 and 81 pixels into each bar,
    // the same offsets UserControl_MouseMove snaps to.
    if (WebSafe_)
        for (const RectI& rect : BarRect_)
            for (int dx : {20, 40, 61, 81}) line(dc, rect.left + dx, rect.top + 3, rect.left + dx, rect.bottom - 1, 0);
    update();
}

void bColorTool::drawMarkers()
{
    gdi::DeviceContext dc(&Surface_);
    const int32_t face = schemeColour(kColourButtonFace);
    const int32_t fore = schemeColour(kColourButtonText);
    for (int bar = 0; bar < 3; ++bar) {
        const RectI& b = BarRect_[bar];
        // A 10-pixel strip below each bar, widened by 10 pixels on each side, is cleared in the
        // face colour to erase the old markers.
        fillSolid(dc, RectI{b.left - 10, b.bottom, b.right + 10, b.bottom + 10}, face);
    }
    for (const RectI& m : MarkerRect_) {
        // Each marker is a triangle with its apex 5 pixels in at the top; the left side is black,
        // and the base and right side use the button-text colour.
        line(dc, m.left + 5, m.top, m.left, m.bottom, 0);
        line(dc, m.left, m.bottom, m.right, m.bottom, fore);
        line(dc, m.right, m.bottom, m.left + 5, m.top, fore);
    }
    update();
}

void bColorTool::PlaceMarkers()
{
    for (int bar = 0; bar < 3; ++bar) {
        const RectI& b = BarRect_[bar];
        // The marker's left edge sits at value / scale + 65, and its apex (+5) points at the
        // value's column from bar left 70. Value 0 puts the apex at x 70.
        const float x = static_cast<float>(boxValue(bar)) / ValueScale_ + 65.0f;
        MarkerRect_[bar] = RectI{rnd(x), b.bottom, rnd(single(x + 10.0f)), b.bottom + 5};
    }
    drawMarkers();
}

void bColorTool::RedrawMarkers()
{
    drawMarkers();
    picLeft->update();
    picRight->update();
}

void bColorTool::UpdateSwatch()
{
    EditorSwatch* edited = EditedSwatch_ == 0 ? picLeft : picRight;
    // Packs the colour as red + 256 × green + 65536 × blue, so (255, 128, 0) gives 33023, and
    // recolours only the swatch being edited.
    edited->setBackColor(Red_ + 256 * Green_ + 65536 * Blue_);
    picLeft->update();
    picRight->update();
}

void bColorTool::showRamp(int k)
{
    // This copies the stored ramp, and QImage detaches when painted, so paintRampCorner leaves
    // imgRamp unchanged.
    picRamp->Picture = imgRamp[static_cast<size_t>(k)];
    paintRampCorner();
}

void bColorTool::paintRampCorner()
{
    QPainter p(&picRamp->Picture);
    // Whitens an 8 × 6 block at column 190, the top of the end columns.
    p.fillRect(QRect(190, 0, 8, 6), Qt::white);
    p.end();
    picRamp->update();
}

void bColorTool::updateRampMenu()
{
    mnuRamp[3]->setChecked(WebSafe_);
    mnuRamp[3]->setText(WebSafe_ ? QStringLiteral("Show non-Web Safe Ramp") : QStringLiteral("Make Ramp Web Safe"));
}

// ---- Boxes ---------------------------------------------------------------------------------

void bColorTool::writeBox(int i, int32_t value)
{
    QLineEdit* box = txtColor[i];
    const QString text = QString::number(value);
    // Setting identical text emits no textChanged, so the handler is called directly. Either way,
    // txtColor_Change runs once for this write, apart from its own rewrites.
    if (box->text() == text)
        txtColor_Change(i);
    else
        box->setText(text);   // its change handling runs from the text change
}

void bColorTool::txtColor_Change(int i)
{
    QLineEdit* box = txtColor[i];
    // Each rewrite runs this handling again for the new text, then this run
    // goes on.
    if (box->text().isEmpty()) {
        // For example, typing 300 sets the text to 255. The nested run reloads and redraws with
        // 255, and this run then reloads the same value again.
        box->setText(QStringLiteral("0"));
        box->selectAll();
    }
    if (Val(box->text().toStdString()) < 0) box->setText(QStringLiteral("0"));
    if (Val(box->text().toStdString()) > 255) box->setText(QStringLiteral("255"));

    // All three components come from the boxes, so a change to one box also picks up the others'
    // current texts.
    Red_ = static_cast<int16_t>(std::clamp(boxValue(0), 0, 255));
    Green_ = static_cast<int16_t>(std::clamp(boxValue(1), 0, 255));
    Blue_ = static_cast<int16_t>(std::clamp(boxValue(2), 0, 255));
    CurrentColor_ = Red_ + 256 * Green_ + 65536 * Blue_;
    // Mode 0 redraws bars, markers and the swatch. Mode 1 redraws only the bars and leaves markers
    // and swatch to the caller. Mode 2 draws nothing and leaves everything to the caller's own
    // Redraw.
    if (UpdateMode_ == 0) {
        Redraw();
        PlaceMarkers();
        UpdateSwatch();
    } else if (UpdateMode_ == 1) {
        Redraw();
    }
    emit Change();
}

bool bColorTool::eventFilter(QObject* watched, QEvent* e)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box) return QWidget::eventFilter(watched, e);
    if (e->type() == QEvent::KeyPress) {
        // Only digits and Backspace reach the boxes.
        if (refuseTypedKey(box, *static_cast<QKeyEvent*>(e), 0, mAPI::FilterDigitKey)) return true;
    } else if (e->type() == QEvent::FocusIn) {
        // After the click that gave the focus has placed the caret.
        platform::ports().timers->singleShot(0, [box = QPointer<QLineEdit>(box)] {
            // The QPointer makes the call a no-op if the box is gone by the time the timer fires.
            if (box) box->selectAll();
        });
    }
    return QWidget::eventFilter(watched, e);
}

// ---- Mouse ---------------------------------------------------------------------------------

void bColorTool::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    UserControl_MouseMove(e->buttons() | e->button(), p.x(), p.y());
}

void bColorTool::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    UserControl_MouseMove(e->buttons(), p.x(), p.y());
}

void bColorTool::UserControl_MouseMove(Qt::MouseButtons buttons, int x, int y)
{
    // The clamp makes x − 70 span from 0 to the bar's inner width, so dragging past either end
    // pins the value at 0 or 255.
    x = std::clamp(x, kBarLeft, kWidth - 40);
    if (buttons & Qt::LeftButton) {
        UpdateMode_ = 1;
        int bar = -1;
        // The first bar whose band holds y wins; the band runs from the bar's top to 15 pixels
        // below its bottom, so it includes the marker strip. If no bar matches, only the swatch
        // and markers are refreshed.
        for (int b = 0; b < 3 && bar < 0; ++b)
            if (BarRect_[b].top <= y && y <= BarRect_[b].bottom + 15) bar = b;
        if (bar >= 0) {
            const RectI& b = BarRect_[bar];
            int32_t value;
            if (WebSafe_) {
                const int d0 = x - kBarLeft;
                // Web-safe dragging snaps to the nearest detent, so 35 pixels in gives 40. The
                // value is that distance times the scale, snapped to a multiple of 51.
                const int d = d0 <= 10 ? 0 : d0 <= 30 ? 20 : d0 <= 50 ? 40 : d0 <= 70 ? 61 : d0 <= 90 ? 81 : 101;
                MarkerRect_[bar] = RectI{d + 65, b.bottom, d + 75, b.bottom + 5};
                value = webSafeLevel(rnd(single(ValueScale_ * static_cast<float>(d))));
            } else {
                MarkerRect_[bar] = RectI{x - 5, b.bottom, x + 5, b.bottom + 5};
                value = rnd(single(static_cast<float>(x - kBarLeft) * ValueScale_));
            }
            // Mode 1 stops writeBox from calling PlaceMarkers, which would overwrite the marker
            // just placed by hand.
            writeBox(bar, value);
        }
        UpdateSwatch();
        emit Change();
        UpdateMode_ = 0;
    }
    // This runs on every move, with or without a button held.
    RedrawMarkers();
}

void bColorTool::picSwatch_MouseDown(int which)
{
    UpdateMode_ = 1;
    EditedSwatch_ = which;
    // The clicked swatch's colour is unpacked into the boxes: 33023 gives 255 (33023 % 256), 128
    // and 0.
    PickedColor_ = (which == 0 ? picLeft : picRight)->BackColor();
    writeBox(0, PickedColor_ % 256);
    writeBox(1, (PickedColor_ / 256) % 256);
    writeBox(2, (PickedColor_ / 65536) % 256);
    // Moves the selection rectangle to the chosen swatch and restacks it with the two swatches.
    if (which == 0) {
        picSelRect->setGeometry(9, 9, 26, 26);
        picRight->lower();
    } else {
        picSelRect->setGeometry(21, 21, 26, 26);
        picSelRect->raise();
        picRight->raise();
        picLeft->raise();
    }
    Redraw();
    PlaceMarkers();
    UpdateSwatch();
    UpdateMode_ = 0;
}

void bColorTool::picRamp_Mouse(Qt::MouseButtons buttons, const QPoint& p, bool press)
{
    const QImage& ramp = picRamp->Picture;
    const bool inside = p.x() >= 0 && p.y() >= 0 && p.x() < ramp.width() && p.y() < ramp.height();
    // A pixel that cannot be read counts as black.
    const QRgb px = inside ? ramp.pixel(p) : qRgb(0, 0, 0);
    if (buttons & Qt::LeftButton) {
        if (RampStyle_ == 0) {
            // PickedColor_ keeps the unsnapped pixel, packed like CurrentColor_.
            PickedColor_ = qRed(px) + 256 * qGreen(px) + 65536 * qBlue(px);
            if (WebSafe_) {
                // Mode 2 lets the three writes pass without drawing, and one Redraw and
                // PlaceMarkers follow. Without web-safe, mode 0 lets each write redraw fully.
                UpdateMode_ = 2;
                writeBox(0, webSafeLevel(qRed(px)));
                writeBox(1, webSafeLevel(qGreen(px)));
                writeBox(2, webSafeLevel(qBlue(px)));
                Redraw();
                PlaceMarkers();
            } else {
                UpdateMode_ = 0;
                writeBox(0, qRed(px));
                writeBox(1, qGreen(px));
                writeBox(2, qBlue(px));
            }
            UpdateMode_ = 0;
        } else if (RampStyle_ == 1) {
            UpdateMode_ = 2;
            // Grey style writes the pixel's weighted grey into all three boxes.
            const int32_t g = greyLevel(qRed(px), qGreen(px), qBlue(px));
            for (int i = 0; i < 3; ++i) writeBox(i, g);
            Redraw();
            PlaceMarkers();
            UpdateMode_ = 0;
        }
    } else if ((buttons & Qt::RightButton) && press) {
        mnuPopup->popup(mapToGlobal(QPoint(picRamp->x() + RampBox::kBorder + p.x(), picRamp->y())));
    }
    UpdateSwatch();
}

// ---- The ramp menu ---------------------------------------------------------------------------

void bColorTool::mnuRamp_Click(int Index)
{
    // Items 0 and 1 show the spectrum or the grey ramp in its current web-safe form. Item 3
    // toggles web-safe: it shows the ramp for the state after the toggle and snaps the boxes
    // before WebSafe_ flips, on every toggle, on or off.
    if (Index == 0) {
        showRamp(WebSafe_ ? 2 : 0);
        RampStyle_ = 0;
    } else if (Index == 1) {
        showRamp(WebSafe_ ? 3 : 1);
        RampStyle_ = 1;
    } else if (Index == 3) {
        if (RampStyle_ == 0)
            showRamp(WebSafe_ ? 0 : 2);
        else if (RampStyle_ == 1)
            showRamp(WebSafe_ ? 1 : 3);
        for (int i = 0; i < 3; ++i) writeBox(i, webSafeLevel(boxValue(i)));
        WebSafe_ = !WebSafe_;
    }
    // The menu ticks its items itself when they are chosen: put the style's
    // ticks (and the web-safe one) back as they belong.
    if (Index == 0 || Index == 1 || (Index == 3 && (RampStyle_ == 0 || RampStyle_ == 1))) {
        mnuRamp[0]->setChecked(RampStyle_ == 0);
        mnuRamp[1]->setChecked(RampStyle_ == 1);
    }
    updateRampMenu();
    paintRampCorner();
    Redraw();
    RedrawMarkers();
}

// ---- Colour rules ------------------------------------------------------------------------------

int32_t bColorTool::webSafeLevel(int32_t v)
{
    // Rounds to the nearest multiple of 51: 25 gives 0, 26 gives 51, 128 gives 153. Anything
    // outside 0..255 gives 0.
    if (v < 0 || v > 255) return 0;
    return (v + 25) / 51 * 51;
}

int32_t bColorTool::greyLevel(int32_t r, int32_t g, int32_t b)
{
    // Weighted grey of 0.30 R + 0.59 G + 0.11 B, with each term rounded separately; (100,100,100)
    // gives 30 + 59 + 11 = 100. White is forced to 255, and the sums 54, 103 and 205 are moved to
    // 51, 102 and 204.
    if (r == 255 && g == 255 && b == 255) return 255;
    const int32_t sum = rnd(r * 0.30) + rnd(g * 0.59) + rnd(b * 0.11);
    switch (sum) {
    case 54: return 51;
    case 103: return 102;
    case 205: return 204;
    default: return sum;
    }
}

} // namespace tq
