/*
 * Replaces a document's contents with the given text, parsed as Markdown.
 */
#include <QTextDocument>
void showMarkdown(QTextDocument& document, const QString& text) { document.setMarkdown(text); }
