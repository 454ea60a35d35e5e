#include "platform/PlainText.h"

#include <QAction>
#include <QMessageBox>
#include <QTextDocument>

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
    // and shows as written.
    if (!Qt::mightBeRichText(text)) return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

void setPlainToolTip(QWidget* widget, const QString& text) { widget->setToolTip(toolTipShownAsWritten(text)); }

void setPlainToolTip(QAction* action, const QString& text) { action->setToolTip(toolTipShownAsWritten(text)); }

std::unique_ptr<QMessageBox> plainMessageBox(const QString& title, const QString& text)
{
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(title);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    return box;
}

} // namespace tq::platform
