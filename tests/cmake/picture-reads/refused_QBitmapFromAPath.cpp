/*
 * Makes a QBitmap by decoding the picture file at a path.
 */
#include <QBitmap>
QBitmap readByName(const QString& path) { return QBitmap(path); }
