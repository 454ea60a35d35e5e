#include "platform/Places.h"

#include "platform/DialogRules.h"
#include "platform/Folders.h"

#include <QFile>
#include <QStorageInfo>

#include <algorithm>
#include <fstream>
#include <optional>

#include <sys/stat.h>

namespace tq::platform {

namespace {

// At most this much of a source file is read: each is a few lines, and a
// file that is not (a device named in its place) must not hold the dialog.
constexpr std::size_t kMostRead = 1 << 20;

std::string readSmallFile(const std::string& path)
{
    if (path.empty()) return {};
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    std::ifstream in(path, std::ios::binary);
    std::string out;
    char buffer[4096];
    while (in && out.size() < kMostRead) {
        in.read(buffer, sizeof buffer);
        out.append(buffer, std::size_t(in.gcount()));
    }
    return out;
}

std::vector<std::string_view> lines(std::string_view text)
{
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

std::string_view trimmed(std::string_view s)
{
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::string baseName(const std::string& path)
{
    if (path == "/") return path;
    return path.substr(path.rfind('/') + 1);
}

// Whether path lies inside folder (not folder itself).
bool inside(const std::string& path, const std::string& folder)
{
    if (folder.empty()) return false;
    const std::string prefix = folder == "/" ? folder : folder + "/";
    return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

std::string percentDecoded(std::string_view text)
{
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

PlaceSources placeSources(std::vector<std::string> recent)
{
    PlaceSources s;
    s.home = homeFolder();
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QByteArray within = volume.subvolume();
        s.mounts.push_back({QFile::encodeName(volume.rootPath()).toStdString(), within.isEmpty() || within == "/"});
    }
    const std::string config = xdgBaseFolder("XDG_CONFIG_HOME", ".config");
    if (!config.empty()) {
        s.userDirsFile = config + "/user-dirs.dirs";
        s.bookmarksFile = config + "/gtk-3.0/bookmarks";
    }
    s.recent = std::move(recent);
    return s;
}

std::vector<std::string> userFoldersIn(std::string_view userDirs, const std::string& home)
{
    std::vector<std::string> out;
    for (const char* key : {"DESKTOP", "DOCUMENTS", "DOWNLOAD", "MUSIC", "PICTURES", "VIDEOS"})
        if (std::optional<std::string> folder = userDirsFolderIn(userDirs, key, home)) out.push_back(std::move(*folder));
    return out;
}

std::vector<Place> bookmarksIn(std::string_view bookmarks)
{
    std::vector<Place> out;
    for (const std::string_view raw : lines(bookmarks)) {
        const std::string_view line = trimmed(raw);
        constexpr std::string_view scheme = "file://";
        if (line.rfind(scheme, 0) != 0) continue;
        const std::size_t blank = line.find(' ');
        std::string_view url = line.substr(scheme.size(), blank == std::string_view::npos ? blank : blank - scheme.size());
        // A file URL names its host before the path; only this machine's
        // ("file:///path" or "file://localhost/path") is a folder here.
        if (url.rfind("localhost/", 0) == 0) url.remove_prefix(9);
        if (url.empty() || url.front() != '/') continue;
        std::string path = typedPath(percentDecoded(url), "/", {});
        std::string label = blank == std::string_view::npos ? std::string() : std::string(trimmed(line.substr(blank + 1)));
        if (label.empty()) label = baseName(path);
        out.push_back({Place::Kind::Bookmark, std::move(label), std::move(path)});
    }
    return out;
}

std::vector<std::string> volumesIn(const std::vector<Mount>& mounts, const std::string& home)
{
    std::vector<std::string> out;
    for (const Mount& m : mounts) {
        // A bind mount of a folder shows that folder again, not a volume.
        if (!m.whole) continue;
        const std::string point = typedPath(m.point, "/", {});
        bool seen = false;
        for (const char* where : {"/media", "/mnt", "/run/media"}) seen = seen || inside(point, where);
        // A home that is the root holds every mount: the system's own are
        // no volumes for it, and the root is offered already.
        if (!seen && home != "/" && inside(point, home)) {
            // A mount in a hidden folder of the home (a cache, a
            // program's own store) is the program's, not the user's.
            const std::string rest = point.substr(home.size() + 1);
            seen = rest.front() != '.' && rest.find("/.") == std::string::npos;
        }
        if (seen && std::find(out.begin(), out.end(), point) == out.end()) out.push_back(point);
    }
    return out;
}

std::vector<Place> places(const PlaceSources& sources)
{
    std::vector<Place> all;
    if (!sources.home.empty()) all.push_back({Place::Kind::Home, baseName(sources.home), sources.home});
    for (std::string& f : userFoldersIn(readSmallFile(sources.userDirsFile), sources.home))
        all.push_back({Place::Kind::UserFolder, baseName(f), f});
    all.push_back({Place::Kind::Root, "File System", "/"});
    for (std::string& v : volumesIn(sources.mounts, sources.home))
        all.push_back({Place::Kind::Volume, baseName(v), v});
    for (Place& b : bookmarksIn(readSmallFile(sources.bookmarksFile))) all.push_back(std::move(b));
    for (const std::string& r : sources.recent) all.push_back({Place::Kind::Recent, r, typedPath(r, "/", {})});

    // Each folder once, where it is first offered, and only while it is there.
    std::vector<Place> out;
    for (Place& p : all) {
        const bool again = std::any_of(out.begin(), out.end(), [&](const Place& o) { return o.path == p.path; });
        if (!again && isFolder(p.path)) out.push_back(std::move(p));
    }
    return out;
}

} // namespace tq::platform
