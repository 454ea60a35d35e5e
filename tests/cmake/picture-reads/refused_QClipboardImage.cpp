/*
 * Returns the picture the clipboard holds, as a QImage.
 */
#include <QClipboard>
#include <QImage>
QImage pasted(const QClipboard& clipboard) { return clipboard.image(); }
