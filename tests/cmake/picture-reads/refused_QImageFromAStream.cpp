/*
 * Reads a QImage from a data stream, decoding the stored picture.
 */
#include <QDataStream>
#include <QImage>
QImage readImage(QDataStream& stream)
{
    QImage image;
    stream >> image;
    return image;
}
