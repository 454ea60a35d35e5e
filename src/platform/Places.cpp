#include "platform/Places.h"

#include "platform/Folders.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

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

bool isFolder(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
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

// A mount point as mountinfo escapes it: a blank, tab, line break or
// backslash is "\" and three octal digits.
std::string octalUnescaped(std::string_view text)
{
    const auto octal = [&](std::size_t k) { return text[k] >= '0' && text[k] <= '7'; };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out.push_back(char((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0')));
            i += 3;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

std::vector<std::string_view> fields(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = line.find(' ', at);
        if (end != at) out.push_back(line.substr(at, end == std::string_view::npos ? end : end - at));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return out;
}

// File systems that hold no user's files: the kernel's views of itself,
// and the automounter's triggers, which stand in for a mount not made yet.
constexpr std::array kNoFiles = {
    std::string_view("autofs"),     std::string_view("binfmt_misc"), std::string_view("bpf"),
    std::string_view("cgroup"),     std::string_view("cgroup2"),     std::string_view("configfs"),
    std::string_view("debugfs"),    std::string_view("devpts"),      std::string_view("devtmpfs"),
    std::string_view("efivarfs"),   std::string_view("fusectl"),     std::string_view("hugetlbfs"),
    std::string_view("mqueue"),     std::string_view("nsfs"),        std::string_view("proc"),
    std::string_view("pstore"),     std::string_view("rpc_pipefs"),  std::string_view("securityfs"),
    std::string_view("sysfs"),      std::string_view("tracefs"),
};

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
        std::string path = withoutTrailingSlash(percentDecoded(url));
        std::string label = blank == std::string_view::npos ? std::string() : std::string(trimmed(line.substr(blank + 1)));
        if (label.empty()) label = baseName(path);
        out.push_back({Place::Kind::Bookmark, std::move(label), std::move(path)});
    }
    return out;
}

std::vector<std::string> volumesIn(std::string_view mountinfo, const std::string& home)
{
    std::vector<std::string> out;
    for (const std::string_view line : lines(mountinfo)) {
        const std::vector<std::string_view> f = fields(line);
        // id, parent, device, root, mount point, options, [optional...], "-", type, source, ...
        const auto dash = std::find(f.begin(), f.end(), std::string_view("-"));
        if (f.size() < 7 || dash == f.end() || dash - f.begin() < 6 || f.end() - dash < 2) continue;
        const std::string_view type = *(dash + 1);
        // A bind mount of a folder shows that folder again, not a volume.
        if (f[3] != "/") continue;
        if (std::find(kNoFiles.begin(), kNoFiles.end(), type) != kNoFiles.end()) continue;
        const std::string point = withoutTrailingSlash(octalUnescaped(f[4]));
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
    for (std::string& v : volumesIn(readSmallFile(sources.mountInfoFile), sources.home))
        all.push_back({Place::Kind::Volume, baseName(v), v});
    for (Place& b : bookmarksIn(readSmallFile(sources.bookmarksFile))) all.push_back(std::move(b));
    for (const std::string& r : sources.recent) all.push_back({Place::Kind::Recent, r, withoutTrailingSlash(r)});

    // Each folder once, where it is first offered, and only while it is there.
    std::vector<Place> out;
    for (Place& p : all) {
        const bool again = std::any_of(out.begin(), out.end(), [&](const Place& o) { return o.path == p.path; });
        if (!again && isFolder(p.path)) out.push_back(std::move(p));
    }
    return out;
}

} // namespace tq::platform
