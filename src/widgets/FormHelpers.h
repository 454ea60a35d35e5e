// The controls every form builds by hand, made in one call each: a caption
// and a push button at a rectangle of their parent, named and wired. The
// forms keep their places in their own units (twips or pixels) and hand
// the rectangle in pixels.
#pragma once

#include <QRect>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QWidget;

namespace tq {

// How a caption's text sits in its place.
enum class CaptionFlow {
    Line,      // one line, from the left, centred top to bottom
    TopLeft,   // one line, from the top-left corner
    Wrapped,   // from the top-left corner, broken into lines between words
};

// A caption showing text at place (pixels of the parent).
QLabel* makeLabel(QWidget* parent, const QString& text, const QRect& place, CaptionFlow flow = CaptionFlow::Line);

// What Enter does to a push button.
enum class EnterKey {
    Own,       // the toolkit's rule: in a dialog, the button with the focus takes Enter
    Default,   // the dialog's default button: Enter presses it wherever the focus is
    Ignored,   // never pressed by Enter, even with the focus (Enter goes to the default)
};

// A push button; every member may be left out of a designated initialiser.
struct ButtonParts {
    QString caption = {};
    QRect place = {};                     // pixels of the parent; a null one: a layout or the caller places it
    QString name = {};                    // the object name; empty: none
    EnterKey enter = EnterKey::Own;
    std::function<void()> onClick = {};   // empty: the form connects the button itself
};

// A push button made from its parts.
QPushButton* makeButton(QWidget* parent, const ButtonParts& parts);

} // namespace tq
