/*
 * Loads the picture at a path into pixmap; false when decoding fails.
 */
#include <QPixmap>
bool loadByName(QPixmap& pixmap, const QString& path) { return pixmap.load(path); }
