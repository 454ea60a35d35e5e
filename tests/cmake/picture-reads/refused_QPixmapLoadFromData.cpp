/*
 * Decodes bytes into pixmap, returning false when they cannot be read.
 */
#include <QPixmap>
bool decodeInto(QPixmap& pixmap, const QByteArray& bytes) { return pixmap.loadFromData(bytes); }
