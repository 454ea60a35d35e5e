/*
 * Sets a picture as the desktop wallpaper. A style code is turned into two setting strings written
 * under the given key, then the picture goes to the platform's wallpaper port, with a message box
 * if the port fails.
 */
#include "mainwindow/Wallpaper.h"

#include "mainwindow/ScreenCapture.h"
#include "platform/Ports.h"

namespace tq::mWallpaper {

std::optional<StyleValues> StyleValuesOf(int16_t style)
{
    switch (style) {
    // Centre and tile differ only in TileWallpaper, while stretch sets WallpaperStyle to 2 with
    // tiling off.
    case 0: return StyleValues{"0", "0"};
    case 1: return StyleValues{"0", "1"};
    case 2: return StyleValues{"2", "0"};
    default: return std::nullopt;
    }
}

void ApplyWallpaper(const std::string& file, const DibRecord& picture, const std::string& keyPath, int16_t style)
{
    // An unknown style, for example 5, skips both writes, so the settings keep their current
    // style.
    if (const std::optional<StyleValues> values = StyleValuesOf(style)) {
        mCapture::RegSetString(keyPath, "WallpaperStyle", values->WallpaperStyle);
        mCapture::RegSetString(keyPath, "TileWallpaper", values->TileWallpaper);
    }
    SetWallpaper(file, picture);
}

void SetWallpaper(const std::string& file, const DibRecord& picture)
{
    using namespace platform;
    // A failure is only shown to the user and is not returned to the caller.
    if (!ports().wallpaper->setWallpaper(file, picture))
        MsgBox(kWallpaperFailedText, MsgButtons::OK, MsgIcon::Information, kProgramName);
}

} // namespace tq::mWallpaper
