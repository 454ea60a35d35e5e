/*
 * Builds the thumbnail browser's folder rows from the file system. listFolder reads a folder's
 * names with readdir, sorts them, and keeps the regular files with a listed extension. For each
 * one, readStat supplies the size, mode and times. fileAttributes and attributeCode turn the mode
 * and name into the attribute column, and numericDate formats both times with a digits-only date
 * derived from the locale's short format. Type descriptions come from the MIME database by
 * extension.
 */
#include "toolwindows/FolderListing.h"

#include "picturefiles/formats/PictureFormatLists.h"
#include "picturefiles/formats/PictureRouting.h"
#include "program/SizeLabel.h"
#include "platform/Folders.h"

#include <QDateTime>
#include <QLocale>
#include <QMimeDatabase>
#include <QString>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <map>
#include <strings.h>

namespace tq::browser {

namespace {

constexpr std::array<const char*, 7> kHeaders = {"Name", "Location", "Size (KB)", "Type", "Attributes",
                                                 "Date Created", "Last Accessed"};

struct Timestamps {
    int64_t created = 0;    // seconds since the epoch
    int64_t accessed = 0;
};

// The birth time where the file system keeps one, else the last change of
// the contents.
bool readStat(const std::string& path, uint64_t& size, uint32_t& mode, Timestamps& t)
{
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
    size = sx.stx_size;
    mode = sx.stx_mode;
    // stx_mask reports which fields the file system actually filled; without this check a file
    // system with no birth time would show a zero btime, the epoch, as its creation date.
    t.created = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
    t.accessed = sx.stx_atime.tv_sec;
    return true;
}

// The locale's order of day, month and year and the separator it puts
// between them, in digits: two for the day and the month, four for the
// year. A short date that names the month ("11 Dec 2026") would outgrow
// the columns, which are sized for the numeric form ("11/12/2026").
QString numericDateFormat(const QLocale& locale)
{
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    struct Field {
        qsizetype at;
        const char* digits;
    };
    // indexOf finds each letter's first occurrence: "d/M/yy" gives d at 0, M at 2 and y at 4.
    std::array<Field, 3> fields = {Field{shortFormat.indexOf(QLatin1Char('d')), "dd"},
                                   Field{shortFormat.indexOf(QLatin1Char('M')), "MM"},
                                   Field{shortFormat.indexOf(QLatin1Char('y')), "yyyy"}};
    // A short format lacking any of day, month or year falls back to the day-first form.
    if (std::any_of(fields.begin(), fields.end(), [](const Field& f) { return f.at < 0; }))
        return QStringLiteral("dd/MM/yyyy");
    // Sorting by position gives the locale's order: "M/d/yy" becomes M, d, y and then
    // "MM/dd/yyyy".
    std::sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) { return a.at < b.at; });
    // The first mark between the first two fields ("/", ".", "-"); a
    // space alone, or a quoted word, gives "/".
    QChar separator = QLatin1Char('/');
    // Only the stretch between the first two fields is searched: in "dd.MM.yy" that is index 2,
    // which gives '.'.
    for (qsizetype i = fields[0].at; i < fields[1].at; ++i) {
        const QChar c = shortFormat[i];
        if (c.isPunct() && c != QLatin1Char('\'')) {
            separator = c;
            break;
        }
    }
    QString format;
    for (const Field& f : fields) {
        if (!format.isEmpty()) format += separator;
        format += QLatin1String(f.digits);
    }
    return format;
}

} // namespace

std::string numericDate(int64_t secondsSinceEpoch, bool withTime)
{
    const QLocale locale;
    QString format = numericDateFormat(locale);
    // The time is always 24-hour with seconds, whatever the locale's own time format.
    if (withTime) format += QStringLiteral(" HH:mm:ss");
    return locale.toString(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch), format).toStdString();
}

std::span<const char* const> listedExtensions() { return browserListedExtensions(); }
std::span<const char* const> iconExtensions() { return browserIconExtensions(); }
std::span<const char* const> columnHeaders() { return kHeaders; }

bool isListedExtension(std::string_view lowerExt)
{
    const auto listed = listedExtensions();
    // An exact comparison, so the caller must pass the extension already in lower case.
    return std::any_of(listed.begin(), listed.end(), [&](const char* e) { return lowerExt == e; });
}

int32_t fileAttributes(uint32_t mode, std::string_view name)
{
    int32_t v = 0;
    // The owner's write bit alone decides this: mode 0444 gives 1, shown as "F,R".
    if (!(mode & S_IWUSR)) v |= kAttrReadOnly;
    if (!name.empty() && name.front() == '.') v |= kAttrHidden;
    return v;
}

std::string attributeCode(int32_t value)
{
    // Only the listed combinations have a code; 3 (read-only and hidden without archive) is not
    // among them and gives "System".
    switch (value) {
    case 0: return "F,N";
    case 1: return "F,R";
    case 2: return "F,H";
    case 4: return "F,S";
    case 32: return "F,N,A";
    case 33: return "F,A,R";
    case 34: return "F,A,H";
    case 35: return "F,A,R,H";
    case 36: return "F,A,S";
    case 37: return "F,A,R,S";
    case 38: return "F,A,H,S";
    case 39: return "F,A,R,H,S";
    default: return "System";
    }
}

std::vector<FolderRow> listFolder(const std::string& folder)
{
    std::vector<FolderRow> rows;
    std::vector<std::string> names;
    // An unreadable folder leaves names empty, so the result is an empty listing.
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            if (e->d_name[0] == '.') continue;   // hidden, and "." and ".."
            names.emplace_back(e->d_name);
        }
        ::closedir(dir);
    }
    // Ties under strcasecmp fall back to byte order, so "A.png" always precedes "a.png" and the
    // order is fixed.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int c = ::strcasecmp(a.c_str(), b.c_str());
        return c != 0 ? c < 0 : a < b;
    });

    // The size label uses the system locale's decimal point, e.g. "12,5 KB" where a comma is used.
    const std::string decimalPoint = QLocale::system().decimalPoint().toStdString();
    const QMimeDatabase mime;
    // Caches each extension's description, so the MIME lookup runs once per extension for each
    // listing.
    std::map<std::string, std::string> typeNames;
    for (const std::string& name : names) {
        const std::string ext = lowerExtensionOf(name);
        if (!isListedExtension(ext)) continue;
        FolderRow row;
        row.path = platform::joinPath(folder, name);
        uint64_t size = 0;
        uint32_t mode = 0;
        Timestamps times;
        // Only files: a pipe or a device named like a picture would hold
        // up every reader that opened it.
        if (!readStat(row.path, size, mode, times) || !S_ISREG(mode)) continue;
        row.name = name;
        row.location = folder;
        row.sizeText = tenthKilobyteLabel(size, decimalPoint);
        auto type = typeNames.find(ext);
        if (type == typeNames.end()) {
            const QString comment =
                mime.mimeTypeForFile(QString::fromStdString(name), QMimeDatabase::MatchExtension).comment();
            type = typeNames.emplace(ext, comment.toStdString()).first;
        }
        row.type = type->second;
        const int32_t attributes = fileAttributes(mode, name);
        row.attributes = attributeCode(attributes);
        // Ghosting follows bit 4 of the attribute value, the same value that chose the code.
        row.system = (attributes & kAttrSystem) != 0;
        row.created = numericDate(times.created, false);
        // The access time carries the time of day; the creation date shows the day alone.
        row.accessed = numericDate(times.accessed, true);
        row.iconKey = ext;
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace tq::browser
