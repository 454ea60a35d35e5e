#include "widgets/FormHelpers.h"

#include <QLabel>
#include <QPushButton>

namespace tq {

QLabel* makeLabel(QWidget* parent, const QString& text, const QRect& place, CaptionFlow flow)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    if (flow != CaptionFlow::Line) label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (flow == CaptionFlow::Wrapped) label->setWordWrap(true);
    return label;
}

QPushButton* makeButton(QWidget* parent, const ButtonSpec& spec)
{
    auto* button = new QPushButton(spec.caption, parent);
    if (!spec.name.isEmpty()) button->setObjectName(spec.name);
    if (!spec.place.isNull()) button->setGeometry(spec.place);
    switch (spec.enter) {
    case EnterKey::Own: break;
    case EnterKey::Default: button->setDefault(true); break;
    case EnterKey::Ignored: button->setAutoDefault(false); break;
    }
    if (spec.onClick) QObject::connect(button, &QPushButton::clicked, button, [f = spec.onClick] { f(); });
    return button;
}

} // namespace tq
