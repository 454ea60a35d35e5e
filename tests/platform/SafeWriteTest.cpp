// Safe writes (platform/PictureFiles.h): a save is written into a file of its
// own and takes the target's name only when complete. Where the file system
// allows it that file has no name until then, so a save killed half-way
// leaves nothing behind; and any name the file system takes can be saved
// under, whichever way the file is made.
#include "PermissionBoundUser.h"
#include "SaveWay.h"
#include "StandardError.h"
#include "TempFolder.h"

#include "platform/PictureFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tq;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> bytesOf(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
}

bool folderTakesNamelessFiles(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// A name of exactly n bytes ending in ".bmp", made of `unit` repeated.
std::string nameOfBytes(std::size_t n, const std::string& unit)
{
    std::string name;
    while (name.size() + unit.size() + 4 <= n) name += unit;
    while (name.size() + 4 < n) name += 'x';
    return name + ".bmp";
}

} // namespace

// The longest names a folder takes save and replace, through each writer
// kind, whichever way the file is made; nothing else is left in the folder.
TEST(SafeWrite, EveryNameTheFileSystemTakesSaves)
{
    const tq::testing::TempFolder folder{"tq-safe-write"};
    const std::string e = "\xC3\xA9";   // a two-byte character, so a cut could split one
    const std::vector<std::string> names = {nameOfBytes(240, "a"), nameOfBytes(245, "b"), nameOfBytes(250, "c"),
                                            nameOfBytes(255, "d"), nameOfBytes(255, e), std::string("z").append(nameOfBytes(254, e))};
    for (const bool nameless : {true, false}) {
        const tq::testing::SaveWay way(nameless);
        for (const std::string& name : names) {
            SCOPED_TRACE(::testing::Message() << (nameless ? "nameless, " : "named, ") << name.size() << " bytes");
            const fs::path target = folder / name;
            // The name itself is one the file system takes.
            writeBytes(target, {1});
            ASSERT_EQ(bytesOf(target), (std::vector<uint8_t>{1}));

            EXPECT_TRUE(replaceFileSafely(target.string(), [](const std::string& temp) {
                writeBytes(temp, {2, 2});
                return true;
            }));
            EXPECT_EQ(bytesOf(target), (std::vector<uint8_t>{2, 2}));
            EXPECT_TRUE(replaceFileThrough(target.string(), [](int fd) {
                const uint8_t three[] = {3, 3, 3};
                return writeAll(fd, three, sizeof three);
            }));
            EXPECT_EQ(bytesOf(target), (std::vector<uint8_t>{3, 3, 3}));
            const uint8_t four = 4;
            EXPECT_TRUE(replaceFileWithBytes(target.string(), {std::span<const uint8_t>(&four, 1)}));
            EXPECT_EQ(bytesOf(target), (std::vector<uint8_t>{4}));
            // A failed write leaves the file and nothing beside it.
            EXPECT_FALSE(replaceFileSafely(target.string(), [](const std::string& temp) {
                writeBytes(temp, {5});
                return false;
            }));
            EXPECT_EQ(bytesOf(target), (std::vector<uint8_t>{4}));
            EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{name});
            fs::remove(target);
            // A new file under the name, where nothing was.
            EXPECT_TRUE(replaceFileWithBytes(target.string(), {std::span<const uint8_t>(&four, 1)}));
            EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{name});
            fs::remove(target);
        }
    }
}

// A writer that throws wrote no file: the old one stays whole, nothing is
// left beside it, the caller hears an input/output error and standard error
// says what was thrown.
TEST(SafeWrite, AWriterThatThrowsLeavesTheFileAndSaysWhy)
{
    const tq::testing::TempFolder folder{"tq-safe-write"};
    const fs::path target = folder / "kept.bmp";
    writeBytes(target, {1});
    for (const bool nameless : {true, false}) {
        SCOPED_TRACE(nameless ? "nameless" : "named");
        const tq::testing::SaveWay way(nameless);
        bool written = true;
        int error = 0;
        const std::string said = tq::testing::standardErrorOf((folder / "stderr.txt").string(), [&] {
            written = replaceFileSafely(target.string(), [](const std::string& temp) -> bool {
                writeBytes(temp, {2, 2});
                throw std::length_error("the record is too long");
            });
            error = errno;
        });
        EXPECT_FALSE(written);
        EXPECT_EQ(error, EIO);
        EXPECT_NE(said.find("the record is too long"), std::string::npos) << said;
        EXPECT_EQ(bytesOf(target), (std::vector<uint8_t>{1}));
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"kept.bmp"});
    }
}

// A save killed in the middle of its write leaves the old file whole and
// nothing else: the unfinished file never had a name.
TEST(SafeWrite, ASaveKilledHalfWayLeavesNothingBehind)
{
    const tq::testing::TempFolder folder{"tq-safe-write"};
    if (!folderTakesNamelessFiles(folder.path()))
        GTEST_SKIP() << "the file system of " << folder.path() << " has no nameless files";
    const fs::path target = folder / "picture.bmp";
    const std::vector<uint8_t> old(1000, 7);

    struct Writer {
        const char* what;
        bool (*save)(const std::string& path);
    };
    // Each writes part of a file, then the process is killed.
    const Writer writers[] = {
        {"by name", [](const std::string& path) {
             return replaceFileSafely(path, [](const std::string& temp) {
                 std::FILE* f = std::fopen(temp.c_str(), "wb");
                 const std::vector<uint8_t> part(64 * 1024, 9);
                 std::fwrite(part.data(), 1, part.size(), f);
                 std::fflush(f);
                 std::raise(SIGKILL);
                 return true;
             });
         }},
        {"through a descriptor", [](const std::string& path) {
             return replaceFileThrough(path, [](int fd) {
                 const std::vector<uint8_t> part(64 * 1024, 9);
                 writeAll(fd, part.data(), part.size());
                 std::raise(SIGKILL);
                 return true;
             });
         }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        writeBytes(target, old);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            w.save(target.string());
            ::_exit(3);   // never reached: the write kills the child
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        EXPECT_EQ(bytesOf(target), old);
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"picture.bmp"});
    }
}

// The program's own files (settings, palettes, kernels, selections) keep a
// file the user made read-only, as a save does, and say why; so does a
// folder the user may not write. A link there leads the write as it leads
// a picture's: the link stays, the file it names is written, and that
// file's permissions and folder are the ones that count. Root may write
// any file: when the tests run as root, the user is "nobody", in a child
// process.
TEST(SafeWrite, TheProgramsOwnFilesKeepAFileTheUserMayNotWrite)
{
    const tq::testing::TempFolder folder{"tq-safe-write"};
    std::string why;
    const std::optional<std::string> out = tq::testing::runBoundByPermissions(folder.path(), [](const fs::path& base) {
        fs::create_directory(base / "open");
        fs::create_directory(base / "shut");
        const fs::path locked = base / "open" / "locked", own = base / "open" / "own";
        const fs::path link = base / "open" / "link", inShut = base / "shut" / "file";
        const fs::path toOwn = base / "open" / "to-own", intoShut = base / "open" / "into-shut";
        for (const fs::path& p : {locked, own, inShut}) writeBytes(p, {'k'});
        fs::permissions(locked, fs::perms(0444));
        fs::create_symlink("locked", link);
        fs::create_symlink("own", toOwn);
        fs::create_symlink("../shut/file", intoShut);
        fs::permissions(base / "shut", fs::perms(0555));
        // One line a file: the refusal and the failure text, with the folder
        // written "~", whether the write went through and for what reason not,
        // and what the file holds after.
        const auto shown = [&](std::string text) {
            for (size_t at; (at = text.find("\r\n\r\n")) != std::string::npos;) text.replace(at, 4, " | ");
            const std::string b = base.string() + "/";
            // Only where a path starts: the child's folder is "." and a
            // link's "../" holds "./" too.
            for (size_t at = text.find(b); at != std::string::npos; at = text.find(b, at + 1))
                if (at == 0 || text[at - 1] == ' ') text.replace(at, b.size(), "~/");
            return text;
        };
        std::string lines;
        const uint8_t two = '2';
        for (const fs::path& p : {locked, inShut, link, intoShut, toOwn}) {
            errno = 0;
            const bool written = replaceFileWithBytes(p.string(), {std::span<const uint8_t>(&two, 1)});
            const int error = errno;
            const std::vector<uint8_t> held = bytesOf(p);
            lines += shown(p.string()) + ": \"" + shown(saveTargetRefusal(p.string())) + "\", \"" +
                     shown(saveFailureText("Not saved.", p.string())) + "\", " +
                     (written ? "written" : error == EACCES ? "refused for the permission" : "refused") + ", holds " +
                     std::string(held.begin(), held.end()) + (fs::is_symlink(p) ? ", a link" : "") + "\n";
        }
        for (const fs::path& p : {locked, inShut, own})
            lines += shown(p.string()) + " holds " + std::string(1, char(bytesOf(p).at(0))) + "\n";
        fs::permissions(base / "shut", fs::perms(0755));
        return lines;
    }, why);
    if (!out) GTEST_SKIP() << why;
    EXPECT_EQ(*out, "~/open/locked: \"~/open/locked is read-only\", \"Not saved. | ~/open/locked is read-only\", "
                    "refused for the permission, holds k\n"
                    "~/shut/file: \"The folder ~/shut cannot be written\", \"Not saved. | The folder ~/shut cannot be "
                    "written\", refused for the permission, holds k\n"
                    "~/open/link: \"~/open/locked is read-only\", \"Not saved. | ~/open/locked is read-only\", "
                    "refused for the permission, holds k, a link\n"
                    "~/open/into-shut: \"The folder ~/open/../shut cannot be written\", \"Not saved. | The folder "
                    "~/open/../shut cannot be written\", refused for the permission, holds k, a link\n"
                    "~/open/to-own: \"\", \"Not saved.\", written, holds 2, a link\n"
                    "~/open/locked holds k\n"
                    "~/shut/file holds k\n"
                    "~/open/own holds 2\n");
}
