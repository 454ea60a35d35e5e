#include "export/fPropertiesValues.h"

#include "program/SizeLabel.h"
#include "picturefiles/ReadPicture.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRegularExpression>

#include <cstring>
#include <optional>

namespace tq {
namespace {

struct RouteRow {
    const char* extensions;   // space-separated
    PropertiesLoader loader;
};

// A FreeImage row reads its extensions as the program opens a file named by
// the row's first one (the same format and flags).
const RouteRow kRoutes[] = {
    {"psp pic pix pxr xpm raw dcx dds lif wal mdl oil lmp sgi bw rgb rgba act pal", PropertiesLoader::DevIL},
    // Read as the program opens them, so every bitmap that opens is
    // described (FreeImage's reader refuses the longer headers).
    {"bmp rle", PropertiesLoader::PictureLoader},
    {"gif wmf emf ico dib cur", PropertiesLoader::PictureLoader},
    {"cut", PropertiesLoader::FreeImage},
    {"iff", PropertiesLoader::FreeImage},
    {"jpg jpe jif jpeg jiff jff jfi jfif jbig jbg jtif", PropertiesLoader::FreeImage},
    {"koa", PropertiesLoader::FreeImage},
    {"lbm", PropertiesLoader::FreeImage},
    {"mng", PropertiesLoader::FreeImage},
    {"pcd", PropertiesLoader::FreeImage},
    {"pcx", PropertiesLoader::FreeImage},
    {"png", PropertiesLoader::FreeImage},
    {"psd pdd", PropertiesLoader::FreeImage},
    {"ras sun", PropertiesLoader::FreeImage},
    {"tga vda icb vst targa", PropertiesLoader::FreeImage},
    {"tif tiff", PropertiesLoader::FreeImage},
    {"wbmp", PropertiesLoader::FreeImage},
    // FreeImage's one PNM reader takes all three by their content.
    {"pbm", PropertiesLoader::FreeImage},
    {"pgm", PropertiesLoader::FreeImage},
    {"ppm", PropertiesLoader::FreeImage},
    {"jng", PropertiesLoader::FreeImageByFileType},
};

bool listHas(const char* list, const std::string& word)
{
    const size_t n = word.size();
    for (const char* p = list; *p;) {
        const char* end = std::strchr(p, ' ');
        const size_t len = end ? size_t(end - p) : std::strlen(p);
        if (len == n && n > 0 && std::memcmp(p, word.data(), n) == 0) return true;
        if (!end) break;
        p = end + 1;
    }
    return false;
}

// The text after the last point of the path's last element ("" when it
// has none), in lower case.
std::string lowerExtensionOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return mBitmap::lowerExtension(path.substr(dot + 1));
}

std::string text(const QString& s) { return s.toStdString(); }

// Linux keeps no attribute bits: a file is read-only when its owner may
// not write it, and hidden when its name begins with a point. There is no
// system or archive mark.
int32_t fileAttributes(const QFileInfo& info)
{
    int32_t a = 0;
    if (!(info.permissions() & QFileDevice::WriteOwner)) a |= kAttributeReadOnly;
    if (info.fileName().startsWith(QLatin1Char('.'))) a |= kAttributeHidden;
    return a;
}

// When the file was made, where the file system keeps it; otherwise when it
// was last written, which is as near as Linux comes.
QDateTime madeAt(const QFileInfo& info)
{
    const QDateTime born = info.birthTime();
    return born.isValid() ? born : info.lastModified();
}

} // namespace

PropertiesRoute propertiesRoute(const std::string& ext)
{
    const std::string e = mBitmap::lowerExtension(ext);
    for (const RouteRow& row : kRoutes) {
        if (!listHas(row.extensions, e)) continue;
        PropertiesRoute route;
        route.loader = row.loader;
        if (row.loader == PropertiesLoader::FreeImage) {
            const std::string first(row.extensions, std::strcspn(row.extensions, " "));
            const mBitmap::ReadRoute opened = mBitmap::readRoute(first);
            route.format = opened.format;
            route.flags = opened.flags;
        }
        return route;
    }
    return {};
}

std::string ColorDepthText(int bits)
{
    switch (bits) {
    case 1: return "Black & White";
    case 2: return "4 Colors";
    case 3: return "8 Colors";
    case 4: return "16 Colors";
    case 5: return "32 Colors";
    case 6: return "64 Colors";
    case 7: return "128 Colors";
    case 8: return "256 Colors";
    case 15: return "32768 Colors";
    case 16: return "65536 Colors";
    case 24: return "16777216 Colors (True Color)";
    case 32: return "4294967296 Colors (High Color)";
    default: return {};
    }
}

std::string AttributeText(int32_t attributes)
{
    switch (attributes) {
    case 0: return "Normal";
    case 1: return "Read Only";
    case 2: return "Hidden";
    // Read-only and hidden without the system mark is not a system file.
    case 3: return "Read Only, Hidden";
    case 4: return "System";
    case 32: return "Normal, Archive";
    case 33: return "Archive, Read Only";
    case 34: return "Archive, Hidden";
    case 35: return "Archive, Read Only, Hidden";
    case 36: return "Archive, System";
    case 37: return "Archive, Read Only, System";
    case 38: return "Archive, Hidden, System";
    case 39: return "Archive, Read Only, Hidden, System";
    default: return "System";
    }
}

PictureRead readPictureValues(const std::string& path, PictureValues& values, const PictureReader& readFile)
{
    const std::string ext = lowerExtensionOf(path);
    const PropertiesRoute route = propertiesRoute(ext);
    mBitmap::ReadRoute read;
    switch (route.loader) {
    case PropertiesLoader::None: return PictureRead::NothingLoaded;
    case PropertiesLoader::PictureLoader: read.reader = mBitmap::Reader::PlatformLoader; break;
    case PropertiesLoader::DevIL: read.reader = mBitmap::Reader::DevIL; break;
    case PropertiesLoader::FreeImage: read.reader = mBitmap::Reader::FreeImage; break;
    case PropertiesLoader::FreeImageByFileType: read.reader = mBitmap::Reader::FreeImageByFileType; break;
    }
    read.format = route.format;
    read.flags = route.flags;
    const OpenedPixels decoded = readFile({path, ext, read});
    if (!decoded.ok) return route.loader == PropertiesLoader::DevIL ? PictureRead::DevilFailed : PictureRead::NothingLoaded;
    values.width = decoded.pixels.width();
    values.height = decoded.pixels.height();
    values.depth = decoded.bitsPerPixel;
    return PictureRead::Loaded;
}

std::string GeneralDateText(int year, int month, int day, int hour, int minute, int second)
{
    const QLocale locale;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    QString s = locale.toString(date, QLocale::ShortFormat);
    if (time != QTime(0, 0)) {
        // The locale's long time without its time zone.
        QString format = locale.timeFormat(QLocale::LongFormat);
        format.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
        s += QLatin1Char(' ') + locale.toString(time, format.trimmed());
    }
    return text(s);
}

FileValues readFileValues(const std::string& path)
{
    FileValues v;
    const QFileInfo info(QString::fromStdString(path));
    if (!info.exists() || !info.isFile()) return v;
    v.name = text(info.fileName());
    v.sizeText = SizeLabel(static_cast<std::uint64_t>(info.size()));
    const QDateTime made = madeAt(info).toLocalTime();
    if (made.isValid()) {
        const QDate d = made.date();
        const QTime t = made.time();
        v.date = GeneralDateText(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    }
    v.attributes = AttributeText(fileAttributes(info));
    v.parent = text(info.absolutePath());
    v.type = text(QMimeDatabase().mimeTypeForFile(info).comment());
    return v;
}

PropertiesTexts describePictureFile(const std::string& path, const PictureReader& readFile)
{
    PropertiesTexts t;
    PictureValues picture;
    const PictureRead read = readPictureValues(path, picture, readFile);
    // A file DevIL should read but cannot is described not at all.
    if (read == PictureRead::DevilFailed) return t;
    if (read == PictureRead::Loaded) {
        t.PDepth = ColorDepthText(picture.depth);
        t.PBits = std::to_string(picture.depth);
        t.PWidth = std::to_string(picture.width);
        t.PHeight = std::to_string(picture.height);
        t.PResolution = t.PWidth + " x " + t.PHeight;
    }
    const FileValues file = readFileValues(path);
    t.PName = file.name;
    t.PSize = file.sizeText;
    t.PDate = file.date;
    t.PAttribute = file.attributes;
    t.PParent = file.parent;
    t.pType = file.type;
    return t;
}

} // namespace tq
