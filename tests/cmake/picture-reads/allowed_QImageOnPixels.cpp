/*
 * The image first wraps the caller's pixels, and copy() detaches it so the result outlives bits.
 */
#include <QImage>
QImage onPixels(const uchar* bits, int w, int h) { return QImage(bits, w, h, QImage::Format_RGB32).copy(); }
