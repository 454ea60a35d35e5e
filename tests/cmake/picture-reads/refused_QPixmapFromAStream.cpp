/*
 * Reads a QPixmap from a data stream, decoding the stored picture.
 */
#include <QDataStream>
#include <QPixmap>
QPixmap readPixmap(QDataStream& stream)
{
    QPixmap pixmap;
    stream >> pixmap;
    return pixmap;
}
