#include <QImage>
#include <QVariant>
// A variant made of a picture carries its type's stream reader, which runs
// only when a variant is read from a stream.
QVariant handOver(const QImage& image) { return QVariant::fromValue(image); }
