// The file dialog's rules that need no window: the extension a typed save
// name takes, the wildcards a typed name holds, the folders walked back and
// forward, the places read from the user's files, and the new folder.
#include "TempFolder.h"
#include "platform/FileFilters.h"
#include "platform/FolderHistory.h"
#include "platform/NewFolder.h"
#include "platform/Places.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace tq::platform {
namespace {

// The save dialog's list as the program gives it, cut to the kinds of
// entry that matter: one of every format, one format under two names, and
// the catch-alls.
const std::vector<DialogFilter> kSaveTypes = dialogFilters(
    "All Supported graphic formats |*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.tif|"
    "Windows Bitmap Files (*.bmp)|*.bmp|"
    "Independent JPEG Group (*.JPG;*.JPEG)|*.jpg;*.jpeg;|"
    "Tagged Image File Format (*.TIF;*.TIFF)|*.tif;*.tiff|"
    "Commodore 64 Koala format (*.KOA)| *.koa|"
    "All files|*");

void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

// A typed name without an extension takes the first one of the type
// chosen; a type of many formats takes the picture's current type when it
// offers it, and adds nothing otherwise; a name with an extension is kept.
TEST(FileDialogRules, TheExtensionATypedNameTakes)
{
    const struct {
        const char* name;
        int chosen;
        const char* current;
        const char* added;
    } cases[] = {
        {"holiday", 2, "", "jpg"},
        {"holiday", 2, "png", "jpg"},      // the type chosen wins over the picture's
        {"holiday", 3, "", "tif"},
        {"holiday", 4, "", "koa"},         // a pattern written with a blank before it
        {"holiday", 1, "jpg", "bmp"},
        {"holiday", 0, "png", "png"},      // "All Supported": the picture's type
        {"holiday", 0, "jpeg", "jpeg"},
        {"holiday", 0, "", ""},            // a new picture: no type to know
        {"holiday", 0, "dds", ""},         // a type "All Supported" does not write
        {"holiday", 5, "png", "png"},      // "All files" offers every type too
        {"holiday", 5, "", ""},
        {"holiday.png", 2, "", ""},        // an extension already, kept as typed
        {"holiday.", 2, "", ""},
        {"my.holiday", 2, "", ""},
        {".hidden", 2, "", "jpg"},         // a leading dot is no extension
        {"holiday", 9, "png", ""},         // no such type
        {"holiday", -1, "png", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extensionForTypedName(c.name, kSaveTypes, c.chosen, c.current), c.added)
            << c.name << " under type " << c.chosen << " from " << c.current;
}

// What is typed in the name box is a wildcard when it holds "*" or "?";
// several are parted by ";". A name without one asks for that file.
TEST(FileDialogRules, TheWildcardsATypedNameHolds)
{
    const struct {
        const char* typed;
        std::vector<std::string> patterns;
    } cases[] = {
        {"*.jpg", {"*.jpg"}},
        {"img?.png", {"img?.png"}},
        {"*.jpg; *.png ;", {"*.jpg", "*.png"}},
        {"holiday.jpg", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(typedPatterns(c.typed), c.patterns) << c.typed;
    EXPECT_TRUE(matchesAnyPattern("IMG1.PNG", {"*.jpg", "img?.png"}));
    EXPECT_FALSE(matchesAnyPattern("img10.png", {"*.jpg", "img?.png"}));
    EXPECT_FALSE(matchesAnyPattern("a.png", {}));
}

// Back and forward walk the folders visited as a browser walks its pages:
// a new visit drops what lay ahead, a visit to the folder shown is none.
TEST(FileDialogRules, BackAndForwardThroughTheFoldersVisited)
{
    FolderHistory h;
    EXPECT_TRUE(h.empty());
    EXPECT_EQ(h.backTarget(), "");
    for (const char* f : {"/a", "/a/b", "/a/b", "/c"}) h.visit(f);
    EXPECT_EQ(h.current(), "/c");
    EXPECT_EQ(h.backTarget(), "/a/b");
    EXPECT_EQ(h.forwardTarget(), "");
    h.stepBack();
    h.stepBack();
    EXPECT_EQ(h.current(), "/a");
    h.stepBack();   // nothing further back
    EXPECT_EQ(h.current(), "/a");
    EXPECT_EQ(h.forwardTarget(), "/a/b");
    h.stepForward();
    EXPECT_EQ(h.current(), "/a/b");
    EXPECT_EQ(h.forwardTarget(), "/c");
    h.visit("/d");   // somewhere new: "/c" ahead is gone
    EXPECT_EQ(h.forwardTarget(), "");
    EXPECT_EQ(h.backTarget(), "/a/b");

    const struct {
        const char* folder;
        const char* parent;
    } parents[] = {{"/a/b", "/a"}, {"/a", "/"}, {"/", "/"}, {"/a/\xFF\xFE/c", "/a/\xFF\xFE"}};
    for (const auto& p : parents) EXPECT_EQ(parentFolder(p.folder), p.parent) << p.folder;
}

// The recent folders: the latest first, each once, the oldest dropped.
TEST(FileDialogRules, RecentFoldersKeepTheLatestFirst)
{
    std::vector<std::string> recent;
    rememberFolder(recent, "/a");
    rememberFolder(recent, "/b");
    rememberFolder(recent, "/a");
    rememberFolder(recent, "");
    EXPECT_EQ(recent, (std::vector<std::string>{"/a", "/b"}));
    for (std::size_t i = 0; i < kRecentFolders + 3; ++i) rememberFolder(recent, "/f" + std::to_string(i));
    ASSERT_EQ(recent.size(), kRecentFolders);
    EXPECT_EQ(recent.front(), "/f" + std::to_string(kRecentFolders + 2));
}

// The user's folders as user-dirs.dirs names them: in the desktop's order
// whatever the file's, $HOME expanded, shell quoting undone; one set to
// the home folder is switched off, and the keys the desktop does not show
// are left out.
TEST(FileDialogRules, UserFoldersFromTheUserDirsFile)
{
    const std::string file =
        "# written by xdg-user-dirs-update\n"
        "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
        "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\r\n"
        "  XDG_DOCUMENTS_DIR=\"/data/My \\\"Docs\\\"\"\n"
        "XDG_DOWNLOAD_DIR=\"$HOME/\"\n"
        "XDG_MUSIC_DIR=relative/not/quoted\n"
        "XDG_TEMPLATES_DIR=\"$HOME/Templates\"\n"
        "XDG_VIDEOS_DIR=\"$HOMEWARD/v\"\n";
    EXPECT_EQ(userFoldersIn(file, "/home/u"),
              (std::vector<std::string>{"/home/u/Desktop", "/data/My \"Docs\"", "/home/u/Bilder"}));
    EXPECT_TRUE(userFoldersIn("", "/home/u").empty());
}

// The desktop's bookmarks: file URLs percent-decoded into bytes (a name
// that is no UTF-8 included), their labels kept, other URLs left out.
TEST(FileDialogRules, BookmarksFromTheDesktopsFile)
{
    const std::string file =
        "file:///home/u/Pro%20jects Work things\n"
        "file:///home/u/%FF%FE\n"
        "file://localhost/srv/share/\n"
        "sftp://host/home/u Remote\n"
        "smb://server/share\n"
        "file://otherhost/x\n"
        "\n";
    const std::vector<Place> expected = {
        {Place::Kind::Bookmark, "Work things", "/home/u/Pro jects"},
        {Place::Kind::Bookmark, "\xFF\xFE", "/home/u/\xFF\xFE"},
        {Place::Kind::Bookmark, "share", "/srv/share"},
    };
    EXPECT_EQ(bookmarksIn(file), expected);
    const struct {
        const char* encoded;
        std::string decoded;
    } escapes[] = {{"a%2Fb", "a/b"}, {"100%", "100%"}, {"%zz%4", "%zz%4"}, {"%c3%a9", "\xC3\xA9"}};
    for (const auto& e : escapes) EXPECT_EQ(percentDecoded(e.encoded), e.decoded) << e.encoded;
}

// The volumes a user sees among every mount of the system: a whole file
// system under /media, /mnt, /run/media or in the home folder, its blanks
// unescaped; the system's own mounts, binds of a folder, the kernel's
// file systems and mounts in the home's hidden folders are not volumes.
TEST(FileDialogRules, VolumesFromTheMountTable)
{
    const std::string mountinfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "23 22 0:5 / /proc rw - proc proc rw\n"
        "24 22 8:2 / /boot rw - ext4 /dev/sda2 rw\n"
        "30 22 8:17 / /media/u/USB\\040STICK rw,nosuid shared:5 master:1 - vfat /dev/sdb1 rw\n"
        "31 22 0:40 / /mnt/share rw - nfs4 server:/export rw\n"
        "32 22 8:33 / /run/media/u/Backup rw - ext4 /dev/sdc1 rw\n"
        "33 22 8:1 /srv/data /mnt/bound rw - ext4 /dev/sda1 rw\n"
        "34 22 0:41 / /home/u/cloud rw - fuse.sshfs u@host: rw\n"
        "35 22 0:42 / /home/u/.cache/doc rw - fuse.portal portal rw\n"
        "36 22 0:43 / /mnt/auto rw - autofs systemd-1 rw\n"
        "37 22 8:17 / /media/u/USB\\040STICK rw - vfat /dev/sdb1 rw\n"
        "38 22 0:44 / /home/u rw - ext4 /dev/sdd1 rw\n"
        "broken line\n";
    EXPECT_EQ(volumesIn(mountinfo, "/home/u"),
              (std::vector<std::string>{"/media/u/USB STICK", "/mnt/share", "/run/media/u/Backup", "/home/u/cloud"}));

    // A home that is the root (a system account's) makes no mount of the
    // system a volume, whatever its name's length.
    const std::string rootHome =
        "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "24 22 8:2 / /b rw - ext4 /dev/sda2 rw\n"
        "25 22 8:3 / /boot rw - ext4 /dev/sda3 rw\n"
        "30 22 8:17 / /media/x rw - vfat /dev/sdb1 rw\n";
    EXPECT_EQ(volumesIn(rootHome, "/"), (std::vector<std::string>{"/media/x"}));
    EXPECT_EQ(volumesIn(rootHome, ""), (std::vector<std::string>{"/media/x"}));
}

// Every place in order, read from the files given, each once and only
// while it is a folder: the home, the user's folders, the root, the
// volumes, the bookmarks and the recent folders.
TEST(FileDialogRules, PlacesFromTheGivenFiles)
{
    const testing::TempFolder temp("tq-places");
    const std::string home = (temp / "home").string();
    for (const char* f : {"home/Pictures", "home/Desktop", "home/Pro jects", "recent"})
        std::filesystem::create_directories(temp / f);
    PlaceSources s;
    s.home = home;
    s.userDirsFile = (temp / "config/user-dirs.dirs").string();
    s.bookmarksFile = (temp / "config/gtk-3.0/bookmarks").string();
    s.mountInfoFile = (temp / "mountinfo").string();
    s.recent = {(temp / "recent").string(), home, (temp / "gone").string()};
    writeFile(s.userDirsFile, "XDG_PICTURES_DIR=\"$HOME/Pictures\"\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                              "XDG_MUSIC_DIR=\"$HOME/Music\"\n");
    writeFile(s.bookmarksFile, "file://" + home + "/Pro%20jects\nfile://" + home + "/Pictures Photos\n");
    writeFile(s.mountInfoFile, "30 22 8:17 / /media/tq-no-such-stick rw - vfat /dev/sdb1 rw\n"
                               "31 22 8:33 / " + home + "/disk rw - ext4 /dev/sdc1 rw\n");
    std::filesystem::create_directories(home + "/disk");

    const std::vector<Place> expected = {
        {Place::Kind::Home, "home", home},
        {Place::Kind::UserFolder, "Desktop", home + "/Desktop"},
        {Place::Kind::UserFolder, "Pictures", home + "/Pictures"},   // Music is not there
        {Place::Kind::Root, "File System", "/"},
        {Place::Kind::Volume, "disk", home + "/disk"},
        {Place::Kind::Bookmark, "Pro jects", home + "/Pro jects"},   // Pictures is offered already
        {Place::Kind::Recent, (temp / "recent").string(), (temp / "recent").string()},
    };
    EXPECT_EQ(places(s), expected);

    // Without the files, the home, the root and what is recent.
    PlaceSources bare;
    bare.home = home;
    bare.mountInfoFile = (temp / "none").string();
    EXPECT_EQ(places(bare), (std::vector<Place>{{Place::Kind::Home, "home", home}, {Place::Kind::Root, "File System", "/"}}));
}

// A new folder is made where asked under the name given, with a folder's
// usual access under the umask; what cannot name a folder, and a name
// taken already, are refused with the reason.
TEST(FileDialogRules, ANewFolderWhereTheUserAsks)
{
    const testing::TempFolder temp("tq-new-folder");
    const std::string parent = temp.path().string();
    std::filesystem::create_directory(temp / "taken");
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const struct {
        std::string name;
        std::string refusal;   // "": made
    } cases[] = {
        {"Holiday 2024", ""},
        {"\xFF\xFE photos", ""},
        {"taken", "taken already exists."},
        {"", "A new folder needs a name."},
        {"   ", "A new folder needs a name."},
        {"a/b", "A folder's name cannot hold \"/\": a/b"},
        {"..", "\"..\" cannot name a new folder."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NewFolder made = makeNewFolder(parent, c.name);
        EXPECT_EQ(made.refusal, c.refusal);
        if (!c.refusal.empty()) {
            EXPECT_EQ(made.path, "");
            continue;
        }
        EXPECT_EQ(made.path, parent + "/" + c.name);
        struct stat st {};
        ASSERT_EQ(::stat(made.path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0755 & ~mask);
    }
    const NewFolder nowhere = makeNewFolder(parent + "/gone", "x");
    EXPECT_EQ(nowhere.refusal, "The folder x could not be made: No such file or directory.");
}

} // namespace tq::platform
