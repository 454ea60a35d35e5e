/*
 * Builds a fixed tool bar with one button per kToolButtons row, and keeps each button's pressed
 * state in pressed_, separate from the widget's checked state. Buttons are numbered 1 to 15, and
 * buttons_ and pressed_ hold them at index minus one. A user click goes through clicked(), which
 * applies the row's style and then emits ButtonClick with the index, the row's key and the new
 * value. setButtonValue and DisableTools press or release buttons from code and emit nothing.
 */
#include "tools/ToolButtonBar.h"

#include "platform/PlainText.h"
#include "tools/ToolIcons.h"

#include <QAction>
#include <QToolButton>

namespace tq::tools {

ToolButtonBar::ToolButtonBar(QWidget* parent) : QToolBar(QStringLiteral("Tools"), parent)
{
    setObjectName(QStringLiteral("tbTool"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(kToolIconSize, kToolIconSize));
    for (const ToolButtonRow& row : kToolButtons) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(row.key));
        b->setIcon(QIcon(QPixmap::fromImage(toolPicture(row.index))));
        b->setIconSize(iconSize());
        platform::setPlainToolTip(b, QString::fromLatin1(row.toolTip));
        // Row 11 has an empty tool tip, so its accessible name falls back to its key, "Layers".
        b->setAccessibleName(QString::fromLatin1(*row.toolTip ? row.toolTip : row.key));
        b->setAutoRaise(true);
        // A Push button is checkable only while setButtonValue holds it pressed.
        b->setCheckable(row.style != ButtonStyle::Push);
        b->setFocusPolicy(Qt::NoFocus);
        const int16_t index = row.index;
        connect(b, &QToolButton::clicked, this, [this, index] { clicked(index); });
        // Separators between the tools, the toggles and the zoom buttons.
        if (index == kGetColorButton || index == kZoomInButton || index == kHandScrollButton) addSeparator();
        // Each separator is added before the widget, so the lines fall in front of buttons 12, 13
        // and 15.
        addWidget(b);
        buttons_[static_cast<size_t>(index - 1)] = b;
    }
}

bool ToolButtonBar::ButtonValue(int16_t index) const
{
    return index >= 1 && index <= kToolButtonCount && pressed_[static_cast<size_t>(index - 1)];
}

QToolButton* ToolButtonBar::button(int16_t index) const
{
    return index >= 1 && index <= kToolButtonCount ? buttons_[static_cast<size_t>(index - 1)] : nullptr;
}

void ToolButtonBar::setButtonValue(int16_t index, bool pressed)
{
    if (index < 1 || index > kToolButtonCount) return;
    const auto i = static_cast<size_t>(index - 1);
    pressed_[i] = pressed;
    QToolButton* b = buttons_[i];
    // A push button can be held pressed by code; it shows so.
    if (!b->isCheckable() && pressed) b->setCheckable(true);
    b->setChecked(pressed);
    // Making the push button uncheckable again on release means a user click cannot leave it
    // checked.
    if (!pressed && kToolButtons[i].style == ButtonStyle::Push) b->setCheckable(false);
}

void ToolButtonBar::DisableTools(int16_t PreserveTool)
{
    const int16_t count = ButtonCount();
    // Passing 0 keeps no button, so every button is released.
    for (int16_t i = 1; i <= count; ++i)
        if (i != PreserveTool) setButtonValue(i, false);
}

void ToolButtonBar::clicked(int16_t index)
{
    const ToolButtonRow& row = kToolButtons[static_cast<size_t>(index - 1)];
    int value = 0;
    switch (row.style) {
    case ButtonStyle::Group:
        // Releases every other button from 1 to 11. A repeated click on the current tool therefore
        // still emits value 1.
        for (int16_t i = 1; i <= kLastGroupButton; ++i)
            if (i != index) setButtonValue(i, false);
        setButtonValue(index, true);
        value = 1;
        break;
    case ButtonStyle::Check:
        value = ButtonValue(index) ? 0 : 1;
        setButtonValue(index, value == 1);
        break;
    case ButtonStyle::Push:
        setButtonValue(index, false);
        value = 0;
        break;
    }
    emit ButtonClick(index, QString::fromLatin1(row.key), value);
}

} // namespace tq::tools
