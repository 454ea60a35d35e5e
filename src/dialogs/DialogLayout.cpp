/*
 * Builds the parts the image dialogs share: the small font, the etched separator, number boxes,
 * up-down bars and the preview frame, and works out where a preview sits inside that frame. Each
 * make function creates its widget as a child of parent, so Qt's parent owns and deletes it, and
 * places it at the rectangle given.
 */
#include "dialogs/DialogLayout.h"

#include "platform/PlainText.h"
#include "core/Numeric.h"
#include "platform/Ports.h"
#include "widgets/UpDownBar.h"
#include "widgets/WidgetHelpers.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace tq {

void useDialogFont(QWidget* dialog)
{
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(6.75);
    dialog->setFont(font);
}

void paintSeparator(QWidget* widget, int y)
{
    // A QPainter on a widget works only while that widget is painting, so this is called from its
    // paintEvent.
    QPainter p(widget);
    const QPalette& pal = widget->palette();
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(0, y, widget->width() - 1, y);
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(0, y + 1, widget->width() - 1, y + 1);
}

QLineEdit* makeNumberBox(QWidget* parent, const QString& name, const QRect& place, const QString& text,
                         Qt::Alignment alignment)
{
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setAlignment(alignment);
    box->setGeometry(place);
    return box;
}

UpDownBar* makeUpDown(QWidget* parent, const QString& name, const QRect& place, int lo, int hi, int value)
{
    auto* bar = new UpDownBar(parent);
    bar->setObjectName(name);
    bar->setRange(lo, hi);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setValue(value);
    placeFixed(bar, place);
    return bar;
}

QLabel* makePreviewFrame(QWidget* parent, const QRect& place)
{
    auto* frame = new platform::PlainLabel(parent);
    frame->setObjectName(QStringLiteral("lblBack"));
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
    // The workspace colour of the document area behind the preview.
    frame->setBackgroundRole(QPalette::Dark);
    frame->setAutoFillBackground(true);
    frame->setGeometry(place);
    return frame;
}

QPoint previewCorner(const QLabel* frame) { return frame->geometry().topLeft() + QPoint(2, 2); }

QRect centredBox(const QPoint& corner, int side, int w, int h)
{
    // Example: side 100 and w 45 give (100 - 45) / 2 = 27.5, which rnd takes to 28, the even
    // neighbour, while w 47 gives 26.5 and so 26. A box wider than the square gets a negative
    // offset and overhangs it by the same amount on both sides.
    return QRect(corner.x() + rnd((side - w) / 2.0), corner.y() + rnd((side - h) / 2.0), w, h);
}

} // namespace tq
