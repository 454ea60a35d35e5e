/*
 * True when Qt can load a picture from the file at the path.
 */
#include <QImage>
#include <QString>
namespace tq {
bool pictureLoads(const QString& path) { return !QImage(path).isNull(); }
}
