/*
 * Makes a QImage by decoding the picture file at a path.
 */
#include <QImage>
QImage readByName(const QString& path) { return QImage(path); }
