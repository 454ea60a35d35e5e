/*
 * A small clickable colour well. It paints its stored colour under a one-pixel plain box frame and
 * can open the platform's colour picker, seeded with that colour. Mouse presses, releases and
 * double-clicks become the MouseDown, Click and DblClick signals. Storing a new colour, by hand or
 * through the picker, repaints the well and emits Change. With pressedLook the frame disappears
 * while a button is held down.
 */
#include "widgets/ColourSwatch.h"

#include "platform/Ports.h"
#include "platform/SystemColors.h"

#include <QMouseEvent>
#include <QPainter>

namespace tq {

ColourSwatch::ColourSwatch(QWidget* parent, bool pressedLook) : QFrame(parent), pressedLook_(pressedLook)
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    setFixedSize(33, 21);
    setCursor(Qt::PointingHandCursor);
}

void ColourSwatch::setBackColor(int32_t colour)
{
    // Setting the colour it already has neither repaints nor emits Change, so listeners see one
    // Change per real change.
    if (colour == colour_) return;
    colour_ = colour;
    update();
    emit Change();
}

std::optional<int32_t> ColourSwatch::pickColour()
{
    platform::ColourPicker* picker = platform::ports().colourPicker;
    // With no registered picker nothing is asked and the colour stays; nullopt also comes back
    // when the picker returns none, and then the colour stays too.
    if (!picker) return std::nullopt;
    const std::optional<int32_t> chosen = picker->pick(colour_);
    if (chosen) setBackColor(*chosen);
    return chosen;
}

void ColourSwatch::paintEvent(QPaintEvent* e)
{
    {
        QPainter p(this);
        // A system colour shows as the desktop paints that element.
        p.fillRect(rect(), qColorOf(colour_));
    }
    // The fill is painted and its painter closed before the base class draws the frame, so the box
    // stays on top of the colour.
    QFrame::paintEvent(e);
}

void ColourSwatch::mousePressEvent(QMouseEvent* e)
{
    e->accept();
    if (pressedLook_) setFrameShape(QFrame::NoFrame);
    emit MouseDown();
}

void ColourSwatch::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    if (pressedLook_) setFrameShape(QFrame::Box);
    // Click needs the left button released inside the swatch; a release dragged outside only
    // restores the frame.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit Click();
}

void ColourSwatch::mouseDoubleClickEvent(QMouseEvent* e)
{
    e->accept();
    emit DblClick();
}

} // namespace tq
