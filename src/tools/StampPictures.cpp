/*
 * Draws the nine built-in stamps and lists the stamp files of one or more folders. builtInStamp
 * makes a white opaque image with antialiasing on and no pen, then hands the painter to one draw
 * routine chosen by the stamp number; the icon and the pixel record are both made from that image,
 * so each stamp's drawing lives in one place. A folder listing keeps regular files with a
 * stamp-source extension, reads all their headers in one batched call, drops those that fail and
 * sorts the rest without regard to case. The several-folder listing merges the per-folder lists by
 * exact name.
 */
#include "tools/StampPictures.h"

#include "picturefiles/formats/PictureRouting.h"
#include "picturefiles/decodes/PictureBits.h"
#include "picturefiles/decoder/ReadPicture.h"
#include "program/PictureWait.h"
#include "platform/PictureFiles.h"
#include "platform/QtImage.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tq::tools {
namespace {

namespace fs = std::filesystem;

// Puts 2 x points vertices pi / points apart, alternating outer and inner radius and starting with
// an outer one at angle turn. The default -pi/2 puts that first point straight above c, since y
// grows downwards. Example: 5 points give 10 vertices 36 degrees apart.
QPolygonF starPolygon(QPointF c, double outer, double inner, int points, double turn = -M_PI / 2)
{
    QPolygonF poly;
    for (int i = 0; i < 2 * points; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = turn + i * M_PI / points;
        poly << c + QPointF(r * std::cos(a), r * std::sin(a));
    }
    return poly;
}

void drawStar(QPainter& p)
{
    p.setBrush(QColor(0x8C, 0x12, 0x12));
    // Outer points lie at -90, -18, 54, 126 and 198 degrees, so the top one reaches y 3.5 and the
    // two lowest reach about 25.5 + 22 x sin 54 = 43.3, inside the 48-pixel side.
    p.drawPolygon(starPolygon({24, 25.5}, 22, 9, 5));
}

void drawRose(QPainter& p)
{
    // Petals round a centre, a stem and two leaves.
    p.setBrush(QColor(0x1E, 0x5A, 0x1E));
    // The stem and leaves go first, so that the petals painted later cover the stem's top at y 55.
    p.drawRect(QRectF(47, 55, 6, 42));
    QPainterPath leaf;
    leaf.moveTo(50, 80);
    leaf.cubicTo(35, 70, 22, 74, 18, 84);
    leaf.cubicTo(30, 90, 42, 88, 50, 80);
    p.drawPath(leaf);
    // Mirrors the leaf about x = 50 and lifts it by 12 pixels (x' = 100 - x, y' = y - 12), so its
    // base (50, 80) lands at (50, 68) on the stem.
    p.drawPath(QTransform(-1, 0, 0, 1, 100, -12).map(leaf));
    p.setBrush(QColor(0xA0, 0x10, 0x30));
    // Six petals of radius 14 whose centres are 15 from (50, 34), 60 degrees apart; the darker
    // disc drawn after them covers their inner ends.
    for (int i = 0; i < 6; ++i) {
        const double a = i * M_PI / 3;
        p.drawEllipse(QPointF(50 + 15 * std::cos(a), 34 + 15 * std::sin(a)), 14, 14);
    }
    p.setBrush(QColor(0x6A, 0x08, 0x20));
    p.drawEllipse(QPointF(50, 34), 11, 11);
}

void drawHeart(QPainter& p)
{
    QPainterPath heart;
    // Four cubics that mirror each other about x = 50, running from the point at (50, 90) up to
    // the dip at (50, 30) and back.
    heart.moveTo(50, 90);
    heart.cubicTo(10, 62, 4, 38, 14, 24);
    heart.cubicTo(26, 8, 46, 14, 50, 30);
    heart.cubicTo(54, 14, 74, 8, 86, 24);
    heart.cubicTo(96, 38, 90, 62, 50, 90);
    p.setBrush(QColor(0xB0, 0x14, 0x28));
    p.drawPath(heart);
}

void drawPaw(QPainter& p)
{
    p.setBrush(QColor(0x3A, 0x2A, 0x20));
    p.drawEllipse(QPointF(24, 32), 11, 9);
    p.drawEllipse(QPointF(10, 20), 4.5, 6);
    p.drawEllipse(QPointF(19, 11), 4.5, 6);
    p.drawEllipse(QPointF(29, 11), 4.5, 6);
    p.drawEllipse(QPointF(38, 20), 4.5, 6);
}

void drawSnowflake(QPainter& p)
{
    // Lines only, so this is the one stamp drawn with a pen and no fill.
    p.setPen(QPen(QColor(0x10, 0x30, 0x70), 3.2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 6; ++i) {
        const double a = i * M_PI / 3;
        const QPointF dir(std::cos(a), std::sin(a));
        const QPointF c(24, 24);
        // Each of the six arms is 20 long; the two pairs of side strokes branch at 9 and 15 out,
        // 45 degrees either side, 6 and 4.5 long.
        p.drawLine(c, c + 20 * dir);
        for (double at : {9.0, 15.0}) {
            const QPointF base = c + at * dir;
            const double side = at == 9.0 ? 6 : 4.5;
            for (double s : {-1.0, 1.0}) {
                const double b = a + s * M_PI / 4;
                p.drawLine(base, base + side * QPointF(std::cos(b), std::sin(b)));
            }
        }
    }
    // Returns the painter to no pen, the state builtInStamp handed over.
    p.setPen(Qt::NoPen);
}

void drawSun(QPainter& p)
{
    p.setBrush(QColor(0xB8, 0x60, 0x08));
    // A turn of 0 puts the first of the 12 rays on the positive x axis; the disc painted next
    // hides the inner radius of 14.
    p.drawPolygon(starPolygon({24, 24}, 23, 14, 12, 0));
    p.setBrush(QColor(0xD0, 0x80, 0x10));
    p.drawEllipse(QPointF(24, 24), 12, 12);
}

void drawMoon(QPainter& p)
{
    QPainterPath moon;
    moon.addEllipse(QPointF(24, 24), 20, 20);
    QPainterPath bite;
    bite.addEllipse(QPointF(33, 18), 17, 17);
    p.setBrush(QColor(0x24, 0x28, 0x60));
    // The crescent is the disc with the offset disc cut out, so only what is left of the first
    // disc is filled.
    p.drawPath(moon.subtracted(bite));
}

void drawNote(QPainter& p)
{
    p.setBrush(QColor(0x14, 0x14, 0x14));
    p.drawEllipse(QPointF(13, 37), 7.5, 5.5);
    p.drawEllipse(QPointF(35, 33), 7.5, 5.5);
    p.drawRect(QRectF(18.5, 8, 3, 29));
    p.drawRect(QRectF(40.5, 4, 3, 29));
    QPolygonF beam;
    beam << QPointF(18.5, 8) << QPointF(43.5, 4) << QPointF(43.5, 10) << QPointF(18.5, 14);
    p.drawPolygon(beam);
}

void drawLeaf(QPainter& p)
{
    QPainterPath leaf;
    leaf.moveTo(6, 42);
    leaf.cubicTo(4, 18, 22, 4, 44, 4);
    leaf.cubicTo(44, 28, 30, 44, 6, 42);
    p.setBrush(QColor(0x22, 0x6A, 0x24));
    p.drawPath(leaf);
    // The vein is stroked in a light pen across the filled leaf, and the pen is cleared again
    // afterwards.
    p.setPen(QPen(QColor(0xF0, 0xF0, 0xF0), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 40), QPointF(38, 10));
    p.setPen(Qt::NoPen);
}

} // namespace

QImage builtInStamp(int n)
{
    // An out-of-range number gives a null image, which builtInStampIcon passes on as null.
    if (n < 1 || n > kBuiltInStampCount) return {};
    // Only the rose and the heart use coordinates up to 97, so only they get the 100-pixel side.
    const int side = n == 2 || n == 3 ? 100 : 48;
    QImage img(side, side, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The shapes are brush fills; a routine that strokes sets its own pen and clears it again.
    p.setPen(Qt::NoPen);
    switch (n) {
    case 1: drawStar(p); break;
    case 2: drawRose(p); break;
    case 3: drawHeart(p); break;
    case 4: drawPaw(p); break;
    case 5: drawSnowflake(p); break;
    case 6: drawSun(p); break;
    case 7: drawMoon(p); break;
    case 8: drawNote(p); break;
    case 9: drawLeaf(p); break;
    }
    return img;
}

QImage builtInStampIcon(int n)
{
    const QImage full = builtInStamp(n);
    if (full.isNull()) return {};
    // The aspect ratio is ignored because every stamp is square; a 100-pixel stamp shrinks by a
    // factor of 5.
    return full.scaled(kStampListIconSize, kStampListIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

DibRecord builtInStampPicture(int n) { return platform::dibFromImage(builtInStamp(n)); }

bool stampHeaderSound(const std::string& path)
{
    // Read in a decoder, as any picture's header, the way the stamp is
    // read when chosen: a stamp file may come from anyone.
    return readPictureSides(platformPictureRequest(path)).has_value();
}

namespace {

bool byNameWithoutCase(const std::string& a, const std::string& b)
{
    // Each byte goes to tolower as unsigned char, because tolower is undefined for negative char
    // values. Example: "b.bmp" sorts before "C.bmp", although 'C' comes before 'b' in plain byte
    // order.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
    });
}

} // namespace

std::vector<std::string> ListStampFiles(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    const fs::path dir(folder);
    // A missing folder, or one whose status cannot be read, gives an empty list.
    if (!fs::is_directory(dir, ec)) return names;
    // An error while advancing ends the walk, and the names gathered so far are kept.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        // Each entry has its own error code, so one unreadable entry is skipped without ending the
        // walk.
        if (!it->is_regular_file(fileEc)) continue;
        const std::string name = it->path().filename().string();
        if (!isStampSource(lowerExtensionOf(name))) continue;
        names.push_back(name);
    }
    // Each header read in a decoder, side by side.
    std::vector<PictureRequest> reads;
    for (const std::string& name : names) reads.push_back(platformPictureRequest((dir / name).string()));
    // sides[i] is read as the answer for names[i], so the batch must answer in request order, one
    // result per request.
    const std::vector<std::optional<PictureSize>> sides = readPicturesSides(reads);
    // Erasing from the back keeps the indices still to be visited valid.
    for (size_t i = names.size(); i-- > 0;)
        if (!sides[i]) names.erase(names.begin() + std::ptrdiff_t(i));
    std::sort(names.begin(), names.end(), byNameWithoutCase);
    return names;
}

std::vector<StampFile> ListStampFiles(const std::vector<std::string>& folders)
{
    std::vector<StampFile> files;
    for (const std::string& folder : folders)
        for (std::string& name : ListStampFiles(folder)) {
            // The match is exact and case-sensitive, so "Star.bmp" and "star.bmp" from two folders
            // both stay. The search is linear, which makes the merge quadratic in the number of
            // files.
            const auto same =
                std::find_if(files.begin(), files.end(), [&](const StampFile& f) { return f.name == name; });
            // The later folder wins, and the entry keeps its place until the final sort.
            if (same != files.end())
                same->folder = folder;
            else
                files.push_back({folder, std::move(name)});
        }
    // std::sort is not stable, so names that differ only in case may come in either order.
    std::sort(files.begin(), files.end(),
              [](const StampFile& a, const StampFile& b) { return byNameWithoutCase(a.name, b.name); });
    return files;
}

std::string stampEntryCaption(const std::string& fileName)
{
    // "Rose.bmp" gives "Rose"; a name shorter than four characters gives an empty caption.
    return fileName.size() >= 4 ? fileName.substr(0, fileName.size() - 4) : std::string();
}

// GetPictureBits yields tightly packed rows of 4 bytes per pixel, for example 192 bytes for a
// 48-pixel row, while the buffer's rows are reached through row(y). That is why the copy goes row
// by row rather than in one block. Empty bits give an unallocated buffer.
BitsBuffer StampBitsOf(const DibRecord* picture, int w, int h)
{
    const std::vector<uint8_t> bits = mBitmap::GetPictureBits(picture, w, h);
    if (bits.empty()) return {};
    BitsBuffer b(w, h);
    const size_t rowBytes = 4u * size_t(w);
    for (int y = 0; y < h; ++y) std::memcpy(b.row(y), bits.data() + rowBytes * size_t(y), rowBytes);
    return b;
}

} // namespace tq::tools
