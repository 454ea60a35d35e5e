#include <QLabel>
#include <QMessageBox>
// The one place: passes as platform/PlainText.cpp, is refused anywhere else.
QLabel* label(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setToolTip(text);
    return l;
}
QMessageBox* box() { return new QMessageBox(); }
