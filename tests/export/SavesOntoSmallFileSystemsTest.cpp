// Saves that meet what a disk does, on file systems of the test's own: a
// full one and a read-only one (SmallFileSystems.h). Every way a picture
// is written (FreeImage's writers, the program's own BMP and GIF writers,
// DevIL's, the optimised save's) fails with the system's reason in the
// user's words and the path whole, keeps the old file as it was and leaves
// no part of the new one, whether the file system takes nameless files or
// the save names its file beside the target.
#include "export/WebSave.h"
#include "picturefiles/PictureFixtures.h"
#include "picturefiles/formats/SavePicture.h"
#include "platform/PictureFiles.h"
#include "SaveWay.h"
#include "SmallFileSystems.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace tq {
namespace {

using testing::PictureTempDir;

const std::vector<char> kOld(300, 'k');

void writeOld(const std::string& path) { std::ofstream(path, std::ios::binary).write(kOld.data(), kOld.size()); }

std::vector<char> bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

std::string noSpace(const std::string& path) { return path + " could not be saved: " + std::strerror(ENOSPC) + "."; }

// A format of each writer.
const char* const kFormats[] = {
    "png", "jpg", "tif", "tga",   // FreeImage's writers
    "bmp", "gif",                 // the program's own
    "psd", "sgi",                 // DevIL's
};

TEST(SavesOntoSmallFileSystems, SayWhyKeepTheOldFileAndLeaveNothingElse)
{
    PictureTempDir dir;
    testing::SmallFileSystems disks(dir.path("disks"));
    if (!disks.made()) GTEST_SKIP() << disks.why();
    const std::string full = disks.full();
    const std::string readOnly = disks.readOnly();
    std::set<std::string> olds;
    for (const char* ext : kFormats) {
        const std::string old = std::string("old.") + ext;
        writeOld(full + "/" + old);
        writeOld(readOnly + "/" + old);
        olds.insert(old);
    }
    ASSERT_TRUE(disks.fill());
    ASSERT_TRUE(disks.makeReadOnly());
    const DibRecord pic = testing::makePicture(40, 30);

    for (const bool nameless : {true, false}) {
        SCOPED_TRACE(nameless ? "nameless" : "named");
        const testing::SaveWay way(nameless);
        for (const char* ext : kFormats) {
            SCOPED_TRACE(ext);
            const std::string e = ext;
            const struct {
                std::string path;
                std::string said;
            } cases[] = {
                {full + "/old." + e, noSpace(full + "/old." + e)},
                {full + "/new." + e, noSpace(full + "/new." + e)},
                {readOnly + "/old." + e, readOnly + "/old." + e + " is read-only"},
                {readOnly + "/new." + e,
                 "The folder " + readOnly + " cannot be written: " + std::strerror(EROFS)},
            };
            for (const auto& c : cases) {
                SCOPED_TRACE(c.path);
                const mBitmap::SaveResult saved = mBitmap::SaveImageFile(c.path, e, pic);
                EXPECT_FALSE(saved);
                EXPECT_EQ(mBitmap::saveFailureMessage(c.path, saved), c.said);
                if (std::filesystem::path(c.path).filename().string().rfind("old.", 0) == 0) {
                    EXPECT_EQ(bytesOf(c.path), kOld);
                }
            }
        }

        // The optimised save: GIF straight, a BMP re-saved as BMP, PNG and
        // TIFF, a JPEG.
        for (const int preset : {7, 12, 14, 23, 17}) {
            SCOPED_TRACE(WebSavePresets[size_t(preset)].caption);
            const std::string path = full + "/old.png";
            WebSaveState s;
            chooseWebSavePreset(s, preset, false);
            const WebSaveResult r = WebSavePresets[size_t(preset)].jpeg
                                        ? OptimizeJpegToFile(s, pic, path, 0x80, 1)
                                        : OptimizeToFile(s, pic, WebSaveChecks{}, path, 1);
            EXPECT_FALSE(r.written);
            EXPECT_TRUE(r.writeFailed);
            EXPECT_EQ(r.statusText, noSpace(path));
            EXPECT_EQ(bytesOf(path), kOld);
        }

        std::set<std::string> left = olds;
        left.insert("filler");
        EXPECT_EQ(namesIn(full), left);
        EXPECT_EQ(namesIn(readOnly), olds);
        EXPECT_EQ(dir.tempEntries(), 0u);
    }
}

} // namespace
} // namespace tq
