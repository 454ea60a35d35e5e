#include <QTextEdit>
// Read as rich text when it looks like markup.
void setText(QTextEdit& edit, const QString& text) { edit.setText(text); }
