/*
 * Decodes a QImage from bytes, with the format guessed from their content.
 */
#include <QImage>
QImage decodeBytes(const QByteArray& bytes) { return QImage::fromData(bytes); }
