/*
 * Reads the picture at a path through a temporary QImageReader.
 */
#include <QImageReader>
QImage readByName(const QString& path) { return QImageReader(path).read(); }
