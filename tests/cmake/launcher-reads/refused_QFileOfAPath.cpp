/*
 * All bytes of the file at the path, or empty when it cannot be opened.
 */
#include <QByteArray>
#include <QFile>
#include <QString>
namespace tq {
QByteArray bytesOfFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}
