// The file dialog's rules that need no window: what each key does in each
// box, what typed text names, what taking a path comes to, the extension a
// typed save name takes, the wildcards a typed name holds, the folders
// walked back and forward, the places, and the new folder.
#include "TempFolder.h"
#include "platform/DialogRules.h"
#include "platform/FileFilters.h"
#include "platform/FolderHistory.h"
#include "platform/PathAccess.h"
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

// Return acts in the box that has the focus, and in no other; Escape
// closes the completion's list when it is up and cancels the dialog
// otherwise; Backspace goes up from the list only; Tab is the toolkit's.
TEST(FileDialogRules, WhatEachKeyDoesInEachBox)
{
    using enum KeyAction;
    const DialogBox boxes[] = {DialogBox::Name, DialogBox::LookIn, DialogBox::List, DialogBox::Places};
    const DialogKey keys[] = {DialogKey::Return, DialogKey::Escape, DialogKey::Tab, DialogKey::Backspace};
    // [box][key], without the completion's list and with it up.
    const KeyAction expected[2][4][4] = {
        {
            {TakeName, Cancel, Toolkit, Toolkit},
            {GoToLookIn, Cancel, Toolkit, Toolkit},
            {OpenEntry, Cancel, Toolkit, GoUp},
            {GoToPlace, Cancel, Toolkit, Toolkit},
        },
        {
            {TakeName, CloseCompletion, Toolkit, Toolkit},
            {GoToLookIn, Cancel, Toolkit, Toolkit},
            {OpenEntry, Cancel, Toolkit, GoUp},
            {GoToPlace, Cancel, Toolkit, Toolkit},
        },
    };
    for (int up = 0; up < 2; ++up)
        for (int b = 0; b < 4; ++b)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(keyAction(boxes[b], keys[k], up == 1), expected[up][b][k])
                    << "box " << b << " key " << k << (up ? " with the completion up" : "");
}

// Text typed as a path: "~" is the home, a relative path lies in the
// folder shown, and the path comes out clean, as bytes.
TEST(FileDialogRules, TypedPaths)
{
    const struct {
        const char* typed;
        const char* home;
        std::string path;
    } cases[] = {
        {"photo.png", "/home/u", "/f/g/photo.png"},
        {"sub/../x/", "/home/u", "/f/g/x"},
        {"..", "/home/u", "/f"},
        {"/abs//dir/./y", "/home/u", "/abs/dir/y"},
        {"~", "/home/u", "/home/u"},
        {"~/Pictures/", "/home/u", "/home/u/Pictures"},
        {"~/x", "/", "/x"},
        {"~/x", "", "/f/g/~/x"},           // no home: a folder called "~"
        {"~other/x", "/home/u", "/f/g/~other/x"},
        {"\xFF\xFE.png", "/home/u", "/f/g/\xFF\xFE.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(typedPath(c.typed, "/f/g", c.home), c.path) << c.typed;
}

// Return in the name box: the entry picked while the box shows it, else
// the text typed as a path (to be taken, an extension added when it has
// none), a wildcard listing what it matches (in the folder typed before
// it), one quoted name, several refused; an empty box opens the list's
// current folder.
TEST(FileDialogRules, WhatReturnInTheNameBoxTakes)
{
    using Kind = NameStep::Kind;
    NameContext context{"/f", "/home/u", "/f/\xFF.png", "\xEF\xBF\xBD.png", ""};
    const struct {
        const char* typed;
        NameStep step;
    } cases[] = {
        {"", {Kind::Nothing, "", false, {}, ""}},
        {"\xEF\xBF\xBD.png", {Kind::Take, "/f/\xFF.png", false, {}, ""}},
        {"\"\xEF\xBF\xBD.png\"", {Kind::Take, "/f/\xFF.png", true, {}, ""}},
        {"photo", {Kind::Take, "/f/photo", true, {}, ""}},
        {"sub/photo.png", {Kind::Take, "/f/sub/photo.png", true, {}, ""}},
        {"~/photo.png", {Kind::Take, "/home/u/photo.png", true, {}, ""}},
        {"*.jpg;*.png", {Kind::ListMatches, "", false, {"*.jpg", "*.png"}, ""}},
        {"../sub/img?.png", {Kind::ListMatches, "/sub", false, {"img?.png"}, "img?.png"}},
        {"\"a.pal\"", {Kind::Take, "/f/a.pal", true, {}, ""}},
        {"\"a.pal\" \"b.pal\"", {Kind::RefuseSeveral, "", false, {}, ""}},
        {"\"\"", {Kind::Nothing, "", false, {}, ""}},
        {"\"open", {Kind::Take, "/f/open", true, {}, ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(nameReturn(c.typed, context), c.step) << c.typed;
    context.currentFolder = "/f/sub";
    EXPECT_EQ(nameReturn("", context), (NameStep{Kind::GoTo, "/f/sub", false, {}, ""}));
}

// Return in "Look in": an entry of its list by its bytes, else the text as
// a path; nothing for no text or the folder shown.
TEST(FileDialogRules, WhereReturnInLookInGoes)
{
    const struct {
        const char* typed;
        const char* listed;
        std::string target;
    } cases[] = {
        {"", "", ""},
        {"/f", "", ""},
        {"a/b", "", "/f/a/b"},
        {"~/Pictures", "", "/home/u/Pictures"},
        {"/x/\xEF\xBF\xBD", "/x/\xFF", "/x/\xFF"},
    };
    for (const auto& c : cases) EXPECT_EQ(lookInTarget(c.typed, "/f", c.listed, "/f", "/home/u"), c.target) << c.typed;
}

// Taking a path: a folder is gone to; an extension is added to a typed
// name that has none; an open of a missing file, or a save into a missing
// folder, is told; a save over a file asks first when asked to.
TEST(FileDialogRules, WhatTakingAPathComesTo)
{
    using Kind = TakeStep::Kind;
    const testing::TempFolder temp("tq-take");
    const std::string dir = temp.path().string();
    std::filesystem::create_directory(temp / "sub");
    writeFile(temp / "photo.png", "x");
    const TakeContext open{DialogMode::Open, false, {}, 0, "", false};
    const TakeContext saveAsking{DialogMode::Save, true, kSaveTypes, 1, "", true};
    const TakeContext save{DialogMode::Save, false, {}, 0, "png", false};
    const struct {
        const char* what;
        std::string path;
        bool typed;
        const TakeContext& context;
        TakeStep step;
    } cases[] = {
        {"a folder", dir + "/sub", true, open, {Kind::GoTo, dir + "/sub", ""}},
        {"a file", dir + "/photo.png", true, open, {Kind::Accept, dir + "/photo.png", ""}},
        {"a missing file", dir + "/gone.png", true, open, {Kind::Tell, dir + "/gone.png", fileNotFoundText("gone.png")}},
        {"the type's extension", dir + "/new", true, saveAsking, {Kind::Accept, dir + "/new.bmp", ""}},
        {"not for a picked name", dir + "/new", false, saveAsking, {Kind::Accept, dir + "/new", ""}},
        {"the default extension", dir + "/photo", true, save, {Kind::Accept, dir + "/photo.png", ""}},
        {"replacing asked", dir + "/photo.png", true, saveAsking,
         {Kind::Ask, dir + "/photo.png", replaceQuestionText("photo.png")}},
        {"replacing not asked", dir + "/photo.png", true, save, {Kind::Accept, dir + "/photo.png", ""}},
        {"into a missing folder", dir + "/none/x.png", true, save,
         {Kind::Tell, dir + "/none/x.png", missingFolderText(dir + "/none")}},
    };
    for (const auto& c : cases) EXPECT_EQ(takeStep(c.path, c.typed, c.context), c.step) << c.what;
}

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

// The volumes a user sees among the system's mounts: a whole file system
// under /media, /mnt, /run/media or in the home folder, each once; a
// folder bound elsewhere, the system's own mounts and mounts in the
// home's hidden folders are not volumes.
TEST(FileDialogRules, VolumesAmongTheMounts)
{
    const std::vector<Mount> mounts = {
        {"/", true},
        {"/boot", true},
        {"/media/u/USB STICK", true},
        {"/mnt/share/", true},
        {"/run/media/u/Backup", true},
        {"/mnt/bound", false},
        {"/home/u/cloud", true},
        {"/home/u/.cache/doc", true},
        {"/home/u/a/.b", true},
        {"/media/u/USB STICK", true},
        {"/home/u", true},
        {"/mediate", true},
    };
    EXPECT_EQ(volumesIn(mounts, "/home/u"),
              (std::vector<std::string>{"/media/u/USB STICK", "/mnt/share", "/run/media/u/Backup", "/home/u/cloud"}));

    // A home that is the root (a system account's) makes no mount of the
    // system a volume, whatever its name's length.
    const std::vector<Mount> rootHome = {{"/", true}, {"/b", true}, {"/boot", true}, {"/media/x", true}};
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
    s.recent = {(temp / "recent").string(), home, (temp / "gone").string()};
    writeFile(s.userDirsFile, "XDG_PICTURES_DIR=\"$HOME/Pictures\"\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                              "XDG_MUSIC_DIR=\"$HOME/Music\"\n");
    writeFile(s.bookmarksFile, "file://" + home + "/Pro%20jects\nfile://" + home + "/Pictures Photos\n");
    s.mounts = {{"/media/tq-no-such-stick", true}, {home + "/disk", true}};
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
