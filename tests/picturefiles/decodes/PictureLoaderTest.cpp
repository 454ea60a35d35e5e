// The platform's picture loader reads by content and refuses what it cannot.
#include "picturefiles/decodes/PictureLoader.h"
#include "DecodeHere.h"
#include "picturefiles/decodes/FreeImageBridge.h"

#include "picturefiles/PictureFixtures.h"
#include "ChildProcess.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace tq {
namespace {

using testing::PictureTempDir;
using testing::writeFile;

TEST(PictureLoader, ReadsBmpUnderAnyNameAndRefusesTheRest)
{
    PictureTempDir dir;
    mFormat::InitFreeImage();
    FIBITMAP* dib = FreeImage_Allocate(3, 2, 24);
    BYTE* top = FreeImage_GetScanLine(dib, 1);
    top[0] = 1;
    top[1] = 2;
    top[2] = 3;
    ASSERT_TRUE(FreeImage_Save(FIF_BMP, dib, dir.path("a.bmp").c_str(), 0));
    ASSERT_TRUE(FreeImage_Save(FIF_BMP, dib, dir.path("a.dib").c_str(), 0));
    FreeImage_Unload(dib);
    for (const char* name : {"a.bmp", "a.dib"}) {
        const auto pic = loadPlatformPicture(dir.path(name));
        ASSERT_TRUE(pic.has_value()) << name;
        EXPECT_EQ(pic->width, 3);
        EXPECT_EQ(pic->height, 2);
        EXPECT_EQ(pic->header, BitsHeader::forDib(3, 2));
        EXPECT_EQ(std::vector<uint8_t>(pic->bits.begin(), pic->bits.begin() + 4), (std::vector<uint8_t>{1, 2, 3, 0}));
    }
    writeFile(dir.path("m.wmf"), {0xD7, 0xCD, 0xC6, 0x9A, 0, 0});
    writeFile(dir.path("cut.bmp"), {'B', 'M', 0, 0});
    EXPECT_FALSE(loadPlatformPicture(dir.path("m.wmf")).has_value());
    EXPECT_FALSE(loadPlatformPicture(dir.path("cut.bmp")).has_value());
    EXPECT_FALSE(loadPlatformPicture(dir.path("missing.gif")).has_value());
    EXPECT_FALSE(loadPlatformPicture(dir.path("")).has_value());
}

// The reader goes by content, not by name: a FIFO of any name, or a link to
// a device, is refused at once, never opened (a FIFO would wait for a
// writer).
TEST(PictureLoader, AFifoOrADeviceIsRefusedWithoutWaiting)
{
    PictureTempDir dir;
    std::vector<std::string> paths;
    for (const char* name : {"pipe.bmp", "pipe.gif", "pipe.png", "pipe"}) {
        paths.push_back(dir.path(name));
        ASSERT_EQ(::mkfifo(paths.back().c_str(), 0600), 0);
    }
    paths.push_back(dir.path("to-pipe.gif"));
    std::filesystem::create_symlink(dir.path("pipe.gif"), paths.back());
    paths.push_back(dir.path("to-zero.bmp"));
    std::filesystem::create_symlink("/dev/zero", paths.back());
    testing::expectZeroFromAChild([&] {
        int read = 0;
        for (const std::string& path : paths) {
            // Named before it is tried: a hang shows which file held it.
            std::fprintf(stderr, "%s:", std::filesystem::path(path).filename().c_str());
            if (platformPictureSize(path)) {
                std::fprintf(stderr, " size");
                ++read;
            }
            if (loadPlatformPicture(path)) {
                std::fprintf(stderr, " picture");
                ++read;
            }
            if (loadPlatformPixels(path, nullptr, heapPixels)) {
                std::fprintf(stderr, " pixels");
                ++read;
            }
            std::fprintf(stderr, "\n");
        }
        return read;
    });
}

// An X pixmap's colours: the reader shows a name it does not know as black,
// so a file whose colours do not all name one (an unknown name, a hex
// colour of a length no colour has or with digits that are not hex), even
// one no pixel uses, is refused by the way in and by the reader stamps and
// textures use. Names as the reader knows them (any case, spaces inside,
// the greys), black itself, hex colours with and without an alpha, "None"
// and the keys before or after the colour's open with their colours.
TEST(PictureLoader, AnXpmWhoseColoursDoNotAllNameAColourIsRefused)
{
    PictureTempDir dir;
    // Two colours, "a" a fixed one and "b" the one under test; pixels a, b.
    const auto xpm = [](const std::string& b) {
        const std::string s = "/* XPM */\nstatic char *t[] = {\n\"2 1 2 1\",\n\"a c #102030\",\n\"b " + b +
                              "\",\n\"ab\"\n};\n";
        return std::vector<uint8_t>(s.begin(), s.end());
    };
    const struct {
        const char* entry;
        uint32_t shows;   // 0xRRGGBB
    } named[] = {
        {"c #A0B0C0", 0xA0B0C0},          {"c #abc", 0xAABBCC},        {"c #AAAABBBBCCCC", 0xAABBCC},
        {"c #ABCDEF12", 0xABCDEF},        {"c red", 0xFF0000},         {"c Red", 0xFF0000},
        {"c light goldenrod", 0xEEDD82}, {"c LightGoldenrod", 0xEEDD82}, {"c gray50", 0x7F7F7F},
        {"c black", 0x000000},           {"c gray0", 0x000000},       {"c #000", 0x000000},
        {"m white c red", 0xFF0000},     {"c red m white", 0xFF0000}, {"s sym c red", 0xFF0000},
        {"g red", 0xFF0000},             {"c None", 0x000000},
    };
    const std::string path = dir.path("p.xpm");
    for (const auto& c : named) {
        SCOPED_TRACE(c.entry);
        writeFile(path, xpm(c.entry));
        const DecodedPicture o = decodedPicture(path, "xpm");
        ASSERT_TRUE(o.ok);
        ASSERT_EQ(o.picture.width, 2);
        const uint8_t* b = o.picture.row(0) + 4;
        EXPECT_EQ(uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0], c.shows);
        EXPECT_TRUE(loadThroughPlatformLoader(path).has_value());
    }
    for (const char* entry : {"c notacolour", "c rebeccapurple", "c #12345", "c #GGHHII", "c #", "m white c bogus",
                              "c", "s background"}) {
        SCOPED_TRACE(entry);
        writeFile(path, xpm(entry));
        const DecodedPicture o = decodedPicture(path, "xpm");
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.errorText, kLoadErrorText);
        EXPECT_FALSE(loadThroughPlatformLoader(path).has_value());
    }
    // A colour no pixel uses counts too; so does one of many.
    const std::string unused = "/* XPM */\nstatic char *t[] = {\n\"2 1 3 1\",\n\"a c red\",\n\"b c blue\",\n"
                               "\"c c nosuchcolour\",\n\"ab\"\n};\n";
    writeFile(path, std::vector<uint8_t>(unused.begin(), unused.end()));
    EXPECT_FALSE(decodedPicture(path, "xpm").ok);
    std::string many = "/* XPM */\nstatic char *t[] = {\n\"300 1 300 2\",\n";
    std::string row;
    for (int i = 0; i < 300; ++i) {
        const std::string key = {char('A' + i / 26), char('a' + i % 26)};
        const std::string colour = i == 299 ? "bluish" : i % 2 ? "gray" + std::to_string(i % 100) : "cyan";
        many += "\"" + key + " c " + colour + "\",\n";
        row += key;
    }
    many += "\"" + row + "\"\n};\n";
    writeFile(path, std::vector<uint8_t>(many.begin(), many.end()));
    EXPECT_FALSE(decodedPicture(path, "xpm").ok);
    many.replace(many.find("bluish"), 6, "blue");
    writeFile(path, std::vector<uint8_t>(many.begin(), many.end()));
    EXPECT_TRUE(decodedPicture(path, "xpm").ok);
}

} // namespace
} // namespace tq
