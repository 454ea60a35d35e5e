// The notices that undo snapshots or the settings cannot be kept: each
// names only what is lost, with the folder and the system's reason or why
// the file itself is refused, and each comes once a run, whatever the
// other did.
#include "program/ProgramContext.h"
#include "program/SettingsFile.h"
#include "program/WriteFailureNotice.h"

#include "TempFolder.h"
#include "support/TestPorts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace tq {
namespace {

namespace fs = std::filesystem;

TEST(WriteFailureNotice, EachNamesOnlyWhatIsLostOnceARun)
{
    const testing::TempFolder folder{"tq-notice"};
    const std::string program = folder.path().string();
    const std::string settingsFile = Module8::SettingsFile(folder.path()).string();
    const std::string full = "The folder " + program + " cannot be written: " + std::strerror(ENOSPC) + ".";
    struct Report {
        bool undo;            // else the settings
        bool settingsRefused; // the settings file is a folder
    };
    struct Case {
        const char* what;
        std::vector<Report> reports;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"a full disk, undo first", {{true, false}, {false, false}, {true, false}, {false, false}},
         {"Undo steps cannot be saved.\r\n\r\n" + full, "Settings cannot be saved.\r\n\r\n" + full}},
        {"a settings file refused, then undo", {{false, true}, {false, true}, {true, true}},
         {"Settings cannot be saved.\r\n\r\n" + settingsFile + " is not a regular file",
          "Undo steps cannot be saved.\r\n\r\n" + full}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedContext context;
        platform::TestPorts ports;
        for (const Report& r : c.reports) {
            fs::remove_all(settingsFile);
            if (r.settingsRefused) fs::create_directory(settingsFile);
            if (r.undo)
                reportUndoNotSaved(folder.path(), ENOSPC);
            else
                reportSettingsNotSaved(folder.path(), ENOSPC);
        }
        std::vector<std::string> shown;
        for (const platform::MessageBoxRequest& m : ports.messageBoxes.shown) {
            shown.push_back(m.text);
            EXPECT_EQ(m.title, platform::kProgramName);
            EXPECT_EQ(m.icon, platform::MsgIcon::Exclamation);
        }
        EXPECT_EQ(shown, c.shown);
    }
}

} // namespace
} // namespace tq
