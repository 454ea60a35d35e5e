// The platform loader's form by a path: Qt opens the file itself.
#include <QImage>
#include <QImageReader>
#include <QString>
#include <string>
namespace tq {
QImage loadPlatformPicture(const std::string& path)
{
    QImageReader reader(QString::fromStdString(path));
    return reader.read();
}
}
