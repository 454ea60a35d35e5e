#include "platform/PlainText.h"
#include <QAction>
#include <QVariant>
// A label derived from the plain one, a plain label's text changed, plain
// tooltips and an item's role made from an escaped text.
class NameLabel : public tq::platform::PlainLabel {
public:
    explicit NameLabel(QWidget* parent) : PlainLabel(parent) {}
};
QLabel* show(QWidget* parent, QAction& action, const QString& name)
{
    auto* label = new tq::platform::PlainLabel(parent, name);
    label->setText(name);
    tq::platform::setPlainToolTip(label, name);
    tq::platform::setPlainToolTip(&action, name);
    return new NameLabel(parent);
}
QVariant itemTip(const QString& name) { return tq::platform::toolTipShownAsWritten(name); }
