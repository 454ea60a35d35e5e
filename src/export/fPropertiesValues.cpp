#include "export/fPropertiesValues.h"

#include "program/SizeLabel.h"
#include "picturefiles/formats/PictureRouting.h"
#include "picturefiles/decoder/ReadPicture.h"

#include "platform/FileNames.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

namespace tq {
namespace {

std::string text(const QString& s) { return s.toStdString(); }

// Linux keeps no attribute bits: a file is read-only when its owner may
// not write it, and hidden when its name begins with a point. There is no
// system or archive mark.
int32_t fileAttributes(uint32_t mode, std::string_view name)
{
    int32_t a = 0;
    if (!(mode & S_IWUSR)) a |= kAttributeReadOnly;
    if (!name.empty() && name.front() == '.') a |= kAttributeHidden;
    return a;
}

// When the file was made, where the file system keeps it; otherwise when it
// was last written, which is as near as Linux comes.
QDateTime madeAt(const struct statx& sx)
{
    const auto seconds = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds));
}

} // namespace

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
    // Read as the program opens a file of the name, so every picture that
    // opens is described (a bitmap through the platform's loader, since
    // FreeImage's reader refuses the longer headers). giflib's reader is the
    // optimised save's own, which no name is described with.
    const mBitmap::ReadRoute route = mBitmap::describeRoute(ext);
    if (route.reader == mBitmap::Reader::None || route.reader == mBitmap::Reader::Gif)
        return PictureRead::NothingLoaded;
    const OpenedPixels decoded = readFile({path, ext, route});
    if (!decoded.ok)
        return route.reader == mBitmap::Reader::DevIL ? PictureRead::DevilFailed : PictureRead::NothingLoaded;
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
    // The file is looked at by its path's bytes: a name that is no UTF-8
    // would not survive a QString.
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0 || !S_ISREG(sx.stx_mode))
        return v;
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(std::filesystem::path(path), ec).lexically_normal().string();
    const std::size_t slash = absolute.rfind('/');
    const std::string_view name = std::string_view(absolute).substr(slash + 1);
    v.name = text(platform::shownName(name));
    v.sizeText = SizeLabel(static_cast<std::uint64_t>(sx.stx_size));
    const QDateTime made = madeAt(sx).toLocalTime();
    if (made.isValid()) {
        const QDate d = made.date();
        const QTime t = made.time();
        v.date = GeneralDateText(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    }
    v.attributes = AttributeText(fileAttributes(sx.stx_mode, name));
    const std::string_view parent = slash == 0 ? std::string_view("/") : std::string_view(absolute).substr(0, slash);
    v.parent = text(platform::shownName(parent));
    v.type = text(platform::fileTypeDescription(path));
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
