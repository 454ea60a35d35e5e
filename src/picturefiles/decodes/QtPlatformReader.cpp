// The platform's picture reader on the toolkit's image reader: built into
// every executable of the program's, and alone into the module the
// decoders' launcher loads when a read needs it (PlatformReader.h). It uses
// nothing of the program's but that header, so that the module holds the
// toolkit and nothing else.
#include "picturefiles/decodes/PlatformReader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>

namespace tq {

namespace {

// The bytes as a device the reader reads, nothing copied.
class BytesDevice {
public:
    BytesDevice(const uint8_t* bytes, size_t count)
        : bytes_(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(count)))
    {
        buffer_.setBuffer(&bytes_);
        buffer_.open(QIODevice::ReadOnly);
    }
    QIODevice* device() { return &buffer_; }

private:
    QByteArray bytes_;
    QBuffer buffer_;
};

// Hands img to take in 32 bits (RGB32 or ARGB32: straight, no blending
// with a background), depth the bits per pixel it was decoded in.
void hand(QImage img, int depth, const PlatformPictureReader::Take& take)
{
    if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32)
        img = img.convertToFormat(QImage::Format_ARGB32);
    take(img.width(), img.height(), depth,
         [&img](int y) { return reinterpret_cast<const uint32_t*>(img.constScanLine(y)); });
}

class QtPlatformReader final : public PlatformPictureReader {
public:
    std::optional<Sides> size(const uint8_t* bytes, size_t count) override
    {
        BytesDevice device(bytes, count);
        QImageReader reader(device.device());
        reader.setDecideFormatFromContent(true);
        const QSize size = reader.size();
        if (!size.isValid()) return std::nullopt;
        return Sides{size.width(), size.height()};
    }

    bool decode(const uint8_t* bytes, size_t count, int mostSide, const std::function<bool(int w, int h)>& fits,
                const Take& take) override
    {
        BytesDevice device(bytes, count);
        QImageReader reader(device.device());
        // The file's content decides, whatever its name says.
        reader.setDecideFormatFromContent(true);
        const QSize size = reader.size();
        if (size.isValid() && (size.width() > mostSide || size.height() > mostSide)) return false;
        if (size.isValid() && !fits(size.width(), size.height())) return false;
        if (size.isValid()) {
            // Room for the picture in 32 bits and a converted copy of it.
            const qint64 mb = (qint64(size.width()) * size.height() * 8) / (1024 * 1024) + 16;
            reader.setAllocationLimit(int(std::min<qint64>(mb, 1 << 30)));
        }
        QImage img;
        // The bitmap reader leaves the pixels that a run-length file skips
        // (an early end of line, a jump) as the allocation held them; it
        // decodes into an image of the right size and format handed to it,
        // so hand it one cleared to colour 0.
        if (size.isValid() && reader.format() == "bmp") {
            const QImage::Format format = reader.imageFormat();
            if (format != QImage::Format_Invalid) {
                img = QImage(size, format);
                if (!img.isNull()) img.fill(0);
            }
        }
        if (!reader.read(&img)) return false;
        if (img.isNull() || img.width() < 1 || img.height() < 1) return false;
        if (img.width() > mostSide || img.height() > mostSide) return false;
        const int depth = img.depth();
        hand(std::move(img), depth, take);
        return true;
    }

    bool decodeAs(const uint8_t* bytes, size_t count, const char* format, const Take& take) override
    {
        BytesDevice device(bytes, count);
        QImageReader reader(device.device(), format);
        QImage img;
        if (!reader.read(&img) || img.isNull()) return false;
        const int depth = img.depth();
        hand(std::move(img), depth, take);
        return true;
    }

    void prepare() override
    {
        // A read that goes by content asks every plugin whether it reads
        // the bytes, which loads them all.
        static const uint8_t nothing[16] = {};
        BytesDevice device(nothing, sizeof nothing);
        QImageReader reader(device.device());
        reader.setDecideFormatFromContent(true);
        (void)reader.canRead();
        (void)QImageReader::supportedImageFormats();
    }
};

} // namespace

} // namespace tq

extern "C" tq::PlatformPictureReader* tq_platform_picture_reader()
{
    static tq::QtPlatformReader reader;
    return &reader;
}
