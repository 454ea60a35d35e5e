// A program that may not write its own folder (an installed copy): its undo
// snapshots, settings and the user's own files go to the user's folders,
// each made when first needed, and a folder of the user's that cannot be
// made is named with the system's reason.
#include "document/Document.h"
#include "document/UndoStore.h"
#include "platform/Folders.h"
#include "program/ProgramContext.h"
#include "program/SettingsFile.h"
#include "program/UserFolders.h"
#include "support/TestPorts.h"

#include "PermissionBoundUser.h"
#include "ScopedEnv.h"
#include "TempFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace tq {
namespace {

using testing::modeOf;
using testing::namesIn;

// An installed copy under a prefix whose bin the user may not write, a
// home, and the XDG folders in folders of the test's own that do not exist
// yet; the program context's folders are the ones the rule finds for it.
class InstalledCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(bin);
        fs::create_directories(share / "Palettes");
        std::ofstream((share / "Palettes/Grey 4.pal").string()) << "shipped";
        fs::create_directories(home);
        ::chmod(bin.c_str(), 0555);
        folders = platform::findProgramFolders(platform::executablePlace(bin.string()));
        platform::setProgramFolders(folders);
    }
    void TearDown() override { ::chmod(bin.c_str(), 0755); }

    testing::TempFolder t{"tq-installed"};
    const fs::path bin = t / "usr/bin";
    const fs::path share = t / "usr/share/talvex-quarlend";
    const fs::path home = t / "home";
    ScopedEnv homeEnv{"HOME", home.string()};
    ScopedEnv config{"XDG_CONFIG_HOME", (t / "xdg/config").string()};
    ScopedEnv cache{"XDG_CACHE_HOME", (t / "xdg/cache").string()};
    ScopedEnv data{"XDG_DATA_HOME", (t / "xdg/data").string()};
    ScopedContext context;
    platform::TestPorts ports;
    platform::ProgramFolders folders;
};

} // namespace

TEST_F(InstalledCopy, UndoToTheStartAndRedoKeepTheirSnapshotsInTheUsersCache)
{
    ASSERT_TRUE(folders.perUser);
    Document doc{programUndoPlace(), 5};
    ASSERT_TRUE(doc.CreateBlank(4, 3));
    doc.BitsRegion.Init(0, 0, 4, 3);
    std::vector<BitsBuffer> states{doc.Bits()};
    ASSERT_TRUE(doc.SaveUndoBits("Original"));
    for (uint8_t step = 1; step <= 3; ++step) {
        doc.paintBits().at(step % 3, step, step % 3) = uint8_t(60 * step);
        states.push_back(doc.Bits());
        ASSERT_TRUE(doc.SaveUndoBits("Pencil"));
    }
    const fs::path temp = t / "xdg/cache/talvex-quarlend/Temp";
    EXPECT_EQ(namesIn(temp).size(), 4u);
    // Each folder made on the way is the user's alone; nothing lands in bin.
    for (const fs::path& made : {t / "xdg/cache", temp.parent_path(), temp}) EXPECT_EQ(modeOf(made), 0700u) << made;
    EXPECT_TRUE(fs::is_empty(bin));

    for (int back = 2; back >= 0; --back) {
        ASSERT_TRUE(doc.UndoBits());
        EXPECT_EQ(doc.Bits(), states[size_t(back)]) << back;
    }
    EXPECT_FALSE(doc.UndoBits());
    for (size_t ahead = 1; ahead <= 3; ++ahead) {
        ASSERT_TRUE(doc.RedoBits());
        EXPECT_EQ(doc.Bits(), states[ahead]) << ahead;
    }
    EXPECT_TRUE(ports.messageBoxes.shown.empty());
    doc.DeleteUndoFiles();
    EXPECT_TRUE(namesIn(temp).empty());
}

TEST_F(InstalledCopy, SettingsAreKeptInTheUsersConfigurationFolder)
{
    Settings s = defaultSettings(folders);
    // The first start's folders are all the pictures folder (here the home).
    for (const PathText<256>* f : {&s.OpenFolder, &s.SaveFolder, &s.BrowserFolder, &s.WebSaveFolder})
        EXPECT_EQ(f->text(), home.string() + "/");
    Module8::AddRecentFile(s, "/pictures/a.png");
    ASSERT_TRUE(Module8::KeepSettings(s, folders));
    const fs::path file = t / "xdg/config/talvex-quarlend/tqStart.up";
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(modeOf(file.parent_path()), 0700u);
    Settings read;
    EXPECT_EQ(Module8::LoadSettings(read, folders), Module8::SettingsLoad::Loaded);
    EXPECT_EQ(read, s);
    EXPECT_TRUE(fs::is_empty(bin));
    EXPECT_TRUE(ports.messageBoxes.shown.empty());
}

TEST_F(InstalledCopy, AUsersFolderThatCannotBeMadeIsNamedWithTheReason)
{
    std::string why;
    fs::create_directories(t / "xdg");
    // As a user the permission bits bind: the configuration and data
    // folders lie under a folder that user may not write.
    const std::optional<std::string> seen = testing::runBoundByPermissions(
        t / "xdg",
        [this](const fs::path& dir) {
            const fs::path shut = dir / "shut";
            if (::mkdir(shut.c_str(), 0555) != 0) return std::string("not made");
            platform::ProgramFolders f = folders;
            f.settings = (shut / "config/talvex-quarlend").string();
            f.userFiles = (shut / "data/talvex-quarlend").string();
            std::string said;
            if (Module8::KeepSettings(defaultSettings(f), f)) said += "settings kept\n";
            if (madeFileFolder(platform::FileKind::Palettes, f)) said += "palettes made\n";
            for (const platform::MessageBoxRequest& box : ports.messageBoxes.shown) said += box.text + "\n";
            const std::string prefix = shut.string();
            for (std::size_t at; (at = said.find(prefix)) != std::string::npos;)
                said.replace(at, prefix.size(), "<shut>");
            return said;
        },
        why);
    if (!seen) GTEST_SKIP() << why;
    const std::string denied = std::strerror(EACCES);
    EXPECT_EQ(*seen, "Settings cannot be saved.\r\n\r\nThe folder <shut> cannot be written: " + denied +
                         ".\n"
                         "The folder <shut> cannot be written: " +
                         denied + ".\n");
}

TEST_F(InstalledCopy, TheUsersPalettesFolderStartsWithTheShippedPalettes)
{
    const fs::path own = t / "xdg/data/talvex-quarlend/Palettes";
    ASSERT_EQ(madeFileFolder(platform::FileKind::Palettes, folders), own.string());
    EXPECT_EQ(modeOf(own), 0700u);
    EXPECT_EQ(namesIn(own), std::vector<std::string>{"Grey 4.pal"});
    // Once made, the folder is the user's: a palette the user deleted stays
    // deleted, and one of the user's own stays beside the others.
    fs::remove(own / "Grey 4.pal");
    std::ofstream((own / "Mine.pal").string()) << "own";
    ASSERT_EQ(madeFileFolder(platform::FileKind::Palettes, folders), own.string());
    EXPECT_EQ(namesIn(own), std::vector<std::string>{"Mine.pal"});
    // A kind the install ships none of is an empty folder.
    ASSERT_EQ(madeFileFolder(platform::FileKind::Selections, folders),
              (t / "xdg/data/talvex-quarlend/Selections").string());
    EXPECT_TRUE(fs::is_empty(t / "xdg/data/talvex-quarlend/Selections"));
    EXPECT_TRUE(ports.messageBoxes.shown.empty());
}

} // namespace tq
