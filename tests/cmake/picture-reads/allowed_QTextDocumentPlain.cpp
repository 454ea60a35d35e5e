/*
 * Sets the name as plain text in both the document and the editor, so no markup is interpreted.
 */
#include <QTextDocument>
#include <QTextEdit>
void showPlain(QTextDocument& document, QTextEdit& edit, const QString& name)
{
    document.setPlainText(name);
    edit.setPlainText(name);
}
