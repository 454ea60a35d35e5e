// The program's own files over a file the user made read-only, and onto a
// symbolic link: the settings file, a palette, a kernel and a selection each
// keep the user's file as it was, as a picture save does, and the settings
// notice says why; a link leads each of them, and the settings store, to
// the file it names, and stays a link.
#include "document/cBitRegion.h"
#include "filters/Palette.h"
#include "filters/PaletteFile.h"
#include "filters/UserFilterFile.h"
#include "program/ProgramContext.h"
#include "program/SettingsFile.h"
#include "program/WriteFailureNotice.h"
#include "platform/SettingsStore.h"

#include "PermissionBoundUser.h"
#include "TempFolder.h"
#include "support/TestPorts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

namespace tq {
namespace {

namespace fs = std::filesystem;

std::string textOf(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Root may write any file: when the tests run as root, the user is
// "nobody", in a child process.
TEST(ReadOnlyOwnFiles, EveryWriterKeepsTheUsersFileAndTheSettingsNoticeSaysWhy)
{
    const testing::TempFolder folder{"tq-own-files"};
    ScopedContext context;
    platform::TestPorts ports;
    std::string why;
    const std::optional<std::string> out = testing::runBoundByPermissions(folder.path(), [&](const fs::path& base) {
        CurrentPalette() = PaletteRecord{2, {{1, 2, 3}, {4, 5, 6}}};
        KernelRecord kernel;
        kernel.Mask = KernelMask(3);
        kernel.Weight = 1;
        cBitRegion selection;
        selection.CreateRect(0, 0, 4, 3, 2, false);
        struct Writer {
            const char* what;
            fs::path file;
            std::function<bool(const std::string&)> save;
        };
        const Writer writers[] = {
            {"settings", Module8::SettingsFile(base), [&](const std::string&) { return Module8::SaveSettings(programSettings(), base); }},
            {"palette", base / "locked.pal", [](const std::string& p) { return Module7::SavePalette(p); }},
            {"kernel", base / "locked.qif", [&](const std::string& p) { return UserFilterFile::save(p, kernel); }},
            {"selection", base / "locked.qsf", [&](const std::string& p) { return selection.SaveToFile(p); }},
        };
        std::string lines;
        for (const Writer& w : writers) {
            std::ofstream(w.file) << "kept";
            fs::permissions(w.file, fs::perms(0444));
            errno = 0;
            const bool saved = w.save(w.file.string());
            lines += std::string(w.what) + ": " + (saved ? "saved" : errno == EACCES ? "refused for the permission" : "refused") +
                     (textOf(w.file) == "kept" ? ", the file kept" : ", the file replaced") + "\n";
        }
        // The notice the exit gives (once a run) when the settings are not saved.
        reportSettingsNotSaved(base, EACCES);
        std::string notice = ports.messageBoxes.shown.empty() ? "none" : ports.messageBoxes.shown.back().text;
        const std::string b = base.string() + "/";
        for (size_t at; (at = notice.find(b)) != std::string::npos;) notice.replace(at, b.size(), "~/");
        for (size_t at; (at = notice.find("\r\n\r\n")) != std::string::npos;) notice.replace(at, 4, " | ");
        return lines + "notice: " + notice + "\n";
    }, why);
    if (!out) GTEST_SKIP() << why;
    EXPECT_EQ(*out, "settings: refused for the permission, the file kept\n"
                    "palette: refused for the permission, the file kept\n"
                    "kernel: refused for the permission, the file kept\n"
                    "selection: refused for the permission, the file kept\n"
                    "notice: Settings cannot be saved. | ~/tqStart.up is read-only\n");
}

// Each writer saves onto a link in one folder that names a file in
// another: the link stays as it was and the file it names takes the new
// bytes, which read back through the link. A link to a file not there yet
// makes that file.
TEST(OwnFilesOntoALink, WriteTheFileTheLinkNames)
{
    const testing::TempFolder folder{"tq-own-files"};
    ScopedContext context;
    platform::TestPorts ports;
    const fs::path links = folder / "links", files = folder / "files";
    fs::create_directories(links);
    fs::create_directories(files);

    const PaletteRecord palette{2, {{1, 2, 3}, {4, 5, 6}}};
    KernelRecord kernel;
    kernel.Mask = KernelMask(3);
    kernel.Mask(1, 1) = 7;
    kernel.Weight = 7;
    cBitRegion selection;
    selection.CreateRect(0, 0, 4, 3, 2, false);
    Settings settings = defaultSettings(links);
    settings.ThumbWidth = 91;
    struct Writer {
        const char* name;
        std::function<bool(const fs::path&)> save;
        std::function<bool(const fs::path&)> readsBack;
    };
    const Writer writers[] = {
        {"tqStart.up", [&](const fs::path& p) { return Module8::SaveSettings(settings, p.parent_path()); },
         [&](const fs::path& p) {
             Settings s;
             return Module8::LoadSettings(s, p.parent_path()) == Module8::SettingsLoad::Loaded && s.ThumbWidth == 91;
         }},
        {"colours.pal",
         [&](const fs::path& p) {
             CurrentPalette() = palette;
             return Module7::SavePalette(p.string());
         },
         [&](const fs::path& p) {
             CurrentPalette() = {};
             return Module7::LoadPalette(p.string()) && CurrentPalette() == palette;
         }},
        {"sharpen.qif", [&](const fs::path& p) { return UserFilterFile::save(p.string(), kernel); },
         [&](const fs::path& p) {
             KernelRecord k;
             return UserFilterFile::load(p.string(), k) == UserFilterFile::LoadStatus::Loaded && k == kernel;
         }},
        {"box.qsf", [&](const fs::path& p) { return selection.SaveToFile(p); },
         [&](const fs::path& p) {
             cBitRegion r;
             return r.LoadFromFile(p) && r.GetData() == selection.GetData();
         }},
        {"store.ini",
         [](const fs::path& p) {
             return platform::SettingsStore(p.string()).setString("Control Panel\\Desktop", "WallpaperStyle", "2") ==
                    platform::StoreWrite::Written;
         },
         [](const fs::path& p) {
             return platform::SettingsStore(p.string()).getString("Control Panel\\Desktop", "WallpaperStyle") == std::optional<std::string>("2");
         }},
    };
    for (const bool targetThere : {true, false}) {
        for (const Writer& w : writers) {
            SCOPED_TRACE(std::string(w.name) + (targetThere ? ", over a file" : ", a file not there yet"));
            const fs::path link = links / w.name, target = files / w.name;
            fs::remove(link);
            fs::remove(target);
            if (targetThere) std::ofstream(target) << "old";
            fs::create_symlink(fs::path("..") / "files" / w.name, link);

            EXPECT_TRUE(w.save(link));
            std::error_code notALink;
            EXPECT_EQ(fs::read_symlink(link, notALink), fs::path("..") / "files" / w.name);
            EXPECT_NE(textOf(target), "old");
            EXPECT_TRUE(w.readsBack(link));
        }
    }
    // Nothing was left beside the links or the files.
    EXPECT_EQ(std::distance(fs::directory_iterator(links), fs::directory_iterator()), 5);
    EXPECT_EQ(std::distance(fs::directory_iterator(files), fs::directory_iterator()), 5);
    EXPECT_TRUE(ports.messageBoxes.shown.empty());
}

} // namespace
} // namespace tq
