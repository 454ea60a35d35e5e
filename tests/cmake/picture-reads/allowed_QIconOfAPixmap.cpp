/*
 * An icon made from a pixmap converted from the given image.
 */
#include <QIcon>
#include <QPixmap>
QIcon iconOf(const QImage& image) { return QIcon(QPixmap::fromImage(image)); }
