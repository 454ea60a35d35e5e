// The targets of the desktop's own files the program reads (DesktopTargets.h).
#include "DesktopTargets.h"

#include "FuzzParts.h"

#include "picturefiles/formats/PictureFormats.h"
#include "platform/Folders.h"
#include "platform/Places.h"
#include "platform/SettingsStore.h"
#include "program/PictureWait.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tq::fuzzing {

namespace {

// The first line as the home folder (none unless it is absolute, as
// $HOME is), the rest as the file's text.
std::pair<std::string, std::string> homeAndText(ByteView b)
{
    const auto end = std::find(b.begin(), b.end(), uint8_t('\n'));
    std::string home(b.begin(), end);
    if (home.empty() || home.front() != '/') home.clear();
    std::string text(end == b.end() ? end : end + 1, b.end());
    return {home, text};
}

bool absoluteWithoutTrailingSlash(const std::string& path)
{
    return !path.empty() && path.front() == '/' && (path.size() == 1 || path.back() != '/');
}

std::string percentEncoded(const std::string& path)
{
    std::string out;
    for (const char ch : path) {
        const unsigned char u = static_cast<unsigned char>(ch);
        if (std::isalnum(u) || ch == '/' || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            out += ch;
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

// A mount point as the kernel escapes it in mountinfo.
std::string octalEscaped(const std::string& point)
{
    std::string out;
    for (const char ch : point) {
        if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\\') {
            const unsigned u = static_cast<unsigned char>(ch);
            out += '\\';
            out += char('0' + (u >> 6));
            out += char('0' + ((u >> 3) & 7));
            out += char('0' + (u & 7));
        } else {
            out += ch;
        }
    }
    return out;
}

// The mounts a mountinfo text names, as the toolkit's storage info hands
// them to the places: each line's mount point (the fifth field, its
// escapes undone) and whether it shows its file system whole (the fourth,
// the root within it, is "/"). The program reads no mountinfo itself.
std::vector<platform::Mount> mountsIn(const std::string& text)
{
    std::vector<platform::Mount> mounts;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::vector<std::string> fields;
        for (size_t f = at; f < end && fields.size() < 5;) {
            const size_t next = std::min(text.find(' ', f), end);
            fields.push_back(text.substr(f, next - f));
            f = next + 1;
        }
        at = end + 1;
        if (fields.size() < 5) continue;
        std::string point;
        const std::string& p = fields[4];
        for (size_t i = 0; i < p.size(); ++i) {
            if (p[i] == '\\' && i + 3 < p.size() && std::isdigit(static_cast<unsigned char>(p[i + 1])) &&
                std::isdigit(static_cast<unsigned char>(p[i + 2])) && std::isdigit(static_cast<unsigned char>(p[i + 3]))) {
                point += char(((p[i + 1] - '0') << 6) | ((p[i + 2] - '0') << 3) | (p[i + 3] - '0'));
                i += 3;
            } else {
                point += p[i];
            }
        }
        mounts.push_back({point, fields[3] == "/"});
    }
    return mounts;
}

std::string read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool sameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

} // namespace

FuzzOutcome stampHeader(ByteView b)
{
    const std::optional<std::pair<std::string, ByteView>> named = namedFile(b);
    if (!named || named->first.find_first_of(std::string("/\0", 2)) != std::string::npos) return {};
    // Read as a decoder reads a stamp's header: by its content, on the
    // platform's loader's road (tools::stampHeaderSound's request).
    const PictureRequest request = platformPictureRequest("stamp." + named->first);
    return {headerSides(request, named->second).has_value(), {}};
}

FuzzOutcome userDirs(ByteView b)
{
    const auto [home, text] = homeAndText(b);
    static constexpr std::array<const char*, 6> kKeys = {"DESKTOP", "DOCUMENTS", "DOWNLOAD", "MUSIC", "PICTURES", "VIDEOS"};
    bool any = false;
    for (const char* key : kKeys) {
        const std::optional<std::string> folder = platform::userDirsFolderIn(text, key, home);
        if (!folder) continue;
        any = true;
        if (!absoluteWithoutTrailingSlash(*folder)) return broken("a user folder that is no absolute path: " + *folder);
        if (*folder == home) return broken("the home folder named as a user folder");
        // Written back as the desktop writes it, after the rest: the last
        // line of a key stands.
        std::string line = std::string("\nXDG_") + key + "_DIR=\"";
        for (const char ch : *folder) {
            if (ch == '"' || ch == '\\') line += '\\';
            line += ch;
        }
        line += "\"\n";
        if (platform::userDirsFolderIn(text + line, key, home) != folder)
            return broken("a user folder written back as the desktop writes it reads otherwise");
    }
    if (platform::userFoldersIn(text, home).size() > kKeys.size()) return broken("more user folders than keys");
    return {any, {}};
}

FuzzOutcome bookmarks(ByteView b)
{
    const std::string text(b.begin(), b.end());
    const std::vector<platform::Place> places = platform::bookmarksIn(text);
    for (const platform::Place& p : places) {
        if (!absoluteWithoutTrailingSlash(p.path)) return broken("a bookmark that is no absolute path: " + p.path);
        if (p.label.empty()) return broken("a bookmark without a label");
        // Written back as GTK writes it (its line end kept as read): the
        // label only where it is not the one the path alone gives (which,
        // a folder's name, may end in a blank a written label cannot).
        const std::string url = "file://" + percentEncoded(p.path);
        const std::vector<platform::Place> alone = platform::bookmarksIn(url);
        const bool labelled = alone.size() != 1 || alone[0].label != p.label;
        const std::string line = url + (labelled ? " " + p.label : std::string()) + "\r\n";
        const std::vector<platform::Place> again = platform::bookmarksIn(line);
        if (again.size() != 1 || !(again[0] == p))
            return broken("a bookmark written back as GTK writes it reads otherwise");
    }
    return {!places.empty(), {}};
}

FuzzOutcome mountInfo(ByteView b)
{
    const auto [home, text] = homeAndText(b);
    const std::vector<platform::Mount> mounts = mountsIn(text);
    const std::vector<std::string> volumes = platform::volumesIn(mounts, home);
    for (size_t i = 0; i < volumes.size(); ++i) {
        const std::string& v = volumes[i];
        if (!absoluteWithoutTrailingSlash(v)) return broken("a volume that is no absolute path: " + v);
        if (std::find(volumes.begin(), volumes.begin() + std::ptrdiff_t(i), v) != volumes.begin() + std::ptrdiff_t(i))
            return broken("a volume offered twice");
        // Its line as the kernel writes it reads as that volume alone.
        const std::string line = "36 25 8:1 / " + octalEscaped(v) + " rw,relatime shared:1 - ext4 /dev/sdb1 rw\n";
        if (platform::volumesIn(mountsIn(line), home) != std::vector<std::string>{v})
            return broken("a volume's line as the kernel writes it reads otherwise");
    }
    return {!volumes.empty(), {}};
}

FuzzOutcome settingsStore(ByteView b)
{
    const std::filesystem::path file = asFile(b, "settings-store.ini");
    const platform::SettingsStore store(file.string());
    // The wallpaper's values, and every value the file's lines name.
    std::vector<std::pair<std::string, std::string>> pairs = {{"Control Panel\\Desktop", "TileWallpaper"},
                                                              {"Control Panel\\Desktop", "WallpaperStyle"},
                                                              {"Control Panel\\Desktop", "Wallpaper"}};
    const std::string text(b.begin(), b.end());
    std::string section;
    for (size_t at = 0; at < text.size() && pairs.size() < 16;) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
        } else if (const size_t eq = line.find('='); !section.empty() && eq != std::string::npos && eq > 0) {
            pairs.emplace_back(section, line.substr(0, eq));
        }
    }
    std::vector<std::optional<std::string>> before;
    bool any = false;
    for (const auto& [key, name] : pairs) {
        before.push_back(store.getString(key, name));
        any = any || before.back().has_value();
    }
    if (b.size() > platform::SettingsStore::kMaxBytes && any) return broken("a store too large to trust is read");
    // One value written: it reads back, and every other reads as before;
    // a write that fails leaves the file as it was.
    const std::string was = read(file);
    const std::string value = b.size() % 2 ? "1" : "C:\\pictures\\wall paper.bmp";
    const platform::StoreWrite wrote = store.setString(pairs[0].first, pairs[0].second, value);
    if (wrote != platform::StoreWrite::Written) {
        if (read(file) != was) return broken("a write that failed changed the store");
        // A store far from the size it may grow to takes the value.
        if (2 * b.size() + 100 < platform::SettingsStore::kMaxBytes)
            return broken("a value of the wallpaper's could not be written");
        return {any, {}};
    }
    if (store.getString(pairs[0].first, pairs[0].second) != value) return broken("a value written reads otherwise");
    for (size_t i = 1; i < pairs.size(); ++i) {
        if (sameText(pairs[i].first, pairs[0].first) && sameText(pairs[i].second, pairs[0].second)) continue;
        if (store.getString(pairs[i].first, pairs[i].second) != before[i])
            return broken("writing one value changed another: [" + pairs[i].first + "] " + pairs[i].second);
    }
    return {any, {}};
}

} // namespace tq::fuzzing
