/*
 * Decodes bytes into image, returning false when they cannot be read.
 */
#include <QImage>
bool decodeInto(QImage& image, const QByteArray& bytes) { return image.loadFromData(bytes); }
