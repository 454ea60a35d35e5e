/*
 * A two-pane splitter. A bar widget, picSplitter, sits at SplitterPosition_ percent of the width,
 * or of the height when Orientation_ is 1. In user mode, Refresh sizes the left/top and
 * right/bottom widgets to either side of the bar. Every setter places the hidden coloured marker
 * picMover, and Refresh then copies the marker's geometry to the bar, so the marker's geometry is
 * where the bar belongs. A drag moves the marker between the SplitterMin_ and SplitterMax_
 * percentages, and the release lays everything out again. Properties round-trip through a
 * PropertyBag, each written against its default.
 */
#include "widgets/Splitter.h"

#include "core/Twips.h"
#include "widgets/PropertyBag.h"
#include "platform/SystemColors.h"

#include <QMouseEvent>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace tq {

namespace {

// Colours a widget through its palette's Window role; autoFillBackground makes Qt paint that role,
// which a bare child QWidget otherwise does not draw.
void fill(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Int(): the floor of a product computed in floating point.
int32_t intOf(double v) { return static_cast<int32_t>(std::floor(v)); }

} // namespace

Splitter::Splitter(QWidget* parent) : QWidget(parent)
{
    picSplitter = new QWidget(this);
    picSplitter->setObjectName(QStringLiteral("picSplitter"));
    // The filter routes the bar's mouse events to eventFilter, which drives the drag.
    picSplitter->installEventFilter(this);
    picMover = new QWidget(this);
    picMover->setObjectName(QStringLiteral("picMover"));
    fill(picMover, qColorOf(kMoverColor));
    picMover->hide();
    applyBarLook();
    picSplitter->setCursor(Qt::SplitHCursor);
    picSplitter->setGeometry(positionRect());
    // The marker starts on the bar so that the first Refresh, which copies the marker's geometry
    // to the bar, leaves the bar where it is.
    picMover->setGeometry(picSplitter->geometry());
}

int Splitter::barThickness() const
{
    // SplitterWidth_ is in twips; a negative result is clamped to 0 so no geometry gets a negative
    // extent. At 96 dpi, the stored default of 70 twips comes to about 5 pixels.
    return std::max(0, twipsToNearestPixels(SplitterWidth_));
}

void Splitter::applyBarLook()
{
    fill(picSplitter, qColorOf(SplitterColor_));
    // Orientation_ 1 lays the bar across, so its thickness is a height; any other value treats the
    // bar as upright, so its thickness is a width.
    if (Orientation_ == 1)
        picSplitter->resize(picSplitter->width(), barThickness());
    else
        picSplitter->resize(barThickness(), picSplitter->height());
}

QRect Splitter::positionRect() const
{
    const double p = SplitterPosition_;
    // The position is a percentage of the control's extent, floored: 50 on a 301-pixel-wide
    // control puts the bar's left edge at floor(150.5) = 150.
    if (Orientation_ == 1) return QRect(0, intOf(p * height() / 100.0), width(), barThickness());
    return QRect(intOf(p * width() / 100.0), 0, barThickness(), height());
}

void Splitter::PlaceMover() { picMover->setGeometry(positionRect()); }

// ---- Properties ----------------------------------------------------------------

bool Splitter::Enabled() const { return picSplitter->isEnabled(); }

void Splitter::setEnabled(bool v)
{
    picSplitter->setEnabled(v);
    emit PropertyChanged(QStringLiteral("Enabled"));
}

void Splitter::setLeftOrTopControl(QWidget* w)
{
    LeftOrTop_ = w;
    emit PropertyChanged(QStringLiteral("LeftOrTopControl"));
    Refresh();
}

void Splitter::setRightOrBottomControl(QWidget* w)
{
    RightOrBottom_ = w;
    emit PropertyChanged(QStringLiteral("RightOrBottomControl"));
    Refresh();
}

void Splitter::setOrientation(int32_t v)
{
    Orientation_ = v;
    picSplitter->setCursor(v == 1 ? Qt::SplitVCursor : Qt::SplitHCursor);
    picSplitter->setGeometry(positionRect());
    picMover->setGeometry(picSplitter->geometry());
    emit PropertyChanged(QStringLiteral("Orientation"));
}

void Splitter::setSplitterWidth(int32_t v)
{
    SplitterWidth_ = v;
    emit PropertyChanged(QStringLiteral("SplitterWidth"));
    applyBarLook();
    PlaceMover();
    Refresh();
}

void Splitter::setSplitterPosition(int32_t v)
{
    // The std::max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    SplitterPosition_ = std::clamp(v, SplitterMin_, std::max(SplitterMin_, SplitterMax_));
    emit PropertyChanged(QStringLiteral("SplitterPosition"));
    PlaceMover();
    Refresh();
}

void Splitter::setSplitterMax(int32_t v)
{
    // Values past either end become fixed near-edge values: -5 becomes 1 and 150 becomes 99. A Max
    // below Min then becomes Min + 1, so Min 10 with v 5 gives 11.
    if (v < 0) v = 1;
    if (v > 100) v = 99;
    if (v < SplitterMin_) v = SplitterMin_ + 1;
    SplitterMax_ = v;
    emit PropertyChanged(QStringLiteral("SplitterMax"));
    PlaceMover();
    Refresh();
}

void Splitter::setSplitterMin(int32_t v)
{
    // The mirror of setSplitterMax: 150 becomes 99 and -5 becomes 1. A Min above Max becomes Max -
    // 1, so Max 90 with v 95 gives 89.
    if (v > 100) v = 99;
    if (v < 0) v = 1;
    if (v > SplitterMax_) v = SplitterMax_ - 1;
    SplitterMin_ = v;
    emit PropertyChanged(QStringLiteral("SplitterMin"));
    PlaceMover();
    Refresh();
}

void Splitter::setSplitterColor(int32_t c)
{
    SplitterColor_ = c;
    fill(picSplitter, qColorOf(c));
    emit PropertyChanged(QStringLiteral("SplitterColor"));
}

// ---- Layout ----------------------------------------------------------------------

void Splitter::Refresh()
{
    // The bar always takes the marker's place; outside user mode the linked widgets are left where
    // they are.
    picSplitter->setGeometry(picMover->geometry());
    if (!UserMode_) return;
    const QRect bar = picSplitter->geometry();
    const int s = barThickness();
    const int w = width();
    const int h = height();
    if (Orientation_ == 1) {
        // Each pane gets the space on its side of the bar, and std::max keeps an extent from going
        // negative when the bar sits past the edge. For example, with h 200, bar top 100 and s 5,
        // the top pane is 100 high and the bottom pane starts at 105 and is 95 high.
        if (LeftOrTop_) LeftOrTop_->setGeometry(0, 0, w, std::max(0, bar.top()));
        if (RightOrBottom_) RightOrBottom_->setGeometry(0, bar.top() + s, w, std::max(0, h - bar.top() - s));
    } else {
        if (LeftOrTop_) LeftOrTop_->setGeometry(0, 0, std::max(0, bar.left()), h);
        if (RightOrBottom_) RightOrBottom_->setGeometry(bar.left() + s, 0, std::max(0, w - bar.left() - s), h);
    }
}

void Splitter::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    UserControl_Resize();
}

void Splitter::UserControl_Resize()
{
    // Resize is emitted first; PlaceMover then recomputes the place from the percentage at the new
    // size, and Refresh moves the bar and the panes.
    emit Resize();
    PlaceMover();
    Refresh();
}

// ---- Dragging ----------------------------------------------------------------------

void Splitter::picSplitter_MouseDown()
{
    Dragging_ = true;
    // The marker starts exactly over the bar and is raised above the panes so it stays visible
    // while it moves.
    picMover->setGeometry(picSplitter->geometry());
    picMover->show();
    picMover->raise();
    emit SplitBegin();
}

void Splitter::picSplitter_MouseMove(const QPoint& p)
{
    // Hovering moves nothing: only a drag that began on the bar does.
    if (!Dragging_) return;
    const QRect bar = picSplitter->geometry();
    const bool across = Orientation_ != 1;
    // The pointer position is in the bar's coordinates, so adding the bar's origin gives k in the
    // splitter's coordinates: bar left 150 and pointer x 2 give k = 152.
    const int32_t k = across ? bar.left() + p.x() : bar.top() + p.y();
    const double length = across ? width() : height();
    // The bounds are strict: a k on the exact Min or Max pixel is refused and the marker and
    // position stay as they were, but SplitMove still fires.
    if (intOf(SplitterMin_ * length / 100.0) < k && k < intOf(SplitterMax_ * length / 100.0)) {
        if (across)
            picMover->setGeometry(k, 0, barThickness(), height());
        else
            picMover->setGeometry(0, k, width(), barThickness());
        // 100/(length/k) is k as a floored percentage of the extent: k 152 on 301 gives
        // floor(50.49...) = 50. Here k is always above 0, so the division is defined.
        SplitterPosition_ = intOf(100.0 / (length / k));
    }
    emit SplitMove();
}

void Splitter::picSplitter_MouseUp()
{
    if (!Dragging_) return;
    Dragging_ = false;
    // The bar takes the marker's place only on release, so the panes are resized once per drag
    // rather than on every move.
    picSplitter->setGeometry(picMover->geometry());
    picMover->hide();
    Refresh();
    emit SplitComplete();
}

bool Splitter::eventFilter(QObject* watched, QEvent* e)
{
    // Only the bar's events are handled here; every other watched object goes to the base class.
    if (watched != picSplitter) return QWidget::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        picSplitter_MouseDown();
        // Returning true consumes the event, so the bar widget itself never sees it.
        return true;
    case QEvent::MouseMove:
        picSplitter_MouseMove(static_cast<QMouseEvent*>(e)->position().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        picSplitter_MouseUp();
        return true;
    default: break;
    }
    return QWidget::eventFilter(watched, e);
}

// ---- Stored properties ----------------------------------------------------------

void Splitter::ReadProperties(const PropertyBag& bag, bool userMode)
{
    UserMode_ = userMode;
    picSplitter->setEnabled(bag.ReadProperty(QStringLiteral("Enabled"), true).toBool());
    // A stored object that is not a QWidget comes back null and leaves that side unmanaged.
    LeftOrTop_ = qobject_cast<QWidget*>(bag.ReadProperty(QStringLiteral("LeftOrTopControl")).value<QObject*>());
    RightOrBottom_ = qobject_cast<QWidget*>(bag.ReadProperty(QStringLiteral("RightOrBottomControl")).value<QObject*>());
    setSplitterColor(bag.ReadProperty(QStringLiteral("SplitterColor"), kButtonFace).toInt());
    setSplitterWidth(bag.ReadProperty(QStringLiteral("SplitterWidth"), 70).toInt());
    // Max is read before Min, and Position after both, because each setter clamps against the
    // limits already stored; Orientation then places the bar at the final position.
    setSplitterMax(bag.ReadProperty(QStringLiteral("SplitterMax"), 90).toInt());
    setSplitterMin(bag.ReadProperty(QStringLiteral("SplitterMin"), 10).toInt());
    setSplitterPosition(bag.ReadProperty(QStringLiteral("SplitterPosition"), 50).toInt());
    setOrientation(bag.ReadProperty(QStringLiteral("Orientation"), 0).toInt());
    // setOrientation placed the bar through positionRect; this call also makes its fill and
    // thickness match the orientation now in force.
    applyBarLook();
}

void Splitter::WriteProperties(PropertyBag& bag) const
{
    // Each property is written with the same default that ReadProperties uses for it, so the two
    // stay in step.
    bag.WriteProperty(QStringLiteral("Enabled"), Enabled(), true);
    bag.WriteProperty(QStringLiteral("LeftOrTopControl"), QVariant::fromValue<QObject*>(LeftOrTop_),
                      QVariant::fromValue<QObject*>(nullptr));
    bag.WriteProperty(QStringLiteral("Orientation"), Orientation_, 0);
    bag.WriteProperty(QStringLiteral("RightOrBottomControl"), QVariant::fromValue<QObject*>(RightOrBottom_),
                      QVariant::fromValue<QObject*>(nullptr));
    bag.WriteProperty(QStringLiteral("SplitterPosition"), SplitterPosition_, 50);
    bag.WriteProperty(QStringLiteral("SplitterMax"), SplitterMax_, 90);
    bag.WriteProperty(QStringLiteral("SplitterMin"), SplitterMin_, 10);
    bag.WriteProperty(QStringLiteral("SplitterColor"), SplitterColor_, kButtonFace);
    bag.WriteProperty(QStringLiteral("SplitterWidth"), SplitterWidth_, 70);
}

} // namespace tq
