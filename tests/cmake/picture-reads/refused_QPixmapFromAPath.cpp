/*
 * Makes a QPixmap by decoding the picture file at a path.
 */
#include <QPixmap>
QPixmap readByName(const QString& path) { return QPixmap(path); }
