#include "platform/QtImage.h"

#include <cstring>

namespace tq::platform {

DibRecord dibFromImage(const QImage& image)
{
    if (image.isNull()) return DibRecord{BitsHeader::forDib(0, 0), 0, 0, {}};
    const QImage src = image.format() == QImage::Format_RGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    return DibRecord::fromRows(src.width(), src.height(), [&](int y) { return src.constScanLine(y); });
}

namespace {

template <class RowAt>
QImage opaqueImage(int w, int h, RowAt rowAt)
{
    if (w <= 0 || h <= 0) return QImage();
    QImage img(w, h, QImage::Format_RGB32);
    if (img.isNull()) return img;
    const size_t rowBytes = 4u * static_cast<size_t>(w);
    for (int y = 0; y < h; ++y) {
        uint8_t* dst = img.scanLine(y);
        std::memcpy(dst, rowAt(y), rowBytes);
        // An RGB32 image must hold 0xFF in its fourth byte.
        for (size_t i = 3; i < rowBytes; i += 4) dst[i] = 0xFF;
    }
    return img;
}

} // namespace

QImage imageFromDib(const DibRecord& record)
{
    return opaqueImage(record.width, record.height, [&record](int y) { return record.row(y); });
}

QImage imageFromPixels(const BitsBuffer& pixels)
{
    if (!pixels.allocated()) return QImage();
    return opaqueImage(pixels.width(), pixels.height(), [&pixels](int y) { return pixels.row(y); });
}

QImage smallerImageOfPixels(const BitsBuffer& pixels, QSize size)
{
    const int w = pixels.width(), h = pixels.height();
    if (!pixels.allocated() || w < 1 || h < 1 || size.isEmpty() || size.width() > w || size.height() > h)
        return QImage();
    // Read in place: the image only views the rows (its fourth bytes are the
    // program's markers, which an RGB32 image does not read).
    const QImage rows(pixels.row(0), w, h, pixels.stride(), QImage::Format_RGB32);
    QImage small = size == rows.size() ? rows.copy()
                                       : rows.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (small.isNull()) return small;
    if (small.format() != QImage::Format_RGB32) small = small.convertToFormat(QImage::Format_RGB32);
    // An RGB32 image must hold 0xFF in its fourth byte; a copy carries the markers.
    for (int y = 0; y < small.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(small.scanLine(y));
        for (int x = 0; x < small.width(); ++x) line[x] |= 0xFF000000u;
    }
    return small;
}

} // namespace tq::platform
