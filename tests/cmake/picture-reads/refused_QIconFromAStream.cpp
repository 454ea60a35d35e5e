/*
 * Reads a serialized QIcon from a data stream, decoding its pictures.
 */
#include <QDataStream>
#include <QIcon>
QIcon readIcon(QDataStream& stream)
{
    QIcon icon;
    stream >> icon;
    return icon;
}
