/*
 * Loads the picture at a path into image; false when decoding fails.
 */
#include <QImage>
bool loadByName(QImage& image, const QString& path) { return image.load(path); }
