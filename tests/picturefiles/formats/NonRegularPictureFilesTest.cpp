// Only regular files are read as pictures: a FIFO, or a link to one or to
// a device, named like a picture is refused at once by every route of the
// routing and by the opener, with the usual message, never opened (a FIFO
// would wait for a writer for ever).
#include "DecodeHere.h"
#include "picturefiles/decodes/PictureLoader.h"
#include "picturefiles/formats/PictureRouting.h"
#include "picturefiles/decoder/ReadPicture.h"
#include "program/ProgramContext.h"

#include "picturefiles/PictureFixtures.h"
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace tq {
namespace {

using testing::PictureTempDir;

TEST(NonRegularPictureFiles, EveryRouteRefusesThemWithoutWaiting)
{
    ScopedContext context;
    PictureTempDir dir;
    struct File {
        std::string path, ext;
    };
    std::vector<File> files;
    for (const char* ext : {"png", "bmp", "sgi", "tif", "psd", "tga", "pcx", "gif", "jng", "mng", "jpg"}) {
        const std::string fifo = dir.path(std::string("pipe.") + ext);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const std::string link = dir.path(std::string("to-pipe.") + ext);
        const std::string device = dir.path(std::string("to-zero.") + ext);
        std::filesystem::create_symlink(fifo, link);
        std::filesystem::create_symlink("/dev/zero", device);
        for (const std::string& path : {fifo, link, device}) files.push_back({path, ext});
    }
    testing::expectZeroFromAChild([&] {
        int read = 0;
        for (const File& f : files) {
            // Named before it is tried: a hang shows which file held it.
            const std::string name = std::filesystem::path(f.path).filename().string();
            std::fprintf(stderr, "%s:", name.c_str());
            if (decodedPicture(f.path, f.ext, mBitmap::readRoute(f.ext)).ok) {
                std::fprintf(stderr, " decoded");
                ++read;
            }
            const DecodedPicture picture = decodedPicture(f.path, f.ext);
            if (picture.ok || picture.errorText != kLoadErrorText) {
                std::fprintf(stderr, " read with \"%s\"", picture.errorText.c_str());
                ++read;
            }
            if (loadThroughPlatformLoader(f.path)) {
                std::fprintf(stderr, " read by the platform loader");
                ++read;
            }
            const OpenedPixels opened = decodedPixels(f.path, f.ext);
            if (opened.ok || opened.errorText != kLoadErrorText) {
                std::fprintf(stderr, " opened with \"%s\"", opened.errorText.c_str());
                ++read;
            }
            std::fprintf(stderr, "\n");
        }
        return read;
    });
}

} // namespace
} // namespace tq
