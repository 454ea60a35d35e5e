// The program installed without the module of the platform's picture
// reader beside its decoders' launcher, or with a file there that is not
// the program's: a picture that reader decodes is refused naming the part
// missing, not as a damaged file, and every other picture still opens.
// tq-drive and the launcher are copied into a folder of the test's own,
// as an installer would lay them out.
#include "DriveFixture.h"
#include "picturefiles/OpenedPixels.h"

#include <QFile>

#include <link.h>

#include <filesystem>
#include <string>

namespace tq {
namespace {

namespace fs = std::filesystem;

class DrivePartMissing : public DriveFixture {
protected:
    // tq-drive and its launcher in a folder of their own, with `module`
    // (empty: nothing) under the module's name beside them.
    std::string install(const std::string& module)
    {
        const fs::path from = fs::path(TQ_DRIVE_PATH).parent_path();
        const fs::path to = fs::path(path("install").toStdString());
        fs::create_directories(to);
        fs::copy_file(TQ_DRIVE_PATH, to / "tq-drive");
        fs::copy_file(from / "talvex-quarlend-decoders", to / "talvex-quarlend-decoders");
        if (!module.empty()) fs::copy_file(module, to / kPlatformReaderModule);
        return (to / "tq-drive").string();
    }
};

// A library of another program's, which has no entry of the reader's:
// the compression library this process has loaded.
std::string anotherProgramsLibrary()
{
    std::string found;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/libz.so") == std::string::npos) return 0;
            *static_cast<std::string*>(out) = name;
            return 1;
        },
        &found);
    return found;
}

TEST_F(DrivePartMissing, APictureOfThePlatformsReaderNamesThePartMissing)
{
    // A 24-bit Windows bitmap, which the platform's reader decodes.
    ASSERT_TRUE(input.save(path("in.bmp"), "BMP"));
    const std::string notALibrary = path("notes.txt").toStdString();
    {
        QFile notes(QString::fromStdString(notALibrary));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("not a library at all\n");
    }
    const std::string library = anotherProgramsLibrary();
    ASSERT_FALSE(library.empty());
    const struct {
        const char* what;
        std::string module;
    } cases[] = {{"missing", ""}, {"a file that is no library", notALibrary}, {"another program's library", library}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string driver = install(c.module);
        const DriveRun bitmap = driveWith(QString::fromStdString(driver), {"--open", path("in.bmp")});
        EXPECT_EQ(bitmap.exitCode, 1);
        EXPECT_NE(bitmap.err.find(partMissingText(kPlatformReaderModule)), std::string::npos) << bitmap.err;
        const DriveRun png = driveWith(QString::fromStdString(driver), {"--open", path("in.png")});
        EXPECT_EQ(png.exitCode, 0) << png.err;
        fs::remove_all(path("install").toStdString());
    }
}

} // namespace
} // namespace tq
