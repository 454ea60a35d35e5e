/*
 * Points a text browser at a local file, which it loads and shows.
 */
#include <QTextBrowser>
#include <QUrl>
void open(QTextBrowser& browser, const QString& path) { browser.setSource(QUrl::fromLocalFile(path)); }
