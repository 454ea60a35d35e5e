/*
 * Replaces a document's contents with the given string, parsed as HTML.
 */
#include <QTextDocument>
void showHtml(QTextDocument& document, const QString& html) { document.setHtml(html); }
