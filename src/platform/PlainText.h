// Text on widgets that Qt would read as markup, shown as written.
//
// Qt shows a label's, a message box's, a tooltip's or a "What's This"
// text as rich text whenever it looks like markup (Qt::AutoText), and rich
// text loads the pictures its <img> names with Qt's own picture readers, in
// this process, outside the decoder processes that read every other
// picture. A file or folder called `<img src="...">` would then be decoded
// here just by being named. So every such text goes through this file:
//
//   a label        new PlainLabel(parent, text), or a class derived from it
//   a tooltip      setPlainToolTip(widget or action, text); an item's
//                  tooltip role holds toolTipShownAsWritten(text)
//   a message box  the message box port (platform/Ports.h, MsgBox), whose
//                  box is made by plainMessageBox
//
// The program shows no rich text of its own. One it needs (a fixed link in
// an About box, say) is written here as a constant text with the function
// that makes its label, so that the list of rich texts stays this file.
//
// The build holds every folder to it (cmake/CheckPlainText.cmake): outside
// this file's object no code makes a QLabel or a QMessageBox, sets a text
// format, a tooltip or a "What's This" text, or shows text through Qt's
// other automatic-format widgets (QFormLayout's captions, QInputDialog,
// QProgressDialog, QErrorMessage, QWizardPage, QStaticText).
#pragma once

#include <QLabel>
#include <QString>

#include <memory>

class QAction;
class QMessageBox;

namespace tq::platform {

// A label whose text is always plain text: a name shows as its characters.
class PlainLabel : public QLabel {
public:
    explicit PlainLabel(QWidget* parent, const QString& text = {});
};

// What a tooltip shows as text: the text itself where Qt takes it as plain,
// otherwise the text escaped into rich text that shows exactly it, its
// runs of spaces and its line breaks as written (white-space: pre).
QString toolTipShownAsWritten(const QString& text);

void setPlainToolTip(QWidget* widget, const QString& text);
void setPlainToolTip(QAction* action, const QString& text);

// A message box with its title and its text as plain text; the caller adds
// the icon and the buttons. Each line of the text stays one line (a path
// named in it whole) while the widest fits in nine tenths of the screen.
std::unique_ptr<QMessageBox> plainMessageBox(const QString& title, const QString& text);

} // namespace tq::platform
