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

} // namespace tq::platform
