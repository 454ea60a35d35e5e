#include "picturefiles/PictureLoader.h"

#include "core/PictureMemory.h"
#include "picturefiles/BmpPixels.h"
#include "picturefiles/PictureBudget.h"
#include "picturefiles/StructureCheck.h"
#include "platform/PictureFiles.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>

namespace tq {

namespace {

// The reader's decode in 32 bits (RGB32 or ARGB32), null when refused or
// unreadable; depth receives the bits per pixel as stored.
QImage decodePlatformImage(const std::string& path, int& storedDepth)
{
    // The reader opens the file by its name: a FIFO would hold it for ever.
    if (!isRegularFile(path)) return {};
    QImageReader reader(QString::fromStdString(path));
    // The file's content decides, whatever its name says.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)) return {};
    if (size.isValid() && !pictureFitsMemory(size.width(), size.height())) return {};
    if (size.isValid()) {
        // Room for the picture in 32 bits and a converted copy of it.
        const qint64 mb = (qint64(size.width()) * size.height() * 8) / (1024 * 1024) + 16;
        reader.setAllocationLimit(int(std::min<qint64>(mb, 1 << 30)));
    }
    QImage img;
    // The bitmap reader leaves the pixels that a run-length file skips (an
    // early end of line, a jump) as the allocation held them; it decodes
    // into an image of the right size and format handed to it, so hand it
    // one cleared to colour 0.
    if (size.isValid() && reader.format() == "bmp") {
        const QImage::Format format = reader.imageFormat();
        if (format != QImage::Format_Invalid) {
            img = QImage(size, format);
            if (!img.isNull()) img.fill(0);
        }
    }
    if (!reader.read(&img)) return {};
    if (img.isNull() || img.width() < 1 || img.height() < 1) return {};
    if (img.width() > kMaxPictureSide || img.height() > kMaxPictureSide) return {};
    storedDepth = img.depth();
    // Straight conversion: colour channels as stored, no blending with a background.
    if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32)
        img = img.convertToFormat(QImage::Format_ARGB32);
    return img;
}

// Row y of the image into d, 0xAARRGGBB in memory order blue, green, red,
// alpha, with the alpha dropped.
void copyRowWithoutAlpha(const QImage& img, int y, uint8_t* d)
{
    const uint32_t* s = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
    uint32_t* o = reinterpret_cast<uint32_t*>(d);
    for (int x = 0; x < img.width(); ++x) o[x] = s[x] & 0x00FFFFFFu;
}

// A Windows bitmap whose pixels BmpPixels decodes instead of the platform
// reader (BmpPixels.h says which), with the bytes its plan reads.
struct OwnBitmap {
    BmpPlan plan;
    std::vector<uint8_t> file;
    BmpRowDecoder rows;
};

// Platform for any file that is not such a bitmap (only its first bytes are
// read then); Refused for one that is but cannot be decoded: unsound, cut
// short, or too large for the memory.
BmpPlan::Reader readOwnBitmap(const std::string& path, OwnBitmap& own)
{
    // Only a regular file is looked into: opening a pipe would wait for a
    // writer.
    if (!isRegularFile(path)) return BmpPlan::Reader::Refused;
    std::ifstream f(path, std::ios::binary);
    if (!f) return BmpPlan::Reader::Platform;
    own.file.resize(kBmpPlanBytes);
    f.read(reinterpret_cast<char*>(own.file.data()), std::streamsize(own.file.size()));
    own.plan = planBmp(own.file.data(), size_t(std::max<std::streamsize>(f.gcount(), 0)));
    if (own.plan.reader != BmpPlan::Reader::Own) return own.plan.reader;
    if (!pictureFitsMemory(own.plan.width, own.plan.height)) return BmpPlan::Reader::Refused;
    // Up to the end of the last line: the palette and the pixels lie before it.
    f.clear();
    f.seekg(0, std::ios::end);
    const std::streamoff size = f.tellg();
    if (size < 0) return BmpPlan::Reader::Refused;
    const uint64_t need = std::min<uint64_t>(uint64_t(size), own.plan.pixelOffset + own.plan.stride * uint64_t(own.plan.height));
    try {
        own.file.resize(size_t(need));
    } catch (const std::bad_alloc&) {
        return BmpPlan::Reader::Refused;
    }
    f.seekg(0);
    f.read(reinterpret_cast<char*>(own.file.data()), std::streamsize(need));
    if (uint64_t(f.gcount()) != need || !own.rows.start(own.plan, own.file.data(), own.file.size()))
        return BmpPlan::Reader::Refused;
    return BmpPlan::Reader::Own;
}

} // namespace

std::optional<DibRecord> loadPlatformPicture(const std::string& path, int* depth)
{
    OwnBitmap own;
    switch (readOwnBitmap(path, own)) {
    case BmpPlan::Reader::Refused:
        return std::nullopt;
    case BmpPlan::Reader::Own: {
        DibRecord rec;
        try {
            rec.width = own.plan.width;
            rec.height = own.plan.height;
            rec.header = BitsHeader::forDib(rec.width, rec.height);
            reservePictureBytes(rec.bits, 4u * size_t(rec.width) * size_t(rec.height));
            rec.bits.resize(4u * size_t(rec.width) * size_t(rec.height));
        } catch (const std::bad_alloc&) {
            return std::nullopt;
        }
        for (int y = 0; y < rec.height; ++y) own.rows.row(y, rec.row(y));
        if (depth) *depth = own.plan.bitsPerPixel;
        return rec;
    }
    case BmpPlan::Reader::Platform:
        break;
    }
    int storedDepth = 0;
    const QImage img = decodePlatformImage(path, storedDepth);
    if (img.isNull()) return std::nullopt;

    DibRecord rec;
    try {
        rec.width = img.width();
        rec.height = img.height();
        rec.header = BitsHeader::forDib(rec.width, rec.height);
        reservePictureBytes(rec.bits, 4u * size_t(rec.width) * size_t(rec.height));
        rec.bits.resize(4u * size_t(rec.width) * size_t(rec.height));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    for (int y = 0; y < rec.height; ++y) copyRowWithoutAlpha(img, y, rec.row(y));
    if (depth) *depth = storedDepth;
    return rec;
}

std::optional<BitsBuffer> loadPlatformPixels(const std::string& path, int* depth, const PixelsMaker& make)
{
    OwnBitmap own;
    switch (readOwnBitmap(path, own)) {
    case BmpPlan::Reader::Refused:
        return std::nullopt;
    case BmpPlan::Reader::Own: {
        BitsBuffer bits;
        try {
            bits = make(own.plan.width, own.plan.height);
        } catch (const std::bad_alloc&) {
            return std::nullopt;
        } catch (const std::length_error&) {
            return std::nullopt;
        }
        bits.writeRows([&own](int y, uint8_t* d) { own.rows.row(y, d); });
        if (depth) *depth = own.plan.bitsPerPixel;
        return bits;
    }
    case BmpPlan::Reader::Platform:
        break;
    }
    int storedDepth = 0;
    const QImage img = decodePlatformImage(path, storedDepth);
    if (img.isNull()) return std::nullopt;
    BitsBuffer bits;
    try {
        bits = make(img.width(), img.height());
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
    bits.writeRows([&img](int y, uint8_t* d) { copyRowWithoutAlpha(img, y, d); });
    if (depth) *depth = storedDepth;
    return bits;
}

std::optional<PictureSize> platformPictureSize(const std::string& path)
{
    if (!isRegularFile(path)) return std::nullopt;
    // The reader decodes a GIF onto its logical screen, but tells the size
    // of its first picture when the screen is many times larger.
    const std::vector<uint8_t> head = fileStart(path, 10);
    if (head.size() == 10 && std::memcmp(head.data(), "GIF8", 4) == 0 && getLE16(&head[6]) > 0 && getLE16(&head[8]) > 0)
        return PictureSize{getLE16(&head[6]), getLE16(&head[8])};
    QImageReader reader(QString::fromStdString(path));
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid()) return std::nullopt;
    return PictureSize{size.width(), size.height()};
}

namespace {

// The platform reader fills the missing lines of a cut-short Windows
// bitmap or GIF with black or the background and calls it a picture; the
// reader goes by content, so the check does too. A file it passes whose
// headers tell its depth (bitmaps, GIFs, icons and cursors) is left read
// whole in bytes.
bool platformPictureSound(const std::string& path, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    const std::vector<uint8_t> mark = fileStart(path, 4);
    if (mark.size() < 4) return true;   // the reader refuses it itself
    bool (*walk)(const std::vector<uint8_t>&) = nullptr;
    if (mark[0] == 'B' && mark[1] == 'M') walk = bmpStructureSound;
    if (std::memcmp(mark.data(), "GIF8", 4) == 0) walk = gifStructureSound;
    const bool icon = mark[0] == 0 && mark[1] == 0 && (mark[2] == 1 || mark[2] == 2) && mark[3] == 0;
    if (!walk && !icon) return true;
    if (!readFileBytes(path, bytes)) return false;
    return !walk || walk(bytes);
}

// Why the picture the file claims to hold cannot be opened here (a side
// past the largest, or one too large for the memory); empty when nothing
// stands against it.
std::string platformRefusal(const std::string& path)
{
    const auto claimed = platformPictureSize(path);
    if (!claimed) return {};
    const int w = claimed->width, h = claimed->height;
    if (w > kMaxPictureSide || h > kMaxPictureSide || !pictureFitsMemory(w, h)) return pictureTooLargeToOpenText(w, h);
    return {};
}

// The depth to tell of a picture the platform reader decoded: it widens what
// it decodes (a 24-bit bitmap or any GIF comes out in 32 bits), so the
// file's own depth, where its headers (in bytes) tell it, is the one.
int platformDepth(const std::vector<uint8_t>& bytes, int decoded)
{
    const int stored = storedBitsPerPixel(bytes);
    return stored > 0 ? stored : decoded;
}

} // namespace

std::optional<DibRecord> loadThroughPlatformLoader(const std::string& path, int* depth, std::string* refusal)
{
    const std::string why = platformRefusal(path);
    if (refusal) *refusal = why;
    std::vector<uint8_t> bytes;
    if (!why.empty() || !platformPictureSound(path, bytes)) return std::nullopt;
    std::optional<DibRecord> picture = loadPlatformPicture(path, depth);
    if (picture && depth) *depth = platformDepth(bytes, *depth);
    return picture;
}

OpenedPixels decodeThroughPlatformLoader(const std::string& path, const PixelsMaker& make)
{
    std::string refusal = platformRefusal(path);
    std::vector<uint8_t> bytes;
    std::optional<BitsBuffer> pixels;
    int depth = 0;
    if (refusal.empty() && platformPictureSound(path, bytes)) {
        pixels = loadPlatformPixels(path, &depth, make);
        depth = platformDepth(bytes, depth);
    }
    return openedPixels(std::move(pixels), int16_t(depth), std::move(refusal));
}

} // namespace tq
