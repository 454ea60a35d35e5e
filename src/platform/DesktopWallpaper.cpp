/*
 * Sets the desktop picture through every route the session offers, and writes desktop settings to
 * a SettingsStore file in the user's data folder. setWallpaper makes the path absolute and reads
 * the stored WallpaperStyle and TileWallpaper values once. On a GNOME desktop it then runs
 * gsettings through the processes port, and on an X11 display it also sets the root window's
 * background; success by either route counts. The free functions turn the stored values into a
 * layout or a GNOME option name and build the quoted gsettings arguments, so a test can check them
 * without running anything.
 */
#include "platform/DesktopWallpaper.h"

#include "platform/Folders.h"
#include "platform/QtPorts.h"
#include "platform/SettingsStore.h"


#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace tq::platform {

namespace {

constexpr const char* kGsettings = "gsettings";
constexpr const char* kGnomeBackground = "org.gnome.desktop.background";

bool setThroughGsettings(const std::string& absolutePath, const std::optional<std::string>& options)
{
    // Only the exit code of the picture-uri run decides the result; failures of picture-options or
    // picture-uri-dark are ignored. Each args vector is {"set", schema, key, value}, so args[2] is
    // the key.
    bool pictureSet = false;
    for (const std::vector<std::string>& args : gnomeWallpaperCommands(absolutePath, options)) {
        // The program and its argument list are passed separately, and an exit code of 0 means the
        // key was set.
        const int code = ports().processes->run(kGsettings, args);
        // GNOME before 42 has no picture-uri-dark; the picture is set all
        // the same.
        if (args[2] == "picture-uri") pictureSet = code == 0;
    }
    return pictureSet;
}

// A Wayland session may still run X programs, but their root window is
// never shown.
bool waylandSession()
{
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* type = std::getenv("XDG_SESSION_TYPE");
    // Either sign counts: a non-empty WAYLAND_DISPLAY, or XDG_SESSION_TYPE exactly "wayland". An
    // empty WAYLAND_DISPLAY alone does not count.
    return (wayland && *wayland) || (type && std::string_view(type) == "wayland");
}

} // namespace

std::optional<std::string> DesktopWallpaper::x11Display() const
{
    // A display fixed by the constructor wins over the environment, even when it is nullopt, which
    // turns the root-window route off.
    if (fixedDisplay_) return x11Display_;
    if (waylandSession()) return std::nullopt;
    return qtX11DisplayName();
}

std::string DesktopWallpaper::storeFile()
{
    const std::string folder = userDataFolder();
    // An empty result means there is no store: setString turns it into KeyMissing, and
    // setWallpaper uses no stored style.
    return folder.empty() ? std::string() : joinPath(folder, kStoreFileName);
}

StoreWrite DesktopWallpaper::setString(const std::string& keyPath, const std::string& name, const std::string& value)
{
    const std::string file = storeFile();
    if (file.empty()) return StoreWrite::KeyMissing;
    return SettingsStore(file).setString(keyPath, name, value);
}

bool DesktopWallpaper::setWallpaper(const std::string& file, const DibRecord& picture)
{
    if (file.empty()) return false;
    std::error_code ec;
    // The overload that takes an error_code resolves against the working directory without
    // throwing; on failure nothing is set.
    const fs::path absolute = fs::absolute(fs::path(file), ec);
    if (ec) return false;

    std::optional<std::string> style, tile;
    // Without a store, style and tile stay nullopt, so GNOME's own option is kept and the root
    // window centres the picture.
    if (const std::string store = storeFile(); !store.empty()) {
        const SettingsStore settings(store);
        style = settings.getString(kDesktopKey, kWallpaperStyleName);
        tile = settings.getString(kDesktopKey, kTileWallpaperName);
    }
    bool shown = false;
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    // desktopIsGnome checks each colon-separated name, so "ubuntu:GNOME" counts.
    if (desktop && desktopIsGnome(desktop))
        shown = setThroughGsettings(absolute.string(), gnomePictureOptions(style, tile));
    // The root window has no style of its own to keep: without a stored one
    // the picture is centred.
    if (const std::optional<std::string> display = x11Display()) {
        const WallpaperLayout layout = storedLayout(style, tile).value_or(WallpaperLayout::Center);
        // setRootBackground comes before "|| shown" so that it runs even when gsettings already
        // succeeded; the other order would short-circuit it.
        shown = x11::setRootBackground(*display, picture, layout) || shown;
    }
    return shown;
}

bool desktopIsGnome(std::string_view currentDesktop)
{
    std::size_t start = 0;
    // The "<=" makes the loop also check the field after the last colon. Example "ubuntu:GNOME":
    // "ubuntu" ends at 6, start becomes 7, find gives npos, and substr(7, 5) is "GNOME". The match
    // is exact and case-sensitive.
    while (start <= currentDesktop.size()) {
        std::size_t end = currentDesktop.find(':', start);
        if (end == std::string_view::npos) end = currentDesktop.size();
        if (currentDesktop.substr(start, end - start) == "GNOME") return true;
        start = end + 1;
    }
    return false;
}

std::optional<WallpaperLayout> storedLayout(const std::optional<std::string>& wallpaperStyle,
                                            const std::optional<std::string>& tileWallpaper)
{
    // Tile is checked first, so TileWallpaper "1" wins over any style: style "2" with tile "1"
    // gives Tile. A nullopt never equals the literal.
    if (tileWallpaper == "1") return WallpaperLayout::Tile;
    if (wallpaperStyle == "2") return WallpaperLayout::Stretch;
    if (wallpaperStyle == "0") return WallpaperLayout::Center;
    return std::nullopt;
}

std::optional<std::string> gnomePictureOptions(const std::optional<std::string>& wallpaperStyle,
                                               const std::optional<std::string>& tileWallpaper)
{
    const std::optional<WallpaperLayout> layout = storedLayout(wallpaperStyle, tileWallpaper);
    if (!layout) return std::nullopt;
    switch (*layout) {
    case WallpaperLayout::Tile: return "wallpaper";
    case WallpaperLayout::Center: return "centered";
    case WallpaperLayout::Stretch: return "stretched";
    }
    return std::nullopt;
}

std::string fileUri(const std::string& absolutePath)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char ch : absolutePath) {
        // The cast to unsigned char keeps bytes of 0x80 and above from indexing kHex with a
        // negative value; 0xC3 becomes "%C3".
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            uri += ch;
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

std::string gvariantString(std::string_view text)
{
    std::string out = "'";
    for (const char c : text) {
        // Example: it's becomes 'it\'s'.
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    }
    out += '\'';
    return out;
}

std::vector<std::vector<std::string>> gnomeWallpaperCommands(const std::string& absolutePath,
                                                            const std::optional<std::string>& pictureOptions)
{
    std::vector<std::vector<std::string>> runs;
    // With no options only two runs are made, and the picture-uri run comes first.
    if (pictureOptions) runs.push_back({"set", kGnomeBackground, "picture-options", gvariantString(*pictureOptions)});
    // The URI is encoded and quoted once, and the same value goes to both keys.
    const std::string uri = gvariantString(fileUri(absolutePath));
    runs.push_back({"set", kGnomeBackground, "picture-uri", uri});
    runs.push_back({"set", kGnomeBackground, "picture-uri-dark", uri});
    return runs;
}

} // namespace tq::platform
