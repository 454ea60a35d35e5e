#include "program/SettingsFile.h"
#include "program/ProgramContext.h"

#include "platform/PictureFiles.h"
#include "program/WriteFailureNotice.h"

#include <cerrno>

#include <fstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tq::Module8 {

namespace {

// The start of a UTF-8 character: not a continuation byte.
bool startsCharacter(std::string_view s, std::size_t i)
{
    return i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
}

// The longest prefix of text (cut on a character boundary, at most maxLen
// bytes) for which fits(prefix) holds; npos when none down to one character.
template <class Fits>
std::size_t longestFittingPrefix(std::string_view text, std::size_t maxLen, Fits fits)
{
    for (std::size_t n = std::min(maxLen, text.size()); n > 0; --n) {
        if (!startsCharacter(text, n)) continue;
        if (fits(text.substr(0, n))) return n;
    }
    return std::string_view::npos;
}

} // namespace

std::filesystem::path SettingsFile(const std::filesystem::path& programFolder)
{
    return programFolder / kSettingsFileName;
}

std::filesystem::path SettingsFile(const platform::ProgramFolders& folders)
{
    return SettingsFile(platform::fileFolder(platform::FileKind::Settings, folders).folder);
}

SettingsLoad LoadSettings(Settings& s, const std::filesystem::path& programFolder)
{
    return LoadSettings(s, platform::ProgramFolders::inOne(programFolder.string()));
}

SettingsLoad LoadSettings(Settings& s, const platform::ProgramFolders& folders)
{
    const std::filesystem::path file = SettingsFile(folders);
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(file, ec);
    if (st.type() == std::filesystem::file_type::not_found) {
        s = defaultSettings(folders);
        return SettingsLoad::Defaults;
    }

    // Read one byte more than a record, so a file that grew is seen too.
    SettingsBytes bytes{};
    std::size_t got = 0;
    if (!ec && std::filesystem::is_regular_file(st)) {
        std::ifstream in(file, std::ios::binary);
        if (in) {
            in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            got = static_cast<std::size_t>(in.gcount());
            if (got == bytes.size() && in.peek() != std::ifstream::traits_type::eof()) ++got;
            if (in.bad()) got = 0;
        }
    }
    if (got != kSettingsRecordSize) {
        s = defaultSettings(folders);
        return SettingsLoad::Reset;
    }
    s = decodeSettings(bytes);
    clampSettings(s);
    return SettingsLoad::Loaded;
}

SettingsLoad LoadSettings(const std::filesystem::path& programFolder)
{
    return LoadSettings(programSettings(), programFolder);
}

bool SaveSettings(const Settings& s, const std::filesystem::path& programFolder)
{
    const SettingsBytes bytes = encodeSettings(s);
    return replaceFileWithBytes(SettingsFile(programFolder).string(), {bytes});
}

bool SaveSettings(const std::filesystem::path& programFolder)
{
    return SaveSettings(programSettings(), programFolder);
}

namespace {

// The settings file's lock, held from its read to its replacement.
class SettingsFileLock {
public:
    explicit SettingsFileLock(const std::filesystem::path& file)
    {
        // A copy that held the lock before may have renamed a new file over
        // the one locked here: the lock is then taken on that one.
        for (int attempt = 0; attempt < 8; ++attempt) {
            // No file (nothing to keep) or one this copy may not write (it is
            // not replaced): nothing to lock. Opened without waiting on
            // whatever stands under the name.
            fd_ = ::open(file.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd_ < 0) return;
            struct stat held {}, named {};
            // A file system that keeps no locks: written as without one.
            if (::fstat(fd_, &held) != 0 || !S_ISREG(held.st_mode) || ::flock(fd_, LOCK_EX) != 0) break;
            if (::stat(file.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
                return;
            ::close(fd_);
            fd_ = -1;
        }
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    ~SettingsFileLock()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    SettingsFileLock(const SettingsFileLock&) = delete;
    SettingsFileLock& operator=(const SettingsFileLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace

bool KeepSettings(const Settings& s, const platform::ProgramFolders& folders, SettingsSync* sync)
{
    const platform::FileFolder place = platform::fileFolder(platform::FileKind::Settings, folders);
    std::string failed;
    if (const int error = platform::makeFileFolder(place, &failed); error != 0) {
        reportSettingsFolderNotMade(failed, error);
        return false;
    }
    bool saved = false;
    int error = 0;
    {
        const SettingsFileLock lock(SettingsFile(place.folder));
        Settings written = s;
        Settings onFile;
        if (sync && sync->known && LoadSettings(onFile, folders) != SettingsLoad::Reset) {
            written = withChangedFields(onFile, s, sync->since);
            written.RecentFiles = onFile.RecentFiles;
            for (const std::string& path : sync->recentAdded) AddRecentFile(written, path);
        }
        saved = SaveSettings(written, place.folder);
        error = errno;
    }
    if (saved) {
        if (sync) *sync = SettingsSync{true, s, {}};
        return true;
    }
    reportSettingsNotSaved(place.folder, error);
    return false;
}

void AddRecentFile(Settings& s, std::string_view path)
{
    // A path the entry cannot hold whole is not listed: cut, it could name
    // another picture. Nor is a path that is no UTF-8 (the entry holds text).
    RecentFileEntry incoming;
    if (!incoming.assign(path) || incoming.isBlank()) return;

    for (const RecentFileEntry& e : s.RecentFiles)
        if (e == incoming) return;
    for (RecentFileEntry& e : s.RecentFiles) {
        if (e.isBlank()) {
            e = incoming;
            return;
        }
    }
    for (std::size_t i = kRecentFileCount - 1; i > 0; --i) s.RecentFiles[i] = s.RecentFiles[i - 1];
    s.RecentFiles[0] = incoming;
}

void AddRecentFile(std::string_view path)
{
    AddRecentFile(programSettings(), path);
    programContext().settingsSync.recentAdded.emplace_back(path);
}

std::string CompactPath(const TextWidth& measure, std::string_view path, int width)
{
    const TextWidth& widthOf = measure ? measure : TextWidth(characterTextWidth);
    path = path.substr(0, path.find('\0'));
    if (widthOf(path) <= width) return std::string(path);

    static constexpr std::string_view kEllipsis = "...";
    const std::size_t slash = path.rfind('/');
    if (slash != std::string_view::npos && slash > 0) {
        // Keep the file name with its separator; shorten the folder part.
        const std::string_view folder = path.substr(0, slash);
        const std::string_view name = path.substr(slash);
        std::string candidate;
        const std::size_t n = longestFittingPrefix(folder, folder.size() - 1, [&](std::string_view prefix) {
            candidate.assign(prefix).append(kEllipsis).append(name);
            return widthOf(candidate) <= width;
        });
        const std::string_view kept = n == std::string_view::npos ? std::string_view() : folder.substr(0, n);
        return std::string(kept).append(kEllipsis).append(name);
    }

    // A bare name (or one directly under "/"): cut it and mark the cut.
    std::string candidate;
    const std::size_t n = longestFittingPrefix(path, path.size() - 1, [&](std::string_view prefix) {
        candidate.assign(prefix).append(kEllipsis);
        return widthOf(candidate) <= width;
    });
    const std::string_view kept = n == std::string_view::npos ? std::string_view() : path.substr(0, n);
    return std::string(kept).append(kEllipsis);
}

} // namespace tq::Module8
