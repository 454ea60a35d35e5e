// Where a picture may be saved: any full path the system takes, through
// every writer kind and whichever way the file on its way is made; and not
// over a file the user made read-only, nor into a folder they may not
// write, where the save says why instead.
#include "picturefiles/formats/SavePicture.h"
#include "platform/PictureFiles.h"

#include "picturefiles/PictureFixtures.h"
#include "PermissionBoundUser.h"
#include "SaveWay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tq {
namespace {

namespace fs = std::filesystem;
using testing::makePicture;
using testing::PictureTempDir;
using testing::readFile;
using testing::writeFile;

// The writer kinds of the routing: the program's own BMP writer, a FreeImage
// writer that writes by name, DevIL and the GIF writer.
constexpr const char* kWriterKinds[] = {"bmp", "png", "pcx", "gif"};

// A path of exactly `total` bytes below `base` that ends in "/" + name; the
// folders between, as many as it takes of at most 200 bytes each, are made.
std::string pathOfBytes(const std::string& base, size_t total, const std::string& name)
{
    std::string folder = base;
    size_t left = total - base.size() - 1 - name.size();   // bytes of "/" and folder names still to add
    while (left > 0) {
        size_t k = std::min<size_t>(200, left - 1);
        if (left - (k + 1) == 1) --k;   // never leave one byte, which no "/" and name can fill
        folder.append(1, '/').append(k, 'd');
        left -= k + 1;
    }
    fs::create_directories(folder);
    return folder + "/" + name;
}

size_t entriesIn(const fs::path& folder)
{
    return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A full path up to the longest the system takes (PATH_MAX - 1 bytes)
// saves, new or over an old file: the file on its way to the target's name
// is named beside it, whose full path would be longer than any the system
// takes, so it is named relative to the folder.
TEST(SaveTarget, EveryFullPathTheSystemTakesSaves)
{
    PictureTempDir dir;
    const std::string base = dir.path("long");
    if (base.size() + 300 > PATH_MAX) GTEST_SKIP() << "the temporary folder's path is too long to build on";
    const DibRecord pic = makePicture(3, 2);
    for (const bool nameless : {true, false}) {
        const testing::SaveWay way(nameless);
        for (const size_t total : {size_t(4085), size_t(4090), size_t(PATH_MAX - 1)}) {
            for (const char* ext : kWriterKinds) {
                SCOPED_TRACE(::testing::Message() << (nameless ? "nameless, " : "named, ") << total << " bytes, "
                                                  << ext);
                const std::string path = pathOfBytes(base, total, std::string("picture.") + ext);
                ASSERT_EQ(path.size(), total);
                writeFile(path, {1});
                ASSERT_EQ(readFile(path), std::vector<uint8_t>{1}) << "the system takes the path";

                const mBitmap::SaveResult saved = mBitmap::SaveImageFile(path, ext, pic);
                EXPECT_TRUE(saved) << saved.refusal;
                EXPECT_GT(readFile(path).size(), 1u);
                fs::remove(path);
                EXPECT_TRUE(mBitmap::SaveImageFile(path, ext, pic)) << "a new file";
                EXPECT_EQ(entriesIn(fs::path(path).parent_path()), 1u) << "nothing but the picture is left";
                fs::remove(path);
            }
        }
    }
    EXPECT_EQ(dir.tempEntries(), 0u);
}

// A file the user made read-only is kept, whatever the format, and the save
// gives the reason; so is a writable file in a folder the user may not
// write, and a new one there. The safe writes themselves refuse such a
// file before their writer runs. A file of the user's own in their own
// folder saves as ever. Root may write any file: when the tests run as
// root, the user is "nobody", in a child process.
TEST(SaveTarget, AFileOrFolderTheUserMayNotWriteIsKeptWithTheReason)
{
    PictureTempDir dir;
    const fs::path folder = dir.path("user");
    fs::create_directory(folder);
    std::string why;
    const std::optional<std::string> out = testing::runBoundByPermissions(folder, [](const fs::path& base) {
        // The user's own files and folders, and a private temporary folder
        // of theirs for DevIL's conversion file.
        fs::create_directory(base / "tmp");
        setPictureTempFolder((base / "tmp").string());
        fs::create_directory(base / "open");
        fs::create_directory(base / "shut");
        struct Case {
            const char* what;
            fs::path file;
            bool there;
        };
        std::vector<Case> cases;
        for (const char* ext : {"bmp", "png", "jpg", "tif", "gif", "pcx"}) {
            cases.push_back({"read-only", base / "open" / (std::string("locked.") + ext), true});
            cases.push_back({"in a shut folder", base / "shut" / (std::string("file.") + ext), true});
            cases.push_back({"new in a shut folder", base / "shut" / (std::string("new.") + ext), false});
            cases.push_back({"the user's own", base / "open" / (std::string("own.") + ext), true});
        }
        for (const Case& c : cases)
            if (c.there) writeFile(c.file.string(), {'k'});
        for (const Case& c : cases)
            if (std::string(c.what) == "read-only") fs::permissions(c.file, fs::perms(0444));
        fs::permissions(base / "shut", fs::perms(0555));

        // One line a case: the refusal with the folder written "~", and
        // whether the file is as it was.
        const auto shown = [&](std::string text) {
            const std::string b = base.string() + "/";
            for (size_t at; (at = text.find(b)) != std::string::npos;) text.replace(at, b.size(), "~/");
            return text;
        };
        const DibRecord pic = makePicture(3, 2);
        std::string lines;
        for (const Case& c : cases) {
            const mBitmap::SaveResult saved = mBitmap::SaveImageFile(c.file.string(), c.file.extension().string().substr(1), pic);
            const bool kept = c.there ? readFile(c.file.string()) == std::vector<uint8_t>{'k'} : !fs::exists(c.file);
            lines += shown(c.file.string()) + ": " + (saved ? "saved" : "refused \"" + shown(saved.refusal) + "\"") +
                     (kept ? ", kept" : "") + "\n";
        }
        const fs::path locked = base / "open" / "locked.png";
        bool called = false;
        errno = 0;
        const auto writer = [&] {
            called = true;
            return true;
        };
        const bool replaced = replaceFileSafely(locked.string(), [&](const std::string&) { return writer(); }) ||
                              replaceFileThrough(locked.string(), [&](int) { return writer(); });
        lines += std::string("safe writes: ") + (replaced || called ? "wrote" : "refused") +
                 (errno == EACCES ? " for the permission" : "") + "\n";
        fs::permissions(base / "shut", fs::perms(0755));
        return lines;
    }, why);
    setPictureTempFolder(dir.tempFolder());
    if (!out) GTEST_SKIP() << why;

    std::string expected;
    for (const char* ext : {"bmp", "png", "jpg", "tif", "gif", "pcx"}) {
        const std::string e = ext;
        expected += "~/open/locked." + e + ": refused \"~/open/locked." + e + " is read-only\", kept\n";
        expected += "~/shut/file." + e + ": refused \"The folder ~/shut cannot be written\", kept\n";
        expected += "~/shut/new." + e + ": refused \"The folder ~/shut cannot be written\", kept\n";
        expected += "~/open/own." + e + ": saved\n";
    }
    expected += "safe writes: refused for the permission\n";
    EXPECT_EQ(*out, expected);
}

} // namespace
} // namespace tq

namespace tq {

// A name whose type no writer takes is refused before anything is written,
// whatever it would replace, and the refusal says which types can be
// written; a kin name no writer takes ("dib", "jpe") is such a name too.
TEST(SaveTarget, ANameOfNoKnownTypeSaysWhichTypesAreWritten)
{
    testing::PictureTempDir dir;
    const DibRecord pic = testing::makePicture(3, 2);
    const std::string written =
        "gif, bmp, jpg, jpeg, pcx, png, psd, tga, vda, icb, vst, targa, tif, tiff, pbm, pgm, ppm, raw, sgi, bw, rgb, rgba";
    EXPECT_EQ(mBitmap::writtenExtensions(), written);
    const struct {
        const char* name;
        const char* ext;
        std::string why;
    } cases[] = {
        {"photo", "", "The picture was not saved: the name photo has no extension, so the type to save it in cannot "
                      "be known."},
        {"photo.xyz", "xyz", "The picture was not saved: no type the program writes is named \"xyz\" (photo.xyz)."},
        {"photo.DIB", "DIB", "The picture was not saved: no type the program writes is named \"dib\" (photo.DIB)."},
        {"photo.jpe", "jpe", "The picture was not saved: no type the program writes is named \"jpe\" (photo.jpe)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path(c.name);
        testing::writeFile(path, {7});
        const mBitmap::SaveResult saved = mBitmap::SaveImageFile(path, c.ext, pic);
        EXPECT_FALSE(saved);
        EXPECT_EQ(saved.refusal, c.why + "\r\nA picture can be saved as: " + written + ".");
        EXPECT_EQ(testing::readFile(path), std::vector<uint8_t>{7});
    }
    EXPECT_EQ(mBitmap::unknownTypeRefusal(dir.path("photo.TIFF"), "tiff"), "");
}

} // namespace tq
