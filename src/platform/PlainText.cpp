#include "platform/PlainText.h"

#include <QAction>
#include <QCoreApplication>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <QTextDocument>

#include <algorithm>

namespace tq::platform {

PlainLabel::PlainLabel(QWidget* parent, const QString& text) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
}

QString toolTipShownAsWritten(const QString& text)
{
    // A tooltip has no format of its own: Qt decides by this same test
    // whether to read it as markup. A text it would read so is escaped,
    // and shows as written: rich text would fold a name's runs of spaces
    // into one, where a name shows its every space.
    if (!Qt::mightBeRichText(text)) return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void setPlainToolTip(QWidget* widget, const QString& text) { widget->setToolTip(toolTipShownAsWritten(text)); }

void setPlainToolTip(QAction* action, const QString& text) { action->setToolTip(toolTipShownAsWritten(text)); }

namespace {

// A message box whose lines stay whole where the screen has room. Qt's box
// wraps any text wider than a fixed 500 pixels, at every break it finds,
// and a path breaks after each slash and hyphen: a folder named in a
// message would read as two. Here each line of the text is one line of the
// box, as wide as it needs, while the widest fits in nine tenths of the
// screen; a wider one is wrapped as Qt wraps it.
class WholeLinesMessageBox : public QMessageBox {
protected:
    void showEvent(QShowEvent* e) override
    {
        QMessageBox::showEvent(e);
        keepLinesWhole();
    }
    // Qt sizes the box again (wrapping) at each layout request.
    bool event(QEvent* e) override
    {
        const bool handled = QMessageBox::event(e);
        if (e->type() == QEvent::LayoutRequest) keepLinesWhole();
        return handled;
    }

private:
    void keepLinesWhole()
    {
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!label || !label->wordWrap() || !isVisible() || !screen()) return;
        int widest = 0;
        for (QString line : text().split(QLatin1Char('\n'))) {
            line.remove(QLatin1Char('\r'));
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        }
        if (label->width() >= widest) return;
        const int besides = width() - label->width();
        if (widest + besides > screen()->availableGeometry().width() * 9 / 10) return;
        label->setWordWrap(false);
        setFixedSize(layout()->totalMinimumSize().expandedTo(QSize(widest + besides, 0)));
        // The request the change of wrap posted would wrap it again.
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    }
};

} // namespace

std::unique_ptr<QMessageBox> plainMessageBox(const QString& title, const QString& text)
{
    auto box = std::make_unique<WholeLinesMessageBox>();
    box->setWindowTitle(title);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    return box;
}

} // namespace tq::platform
