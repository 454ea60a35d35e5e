/*
 * An uninitialised 32-bit RGB image of w by h pixels.
 */
#include <QImage>
QImage blank(int w, int h) { return QImage(w, h, QImage::Format_RGB32); }
