/*
 * Builds a text fragment by parsing the given string as HTML markup.
 */
#include <QTextDocumentFragment>
QTextDocumentFragment fragment(const QString& html) { return QTextDocumentFragment::fromHtml(html); }
