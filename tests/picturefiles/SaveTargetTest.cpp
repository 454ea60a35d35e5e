// Where a picture may be saved: any full path the system takes, through
// every writer kind and whichever way the file on its way is made.
#include "picturefiles/PictureRouting.h"
#include "platform/PictureFiles.h"

#include "picturefiles/PictureFixtures.h"
#include "SaveWay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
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

} // namespace
} // namespace tq
