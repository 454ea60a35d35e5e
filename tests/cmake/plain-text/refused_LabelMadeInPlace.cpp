#include <QLabel>
#include <memory>
// However the label is spelt, it is made by QLabel's constructor.
using Caption = QLabel;
std::unique_ptr<QLabel> caption(const QString& name)
{
    auto label = std::make_unique<Caption>();
    label->setText(name);
    return label;
}
