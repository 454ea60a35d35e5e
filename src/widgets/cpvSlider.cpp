/*
 * A custom slider that draws into an off-screen image. Redraw paints the background, the rail (a
 * 3-D edge chosen by RailStyle_, or a rail picture) and the thumb into surface_. paintEvent only
 * copies that image and adds a focus outline. placeThumbFor turns a value into the thumb's float
 * position along the travel, and moveStep turns a pointer position back into a value.
 * UserControl_Resize is the layout path that setters and resizes go through: it fixes the size,
 * places the thumb and computes RailRect_. While dragging, one shared tool-tip window shows the
 * value beside the thumb.
 */
#include "widgets/cpvSlider.h"

#include "platform/PlainText.h"
#include "core/Numeric.h"
#include "platform/SystemColors.h"
#include "widgets/PropertyBag.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace tq {
namespace {


// The desktop's three-dimensional edge around r (all four sides), made of
// an outer and an inner border of one pixel each; kind as the platform's
// edge flags: 10 sunken, 5 raised, 2 thin sunken (outer only), 4 thin raised
// (inner only), 0 nothing.
void drawEdge(QPainter& p, const cpvSlider::Rect& r, int kind, const QPalette& pal)
{
    const QColor highlight = pal.color(QPalette::Light);
    const QColor light = pal.color(QPalette::Midlight);
    const QColor shadow = pal.color(QPalette::Dark);
    const QColor darkShadow = pal.color(QPalette::Shadow);
    auto border = [&](int l, int t, int rt, int b, const QColor& topLeft, const QColor& bottomRight) {
        // A border with a side under one pixel has no room, so nothing is drawn.
        if (rt - l < 1 || b - t < 1) return;
        p.setPen(topLeft);
        // Top and left stop one pixel short (rt - 2, b - 2), so the bottom-right colour owns the
        // corner pixels.
        p.drawLine(l, t, rt - 2, t);
        p.drawLine(l, t, l, b - 2);
        p.setPen(bottomRight);
        p.drawLine(l, b - 1, rt - 1, b - 1);
        p.drawLine(rt - 1, t, rt - 1, b - 1);
    };
    int l = r.left, t = r.top, rt = r.right, b = r.bottom;
    // The kind is a bit set: 1 raised outer, 2 sunken outer, 4 raised inner, 8 sunken inner; 10 is
    // 2|8 and 5 is 1|4.
    const bool sunkenOuter = kind & 2, raisedOuter = kind & 1;
    const bool sunkenInner = kind & 8, raisedInner = kind & 4;
    if (sunkenOuter || raisedOuter) {
        border(l, t, rt, b, sunkenOuter ? shadow : light, sunkenOuter ? highlight : darkShadow);
        // The inner border sits one pixel in from the outer one.
        ++l, ++t, --rt, --b;
    }
    if (sunkenInner || raisedInner)
        border(l, t, rt, b, sunkenInner ? darkShadow : highlight, sunkenInner ? light : shadow);
}

// Redraw draws an edge only for a kind above 0, so style 4 and any unlisted style draw no edge.
int edgeKindOf(int32_t railStyle)
{
    switch (railStyle) {
    case 0: return 10;   // sunken
    case 1: return 5;    // raised
    case 2: return 2;    // thin sunken
    case 3: return 4;    // thin raised
    case 4: return 0;    // no edge
    default: return -1;  // no rail at all
    }
}

// Packs the modifiers as 1 Shift, 2 Ctrl and 4 Alt, so Ctrl+Shift gives 3.
qint16 shiftState(Qt::KeyboardModifiers m)
{
    qint16 s = 0;
    if (m & Qt::ShiftModifier) s |= 1;
    if (m & Qt::ControlModifier) s |= 2;
    if (m & Qt::AltModifier) s |= 4;
    return s;
}

// ---- The value tip ------------------------------------------------------

class ValueTip : public QWidget {
public:
    ValueTip()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                               Qt::WindowStaysOnTopHint)
    {
        setObjectName(QStringLiteral("frmValueTip"));
        // A top-level tool-tip window with no parent. It never takes the focus, stays above other
        // windows and is coloured from the palette's tool-tip roles.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
        pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
        setPalette(pal);
        QFont f(QStringLiteral("Tahoma"));
        f.setPointSizeF(8.25);
        setFont(f);
        label = new platform::PlainLabel(this);
        label->setObjectName(QStringLiteral("lblTip"));
        // The label sits 2 pixels in and 1 pixel down, matching the 4 by 3 pixels that placeTip
        // adds to the label's size for the window.
        label->move(2, 1);
    }
    QLabel* label;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A one-pixel raised frame round the cleared window.
        QPainter p(this);
        const int w = width(), h = height();
        p.fillRect(rect(), palette().color(QPalette::Window));
        // Midlight on the top and left edges and Shadow on the right and bottom edges give the
        // raised look.
        p.setPen(palette().color(QPalette::Midlight));
        p.drawLine(0, 0, w, 0);
        p.drawLine(0, 0, 0, h);
        p.setPen(palette().color(QPalette::Shadow));
        p.drawLine(w - 1, 0, w - 1, h);
        p.drawLine(0, h - 1, w, h - 1);
    }
};

QPointer<ValueTip>& sharedTip()
{
    // There is one tip window for every slider in the process; QPointer turns null if the window
    // is deleted, so tipWindow can make it again.
    static QPointer<ValueTip> tip;
    return tip;
}

ValueTip* tipWindow()
{
    QPointer<ValueTip>& tip = sharedTip();
    if (!tip) {
        tip = new ValueTip;
        // A window without owner: it goes with the application.
        qAddPostRoutine([] { delete sharedTip().data(); });
    }
    return tip.data();
}

} // namespace

// ---- Creation ---------------------------------------------------------------

cpvSlider::cpvSlider(QWidget* parent) : QWidget(parent), SliderIcon_(defaultThumb())
{
    // StrongFocus lets both Tab and a click give the slider keyboard focus. WA_OpaquePaintEvent
    // holds because paintEvent covers every pixel, either by copying surface_ or by filling the
    // back colour.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The thumb is parked at the start of its axis before the first layout places it for the
    // value.
    parkThumb();
    UserControl_Resize();
}

cpvSlider::~cpvSlider()
{
    // A slider destroyed mid-drag hides the shared tip, which would otherwise stay on screen.
    if (Dragging_) closeTip();
}

QImage cpvSlider::defaultThumb()
{
    // A raised grip with a point below, like the desktop's own slider thumb.
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    // The image is 16 by 16 and transparent; coordinates ending in .5 put the one-pixel
    // antialiased lines on pixel centres so they stay sharp.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.moveTo(3.5, 1.5);
    body.lineTo(12.5, 1.5);
    body.lineTo(12.5, 9.5);
    body.lineTo(8, 14.5);
    body.lineTo(3.5, 9.5);
    body.closeSubpath();
    QLinearGradient g(0, 1, 0, 15);
    g.setColorAt(0, QColor(0xFC, 0xFC, 0xFC));
    g.setColorAt(1, QColor(0xC8, 0xCC, 0xD4));
    p.fillPath(body, g);
    p.setPen(QPen(QColor(0x55, 0x5A, 0x64), 1));
    p.drawPath(body);
    p.setPen(QPen(QColor(0x8A, 0x90, 0x9A), 1));
    for (double y : {4.5, 6.5, 8.5}) p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
    return img;
}

// ---- Properties ---------------------------------------------------------------

void cpvSlider::setBackColor(int32_t c)
{
    BackColor_ = c;
    Redraw();
}

void cpvSlider::setMax(int32_t v)
{
    // Max must stay above Min: an equal or lower value throws and leaves every field unchanged.
    if (v <= Min_) throw InvalidPropertyValue("Max");
    Max_ = v;
    ValueRange_ = Max_ - Min_;
}

void cpvSlider::setMin(int32_t v)
{
    if (v >= Max_) throw InvalidPropertyValue("Min");
    Min_ = v;
    // Value follows, placed with the range as it was.
    setValue(v);
    ValueRange_ = Max_ - Min_;
}

void cpvSlider::setValue(int32_t v)
{
    // A value outside Min..Max throws before anything is stored.
    if (v < Min_ || v > Max_) throw InvalidPropertyValue("Value");
    Value_ = v;
    // LastValue_ is the last value announced; storing that value again draws nothing and emits
    // nothing.
    if (v == LastValue_) return;
    // A drag has placed the thumb already.
    if (!Dragging_) placeThumbFor(v);
    Redraw();
    LastValue_ = v;
    emit ValueChanged();
    if (v == Max_) emit MaxReached();
    if (v == Min_) emit MinReached();
}

void cpvSlider::setOrientation(int32_t v)
{
    Orientation_ = v;
    // The thumb is parked on the new axis, then the resize places it for the current value.
    parkThumb();
    UserControl_Resize();
}

void cpvSlider::setRailStyle(int32_t v)
{
    RailStyle_ = v;
    UserControl_Resize();
}

void cpvSlider::setSliderIcon(const QImage& picture)
{
    SliderIcon_ = picture;
    UserControl_Resize();
}

void cpvSlider::setRailPicture(const QImage& picture)
{
    RailPicture_ = picture;
    UserControl_Resize();
}

// ---- Design-time properties ---------------------------------------------------

void cpvSlider::ReadProperties(const PropertyBag& bag)
{
    // Fields are stored directly rather than through the setters, so no range checks run and no
    // signals fire while loading.
    BackColor_ = bag.ReadProperty(QStringLiteral("BackColor"), kButtonFace).toInt();
    Enabled_ = bag.ReadProperty(QStringLiteral("Enabled"), true).toBool();
    Orientation_ = bag.ReadProperty(QStringLiteral("Orientation"), kVertical).toInt();
    RailStyle_ = bag.ReadProperty(QStringLiteral("RailStyle"), 0).toInt();
    ShowValueTip_ = bag.ReadProperty(QStringLiteral("ShowValueTip"), true).toBool();
    Min_ = bag.ReadProperty(QStringLiteral("Min"), 0).toInt();
    Max_ = bag.ReadProperty(QStringLiteral("Max"), 10).toInt();
    Value_ = bag.ReadProperty(QStringLiteral("Value"), 0).toInt();
    SliderIcon_ = bag.ReadProperty(QStringLiteral("SliderIcon"), QVariant::fromValue(defaultThumb())).value<QImage>();
    RailPicture_ = bag.ReadProperty(QStringLiteral("RailPicture"), QVariant::fromValue(QImage())).value<QImage>();

    ValueRange_ = Max_ - Min_;
    LastValue_ = Value_;
    // Both axes at once; the resize below puts the cross axis right.
    const float w = float(width()) - thumbWidth();
    const float h = float(height()) - thumbHeight();
    // A zero range would divide by zero, so the thumb keeps its old place.
    if (ValueRange_ != 0) {
        // For example, with width 116, a 16-wide thumb, Min 0, Max 10 and Value 5: w = 100 and
        // thumbLeft_ = 50. A height of 116 gives thumbTop_ = 100 - 50 = 50, counted from the
        // bottom.
        thumbLeft_ = static_cast<float>(double(w) * double(Value_ - Min_) / double(ValueRange_));
        thumbTop_ = static_cast<float>(double(h) - double(h) * double(Value_ - Min_) / double(ValueRange_));
    }
    UserControl_Resize();
}

void cpvSlider::WriteProperties(PropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("BackColor"), BackColor_, kButtonFace);
    bag.WriteProperty(QStringLiteral("Enabled"), Enabled_, true);
    bag.WriteProperty(QStringLiteral("SliderIcon"), QVariant::fromValue(SliderIcon_), QVariant::fromValue(defaultThumb()));
    bag.WriteProperty(QStringLiteral("Orientation"), Orientation_, kVertical);
    bag.WriteProperty(QStringLiteral("RailPicture"), QVariant::fromValue(RailPicture_), QVariant::fromValue(QImage()));
    bag.WriteProperty(QStringLiteral("RailStyle"), RailStyle_, 0);
    bag.WriteProperty(QStringLiteral("ShowValueTip"), ShowValueTip_, true);
    bag.WriteProperty(QStringLiteral("Min"), Min_, 0);
    bag.WriteProperty(QStringLiteral("Max"), Max_, 10);
    bag.WriteProperty(QStringLiteral("Value"), Value_, 0);
}

// ---- Layout -------------------------------------------------------------------

float cpvSlider::travel() const
{
    // This is the length the thumb's corner can move, the extent minus the thumb's size: 116 wide
    // with a 16-wide thumb gives 100.
    return Orientation_ == kHorizontal ? float(width()) - thumbWidth() : float(height()) - thumbHeight();
}

void cpvSlider::placeThumbFor(int32_t v)
{
    if (ValueRange_ == 0) return;
    const double t = travel();
    // along is the distance from the Min end. With v 3, Min 0, range 10 and t 100 it is 30, giving
    // thumbLeft_ 30, or thumbTop_ 70 when vertical. Any other orientation leaves both fields
    // alone.
    const double along = double(v - Min_) * t / double(ValueRange_);
    if (Orientation_ == kHorizontal)
        thumbLeft_ = static_cast<float>(along);
    else if (Orientation_ == kVertical)
        thumbTop_ = static_cast<float>(t - along);
}

void cpvSlider::parkThumb()
{
    thumbLeft_ = 0;
    // A vertical slider parks at the bottom, its Min end, so the thumb's top is the height less
    // the thumb's height.
    thumbTop_ = Orientation_ == kHorizontal ? 0.0f : float(height()) - thumbHeight();
}

QSize cpvSlider::sizeHint() const
{
    const int tw = SliderIcon_.width(), th = SliderIcon_.height();
    // With a rail picture, the current size is the hint, because sizeToContent has already fixed
    // it.
    if (railPictureInUse()) return size();
    if (Orientation_ == kHorizontal) return QSize(std::max(width(), tw), th);
    return QSize(tw, std::max(height(), th));
}

void cpvSlider::sizeToContent()
{
    const int tw = SliderIcon_.width(), th = SliderIcon_.height();
    // Give back the axis fixed for an earlier orientation or rail picture.
    if (fixedAxis_ == 0 || fixedAxis_ == 2) {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
    if (fixedAxis_ == 1 || fixedAxis_ == 2) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    fixedAxis_ = -1;
    if (railPictureInUse()) {
        const int rw = RailPicture_.width(), rh = RailPicture_.height();
        if (Orientation_ == kHorizontal)
            setFixedSize(rw + 4, std::max(th, rh));
        else
            setFixedSize(std::max(tw, rw), rh + 4);
        fixedAxis_ = 2;
    } else if (Orientation_ == kHorizontal) {
        // A zero length along the axis would leave no travel, so it becomes the thumb's size; the
        // cross axis is then fixed to the thumb.
        if (width() == 0) resize(tw, height());
        setFixedHeight(th);
        fixedAxis_ = 1;
    } else {
        if (height() == 0) resize(width(), th);
        setFixedWidth(tw);
        fixedAxis_ = 0;
    }
}

void cpvSlider::UserControl_Resize()
{
    // The resizes inside sizeToContent can come back here through resizeEvent; resizing_ drops
    // that nested call.
    if (resizing_) return;
    resizing_ = true;
    // 1. Size.
    sizeToContent();
    // The flag is cleared before steps 2 to 5, so a later real resize is handled.
    resizing_ = false;

    const float tw = thumbWidth(), th = thumbHeight();
    // 2. Thumb, cross axis: centred on a taller (wider) rail picture.
    if (Orientation_ == kHorizontal) {
        const float rh = float(RailPicture_.height());
        // A rail picture 24 pixels high with a 16-pixel thumb gives thumbTop_ = 4.
        thumbTop_ = railPictureInUse() && th < rh ? (rh - th) / 2 : 0.0f;
    } else if (Orientation_ == kVertical) {
        const float rw = float(RailPicture_.width());
        thumbLeft_ = railPictureInUse() && tw < rw ? (rw - tw) / 2 : 0.0f;
    }
    // 3. Thumb, along the axis.
    placeThumbFor(Value_);
    // 4. The rail: 4 pixels thick, centred on the thumb's cross axis,
    // 2 pixels beyond the thumb centre's travel at each end.
    if (Orientation_ == kHorizontal) {
        // For example, a 16 by 16 thumb and width 116 give top 6, bottom 10, left 6 and right 6 +
        // 116 - 16 + 4 = 110. That is 2 pixels past the thumb centre at Max, which is 108.
        RailRect_.top = rnd((double(th) - 4) * 0.5);
        RailRect_.bottom = RailRect_.top + 4;
        RailRect_.left = rnd(double(tw) * 0.5 - 2);
        RailRect_.right = rnd(double(RailRect_.left) + width() - double(tw) + 4);
    } else {
        RailRect_.left = rnd((double(tw) - 4) * 0.5);
        RailRect_.right = RailRect_.left + 4;
        RailRect_.top = rnd(double(th) * 0.5 - 2);
        RailRect_.bottom = rnd(double(RailRect_.top) + height() - double(th) + 4);
    }
    // 5.
    Redraw();
}

void cpvSlider::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    UserControl_Resize();
}

void cpvSlider::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    Redraw();
}

// ---- Drawing ------------------------------------------------------------------

void cpvSlider::Redraw()
{
    // A widget with no area gets no surface, and paintEvent then fills the back colour.
    if (width() < 1 || height() < 1) {
        surface_ = QImage();
        return;
    }
    const QPalette pal = palette();
    // The surface is reallocated only when the size changes, but it is refilled on every call.
    if (surface_.size() != size()) surface_ = QImage(size(), QImage::Format_RGB32);
    surface_.fill(qColorOf(BackColor_));
    {
        QPainter p(&surface_);
        if (RailStyle_ == kRailPicture) {
            // A rail-picture style with no picture draws no rail.
            if (!RailPicture_.isNull()) {
                if (Orientation_ == kHorizontal)
                    p.drawImage(2, (height() - RailPicture_.height()) / 2, RailPicture_);
                else
                    p.drawImage((width() - RailPicture_.width()) / 2, 2, RailPicture_);
            }
        } else if (const int kind = edgeKindOf(RailStyle_); kind > 0) {
            drawEdge(p, RailRect_, kind, pal);
        }
        // The thumb is drawn last, so it is on top of the rail.
        if (!SliderIcon_.isNull())
            p.drawImage(QPoint(rnd(thumbLeft_), rnd(thumbTop_)), SliderIcon_);
    }
    // update only schedules paintEvent, which copies the finished surface; during a drag with
    // ShowValueTip_ set, the tip follows each redraw.
    update();
    if (ShowValueTip_ && Dragging_) placeTip();
}

void cpvSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (surface_.isNull())
        p.fillRect(rect(), qColorOf(BackColor_));
    else
        p.drawImage(0, 0, surface_);
    if (hasFocus()) {
        // The keyboard works on the slider that shows this.
        QPen pen(palette().color(QPalette::Highlight), 1, Qt::DotLine);
        p.setPen(pen);
        // adjusted(0, 0, -1, -1) keeps the right and bottom lines of the one-pixel outline inside
        // the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// ---- Mouse ----------------------------------------------------------------------

void cpvSlider::mousePressEvent(QMouseEvent* e)
{
    // Every press is taken, so that its release comes back here even on a
    // disabled slider (which still raises Click).
    e->accept();
    // Only a left press on an enabled slider starts a drag.
    if (e->button() != Qt::LeftButton || !Enabled_) return;
    const float x = float(e->position().x()), y = float(e->position().y());
    Dragging_ = true;
    // The hit test uses half-open ranges on the thumb's float rectangle.
    const bool onThumb = thumbLeft_ <= x && x < thumbLeft_ + thumbWidth() && thumbTop_ <= y &&
                         y < thumbTop_ + thumbHeight();
    if (onThumb) {
        // The grab offset keeps the pointer on the same point of the thumb for the rest of the
        // drag, so the thumb does not jump when grabbed.
        GrabOffsetX_ = x - thumbLeft_;
        GrabOffsetY_ = y - thumbTop_;
    } else {
        // The thumb's centre jumps under the pointer.
        GrabOffsetX_ = thumbWidth() / 2;
        GrabOffsetY_ = thumbHeight() / 2;
        // A press off the thumb sets the value at once, as if the thumb's centre had been dragged
        // to the pointer.
        moveStep(x, y);
    }
    if (ShowValueTip_) placeTip();
    qint16 shift = shiftState(e->modifiers());
    emit MouseDown(shift);
}

void cpvSlider::mouseMoveEvent(QMouseEvent* e)
{
    if (!Dragging_) return;
    moveStep(float(e->position().x()), float(e->position().y()));
}

void cpvSlider::moveStep(float x, float y)
{
    const float t = travel();
    // No room to move: the value cannot be told from the thumb.
    if (!(t > 0) || ValueRange_ == 0) return;
    const bool horizontal = Orientation_ == kHorizontal;
    if (!horizontal && Orientation_ != kVertical) return;
    float p = horizontal ? x - GrabOffsetX_ : y - GrabOffsetY_;
    // Clamped to the travel, so a pointer beyond either end gives Min or Max.
    p = p < 0 ? 0.0f : (p > t ? t : p);
    // For example, horizontal with t 100, a grab offset of 8 and the pointer at 58 gives p 50 and
    // fraction 0.5, so Min 0 and Max 10 give v 5. Vertical counts from the bottom, so p 30 gives
    // fraction 0.7 and v 7.
    const double fraction = horizontal ? double(p) / t : (double(t) - p) / t;
    const int32_t v = std::clamp(rnd(fraction * ValueRange_ + Min_), Min_, Max_);
    // The thumb snaps to the value's own place.
    placeThumbFor(v);
    try {
        setValue(v);
    } catch (const InvalidPropertyValue&) {
    }
}

void cpvSlider::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    const double x = e->position().x(), y = e->position().y();
    // Click needs a left release inside the widget and comes even when the slider is disabled or
    // no drag began; MouseUp comes only after a drag.
    if (e->button() == Qt::LeftButton && x >= 0 && x < width() && y >= 0 && y < height()) emit Click();
    if (Dragging_) {
        qint16 shift = shiftState(e->modifiers());
        emit MouseUp(shift);
    }
    // The flag is cleared for any button's release, and the tip is hidden either way.
    Dragging_ = false;
    closeTip();
}

// ---- Keyboard -------------------------------------------------------------------

void cpvSlider::keyPressEvent(QKeyEvent* e)
{
    // During a drag, or when disabled, keys go to the base class unhandled.
    if (Dragging_ || !Enabled_) {
        QWidget::keyPressEvent(e);
        return;
    }
    // A page is a tenth of the range and at least 1: range 10 gives 1, and range 250 gives 25.
    const int32_t page = std::max<int32_t>(1, ValueRange_ / 10);
    // Working in 64 bits means Value_ plus a page cannot overflow before the clamp.
    int64_t v = Value_;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: v -= 1; break;
    case Qt::Key_Right:
    case Qt::Key_Up: v += 1; break;
    case Qt::Key_PageDown: v -= page; break;
    case Qt::Key_PageUp: v += page; break;
    case Qt::Key_Home: v = Min_; break;
    case Qt::Key_End: v = Max_; break;
    default: QWidget::keyPressEvent(e); return;
    }
    // The clamp keeps the result inside Min..Max, so setValue's range check does not throw here.
    setValue(static_cast<int32_t>(std::clamp<int64_t>(v, Min_, Max_)));
}

// ---- The value tip ---------------------------------------------------------------

QWidget* cpvSlider::frmValueTip() { return sharedTip().data(); }

// Both accessors return null until a drag has first made the tip window.
QLabel* cpvSlider::lblTip()
{
    ValueTip* tip = sharedTip().data();
    return tip ? tip->label : nullptr;
}

void cpvSlider::placeTip()
{
    // The window is made on first use and then reused by whichever slider is being dragged.
    ValueTip* tip = tipWindow();
    if (!tip) return;
    const QPoint screen = mapToGlobal(QPoint(0, 0));
    QLabel* label = tip->label;
    const QString text = QString::number(Value_);
    const QFontMetrics fm(label->font());
    label->setText(text);
    // The label is sized to exactly the text's advance and line height; the window later adds a 4
    // by 3 pixel margin.
    label->resize(fm.horizontalAdvance(text), fm.height());
    if (label->isVisible()) label->repaint();
    const double lw = label->width(), lh = label->height();
    int x, y;
    if (Orientation_ == kVertical) {
        // A vertical slider puts the tip to the left of the thumb with a 6-pixel gap, centred on
        // the thumb's height. For example, screen x 200, thumbLeft_ 0 and a 20-wide label give x =
        // 174.
        x = rnd(screen.x() + double(thumbLeft_) - lw - 6);
        y = rnd(screen.y() + double(thumbTop_) + (double(thumbHeight()) - lh - 4) * 0.5);
    } else {
        x = rnd(screen.x() + double(thumbLeft_) + (double(thumbWidth()) - lw - 4) * 0.5);
        // A horizontal slider centres the tip over the thumb, 5 pixels above its top.
        y = rnd(screen.y() + double(thumbTop_) - lh - 5);
    }
    tip->setGeometry(x, y, int(lw) + 4, int(lh) + 3);
    // A tool-tip window: shown on top without taking the focus.
    tip->show();
}

void cpvSlider::closeTip()
{
    // This only hides the window; it lives on for the next drag and is deleted when the
    // application exits.
    if (ValueTip* tip = sharedTip().data()) tip->hide();
}

} // namespace tq
