/*
 * Makes a caption or a push button in one call, at a pixel rectangle of its parent, with the
 * alignment, Enter-key role, object name and click handler the caller chose.
 */
#include "widgets/FormHelpers.h"

#include "platform/PlainText.h"

#include <QLabel>
#include <QPushButton>

namespace tq {

QLabel* makeLabel(QWidget* parent, const QString& text, const QRect& place, CaptionFlow flow)
{
    auto* label = new platform::PlainLabel(parent, text);
    label->setGeometry(place);
    // TopLeft and Wrapped both pin the text to the top-left corner; only Wrapped also breaks it
    // between words.
    if (flow != CaptionFlow::Line) label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (flow == CaptionFlow::Wrapped) label->setWordWrap(true);
    return label;
}

QPushButton* makeButton(QWidget* parent, const ButtonParts& parts)
{
    auto* button = new QPushButton(parts.caption, parent);
    if (!parts.name.isEmpty()) button->setObjectName(parts.name);
    if (!parts.place.isNull()) button->setGeometry(parts.place);
    switch (parts.enter) {
    case EnterKey::Own: break;
    case EnterKey::Default: button->setDefault(true); break;
    case EnterKey::Ignored: button->setAutoDefault(false); break;
    }
    // The handler is copied into the lambda, and the button is the connection's context object, so
    // the connection ends when the button is destroyed.
    if (parts.onClick) QObject::connect(button, &QPushButton::clicked, button, [f = parts.onClick] { f(); });
    return button;
}

} // namespace tq
