// The program's own files over a file the user made read-only: the
// settings file, a palette, a kernel and a selection each keep the user's
// file as it was, as a picture save does, and the settings notice says why.
#include "document/cBitRegion.h"
#include "filters/Palette.h"
#include "filters/PaletteFile.h"
#include "filters/UserFilterFile.h"
#include "program/ProgramContext.h"
#include "program/SettingsFile.h"
#include "program/WriteFailureNotice.h"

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
                    "notice: Undo steps and settings cannot be saved. | ~/tqStart.up is read-only\n");
}

} // namespace
} // namespace tq
