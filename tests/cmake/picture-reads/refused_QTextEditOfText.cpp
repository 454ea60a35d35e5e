#include <QTextEdit>
// The constructor's text is read as HTML.
QTextEdit* editOf(const QString& text) { return new QTextEdit(text); }
