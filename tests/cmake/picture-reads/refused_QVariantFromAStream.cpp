#include <QDataStream>
#include <QVariant>
// A variant may hold a picture, decoded as it is read.
QVariant readVariant(QDataStream& stream)
{
    QVariant value;
    stream >> value;
    return value;
}
