// The rule that finds where the program keeps its files: the executable's
// folder where the user may write it and it is no installed copy, else the
// user's own folders from HOME, the XDG variables and user-dirs.dirs; and
// the folders of the user's own made when first needed, private to the user.
#include "platform/Folders.h"

#include "ChildProcess.h"
#include "PermissionBoundUser.h"
#include "ScopedEnv.h"
#include "TempFolder.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tq::platform {
namespace {

// A home, a program installed under a prefix, and the environment pointed
// at them: HOME set, the XDG variables each as a row asks.
class FolderRule : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(home);
        fs::create_directories(bin);
        fs::create_directories(share);
    }
    void writeUserDirs(const fs::path& configFolder, const std::string& text)
    {
        fs::create_directories(configFolder);
        std::ofstream(configFolder / "user-dirs.dirs") << text;
    }
    static mode_t modeOf(const fs::path& p)
    {
        struct stat st {};
        return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    testing::TempFolder t{"tq-folder-rule"};
    const fs::path home = t / "home";
    const fs::path bin = t / "prefix/bin";
    const fs::path share = t / "prefix/share/talvex-quarlend";
    ScopedEnv homeEnv{"HOME", home.string()};
    ScopedEnv config{"XDG_CONFIG_HOME", nullptr};
    ScopedEnv cache{"XDG_CACHE_HOME", nullptr};
    ScopedEnv data{"XDG_DATA_HOME", nullptr};
};

} // namespace

TEST_F(FolderRule, FoldersByTheExecutablesPlaceAndTheEnvironment)
{
    const std::string h = home.string();
    const std::string own = "/talvex-quarlend";
    const std::string elsewhere = (t / "elsewhere").string();
    struct Row {
        const char* what;
        bool writable;
        bool installed;
        const char* config;   // XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_DATA_HOME:
        const char* cache;    // nullptr unset, "@" the test's own folder
        const char* data;
        ProgramFolders want;
    };
    const std::string b = bin.string();
    const ProgramFolders defaultsOfHome{b, true, h + "/.config" + own, h + "/.cache" + own,
                                        h + "/.local/share" + own, share.string(), h};
    ProgramFolders readOnlyCopy = defaultsOfHome;
    readOnlyCopy.shipped = b;
    const ProgramFolders ownXdg{b,
                                true,
                                elsewhere + "/config" + own,
                                elsewhere + "/cache" + own,
                                elsewhere + "/data" + own,
                                share.string(),
                                h};
    const Row rows[] = {
        {"a build tree", true, false, nullptr, nullptr, nullptr, ProgramFolders::inOne(b)},
        {"a build tree, the XDG variables set", true, false, "@", "@", "@", ProgramFolders::inOne(b)},
        {"installed, though the user may write bin (root)", true, true, nullptr, nullptr, nullptr, defaultsOfHome},
        {"installed, read-only", false, true, nullptr, nullptr, nullptr, defaultsOfHome},
        {"a read-only copy, not installed", false, false, nullptr, nullptr, nullptr, readOnlyCopy},
        {"installed, the XDG variables set", false, true, "@", "@", "@", ownXdg},
        {"installed, the XDG variables relative", false, true, "config", "cache", "data", defaultsOfHome},
        {"installed, the XDG variables empty", false, true, "", "", "", defaultsOfHome},
    };
    EXPECT_EQ(ProgramFolders::inOne(b).pictures, b + "/Images");
    EXPECT_FALSE(ProgramFolders::inOne(b).perUser);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto value = [&](const char* v, const char* name) -> std::optional<std::string> {
            if (!v) return std::nullopt;
            return std::string(v) == "@" ? elsewhere + "/" + name : std::string(v);
        };
        const std::optional<std::string> c = value(row.config, "config"), k = value(row.cache, "cache"),
                                         d = value(row.data, "data");
        ScopedEnv setConfig("XDG_CONFIG_HOME", c ? c->c_str() : nullptr);
        ScopedEnv setCache("XDG_CACHE_HOME", k ? k->c_str() : nullptr);
        ScopedEnv setData("XDG_DATA_HOME", d ? d->c_str() : nullptr);
        EXPECT_EQ(findProgramFolders({b, row.writable, row.installed}), row.want);
    }
    // Nothing is made by finding them.
    EXPECT_TRUE(fs::is_empty(home));
    EXPECT_FALSE(fs::exists(elsewhere));
}

TEST_F(FolderRule, ThePicturesFolderIsTheOneUserDirsNamesElseHome)
{
    const std::string h = home.string();
    struct Row {
        const char* what;
        const char* file;   // nullptr: no user-dirs.dirs
        std::optional<std::string> named;
    };
    const Row rows[] = {
        {"no file", nullptr, std::nullopt},
        {"as written by the desktop",
         "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", h + "/Bilder"},
        {"an absolute path", "XDG_PICTURES_DIR=\"/srv/pictures/\"\n", "/srv/pictures"},
        {"spaces around", "  XDG_PICTURES_DIR = \"$HOME/Fotos\"\r\n", h + "/Fotos"},
        {"an escaped quote", "XDG_PICTURES_DIR=\"$HOME/my \\\"best\\\"\"\n", h + "/my \"best\""},
        {"the last line of the key stands", "XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", h + "/b"},
        {"a relative path", "XDG_PICTURES_DIR=\"Pictures\"\n", std::nullopt},
        {"not quoted", "XDG_PICTURES_DIR=$HOME/Pictures\n", std::nullopt},
        {"no closing quote", "XDG_PICTURES_DIR=\"$HOME/Pictures\n", std::nullopt},
        {"another variable", "XDG_PICTURES_DIRS=\"$HOME/x\"\nXDG_HOMEPICTURES_DIR=\"$HOME/y\"\n", std::nullopt},
        {"$HOME run into a name", "XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", std::nullopt},
        {"the home folder itself: none", "XDG_PICTURES_DIR=\"$HOME/\"\n", std::nullopt},
        {"commented out", "#XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", std::nullopt},
        {"bytes before the key", "\xff\xfe" "XDG_PICTURES_DIR=\"/x\"\n", std::nullopt},
    };
    const fs::path configFolder = home / ".config";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(configFolder);
        if (row.file) writeUserDirs(configFolder, row.file);
        EXPECT_EQ(userDirsFolder("PICTURES"), row.named);
        EXPECT_EQ(findProgramFolders({bin.string(), false, true}).pictures, row.named.value_or(h));
    }
    // The file is read where XDG_CONFIG_HOME says, when it says it.
    writeUserDirs(t / "cfg", "XDG_PICTURES_DIR=\"$HOME/Elsewhere\"\n");
    ScopedEnv set("XDG_CONFIG_HOME", (t / "cfg").string());
    EXPECT_EQ(userDirsFolder("PICTURES"), h + "/Elsewhere");
    ScopedEnv relative("XDG_CONFIG_HOME", "cfg");
    EXPECT_EQ(userDirsFolder("PICTURES"), std::nullopt);
}

// Read at every start before a window shows: what stands under the file's
// name and is no small regular file must neither hold the start nor fill
// the memory. Each is read in a child, so a wait for ever fails the test.
TEST_F(FolderRule, AUserDirsThatIsNoSmallFileIsNeitherWaitedOnNorReadWhole)
{
    const fs::path configFolder = home / ".config";
    const fs::path file = configFolder / "user-dirs.dirs";
    const std::string key = "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    struct Row {
        const char* what;
        std::function<void()> make;
    };
    const Row rows[] = {
        {"a FIFO nobody writes", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"a link to a device that never ends", [&] { fs::create_symlink("/dev/zero", file); }},
        {"a folder", [&] { fs::create_directory(file); }},
        {"a sparse file far longer than any the desktop writes, the key after the bound read",
         [&] {
             const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
             ASSERT_GE(fd, 0);
             const off_t at = off_t{100} << 20;
             EXPECT_EQ(::pwrite(fd, key.data(), key.size(), at), ssize_t(key.size()));
             ::close(fd);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(configFolder);
        fs::create_directories(configFolder);
        row.make();
        testing::expectZeroFromAChild([&] {
            const bool none = !userDirsFolder("PICTURES") &&
                              findProgramFolders({bin.string(), false, true}).pictures == home.string();
            return none ? 0 : 1;
        });
    }
    // The same key within the bound is read.
    fs::remove_all(configFolder);
    writeUserDirs(configFolder, std::string(kMostUserDirsRead - key.size() - 1, '#') + "\n" + key);
    EXPECT_EQ(userDirsFolder("PICTURES"), home.string() + "/Bilder");
}

// Where each kind of file goes, in each of the two ways the rule finds,
// written out here apart from the table that answers it.
TEST_F(FolderRule, EachKindOfFileHasOnePlace)
{
    const std::string p = bin.string(), h = home.string(), s = share.string();
    const std::string configured = h + "/.config/talvex-quarlend", cached = h + "/.cache/talvex-quarlend",
                      own = h + "/.local/share/talvex-quarlend";
    const ProgramFolders tree = ProgramFolders::inOne(p);
    const ProgramFolders installed = findProgramFolders({p, false, true});
    using enum FileKind;
    using enum FolderMaking;
    struct Row {
        FileKind kind;
        FileFolder inTree;
        FileFolder whenInstalled;
    };
    const Row rows[] = {
        {Settings, {p, NotMade, ""}, {configured, Private, ""}},
        {Snapshots, {p + "/Temp", Private, ""}, {cached + "/Temp", Private, ""}},
        {Selections, {p + "/Selections", Made, ""}, {own + "/Selections", Private, ""}},
        {Filters, {p + "/Filters", Made, ""}, {own + "/Filters", Private, ""}},
        {Palettes, {p + "/Palettes", NotMade, p + "/Palettes"}, {own + "/Palettes", Private, s + "/Palettes"}},
        {Stamps, {p + "/Stamps", NotMade, p + "/Stamps"}, {own + "/Stamps", NotMade, s + "/Stamps"}},
        {NewPictures, {p + "/Images", NotMade, ""}, {h, NotMade, ""}},
        {WebPictures, {p + "/Images", NotMade, ""}, {h, NotMade, ""}},
        {Captures, {p, NotMade, ""}, {h, NotMade, ""}},
        {Desktop, {own, Private, ""}, {own, Private, ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        EXPECT_EQ(fileFolder(row.kind, tree), row.inTree);
        EXPECT_EQ(fileFolder(row.kind, installed), row.whenInstalled);
    }
    EXPECT_EQ(fileFolder(Temporary, tree).folder, tempFolder());
    // A dialog whose folder is gone opens where a capture goes.
    EXPECT_EQ(tree.fallback(), p);
    EXPECT_EQ(installed.fallback(), h);
    // Nothing is made by asking.
    EXPECT_TRUE(fs::is_empty(home));

    // Each making as the table names it.
    std::string failed;
    EXPECT_EQ(makeFileFolder({(t / "made").string(), Made, ""}), 0);
    EXPECT_TRUE(fs::is_directory(t / "made"));
    EXPECT_EQ(makeFileFolder({(t / "above/made").string(), Made, ""}, &failed), ENOENT) << "one level only";
    EXPECT_EQ(failed, (t / "above/made").string());
    EXPECT_EQ(makeFileFolder({(t / "own/private").string(), Private, ""}), 0);
    EXPECT_EQ(modeOf(t / "own"), 0700u);
    EXPECT_EQ(modeOf(t / "own/private"), 0700u);
    EXPECT_EQ(makeFileFolder({(t / "shipped").string(), NotMade, ""}), ENOENT);
    EXPECT_FALSE(fs::exists(t / "shipped"));
    EXPECT_EQ(makeFileFolder({p, NotMade, ""}), 0) << "there already";
}

TEST_F(FolderRule, TheExecutablesPlaceIsLookedAtAsItIs)
{
    EXPECT_TRUE(executablePlace(bin.string()).writable);
    EXPECT_TRUE(executablePlace(bin.string()).installed);
    fs::remove_all(share);
    EXPECT_FALSE(executablePlace(bin.string()).installed);
    // A file of that name is no installed data folder.
    std::ofstream(share.string()) << "x";
    EXPECT_FALSE(executablePlace(bin.string()).installed);

    // A folder the user may not write (root may write any folder).
    std::string why;
    const std::optional<std::string> seen = testing::runBoundByPermissions(
        t.path(),
        [](const fs::path& dir) {
            const fs::path readOnly = dir / "read-only";
            if (::mkdir(readOnly.c_str(), 0555) != 0) return std::string("not made");
            const ExecutablePlace place = executablePlace(readOnly.string());
            return std::string(place.writable ? "writable" : "read-only") + (place.installed ? " installed" : "");
        },
        why);
    if (!seen) GTEST_SKIP() << why;
    EXPECT_EQ(*seen, "read-only");
}

TEST_F(FolderRule, FoldersAreMadeLevelByLevelPrivateToTheUser)
{
    const fs::path deep = home / ".local/share/talvex-quarlend/Palettes";
    ::chmod(home.c_str(), 0755);
    std::string failed = "untouched";
    ASSERT_EQ(makeFolders(deep.string() + "/", 0700, &failed), 0);
    EXPECT_EQ(failed, "untouched");
    for (const fs::path& made : {home / ".local", home / ".local/share", deep.parent_path(), deep})
        EXPECT_EQ(modeOf(made), 0700u) << made;
    // A folder that is there is left as it was.
    EXPECT_EQ(modeOf(home), 0755u);
    EXPECT_EQ(makeFolders(deep.string(), 0700), 0);

    // A file in the way is named.
    std::ofstream((home / "plain").string()) << "x";
    EXPECT_EQ(makeFolders((home / "plain/below").string(), 0700, &failed), ENOTDIR);
    EXPECT_EQ(failed, (home / "plain").string());
    EXPECT_EQ(makeFolders("", 0700, &failed), ENOENT);

    // A folder the user may not write is named with the system's reason.
    std::string why;
    const std::optional<std::string> seen = testing::runBoundByPermissions(
        t.path(),
        [](const fs::path& dir) {
            const fs::path readOnly = dir / "read-only";
            if (::mkdir(readOnly.c_str(), 0555) != 0) return std::string("not made");
            std::string where;
            const int error = makeFolders((readOnly / "a/b").string(), 0700, &where);
            return std::to_string(error) + " " + fs::path(where).lexically_relative(dir).string();
        },
        why);
    if (!seen) GTEST_SKIP() << why;
    EXPECT_EQ(*seen, std::to_string(EACCES) + " read-only");
}

TEST_F(FolderRule, OnlyThePicturesFolderIsMadeWhenNamed)
{
    ProgramFolders folders = findProgramFolders({bin.string(), false, true});
    folders.pictures = (home / "Bilder").string();
    setProgramFolders(folders);
    struct Unset {
        ~Unset() { clearProgramFolders(); }
    } unset;
    EXPECT_FALSE(makePicturesFolderIfNamed((home / "Other/").string()));
    EXPECT_FALSE(fs::exists(home / "Other"));
    EXPECT_FALSE(makePicturesFolderIfNamed(""));
    EXPECT_TRUE(makePicturesFolderIfNamed((home / "Bilder/").string()));
    EXPECT_TRUE(fs::is_directory(home / "Bilder"));
    // Any folder that is there is one.
    EXPECT_TRUE(makePicturesFolderIfNamed(home.string()));
    // The user's data folder of the wallpaper is made private too.
    ScopedEnv set("XDG_DATA_HOME", (t / "data").string());
    EXPECT_EQ(userDataFolder(), (t / "data/talvex-quarlend").string());
    EXPECT_EQ(modeOf(t / "data/talvex-quarlend"), 0700u);
}

} // namespace tq::platform
