// The format table against what its readers and writers really do: every
// name it opens reaches a reader of its format, every name it writes opens
// again, the names it only describes are described and not opened, the
// textures' and stamps' names are read by the platform's loader, the
// dialogs offer what the readers and writers take, and the rows of one
// format agree. The expected names are written here, apart from the table.
#include "DecodeHere.h"
#include "DecoderProcesses.h"
#include "FileBytes.h"
#include "picturefiles/FormatFixtures.h"
#include "picturefiles/PictureFixtures.h"
#include "picturefiles/decoder/DecoderProcess.h"
#include "picturefiles/formats/PictureFormats.h"
#include "picturefiles/formats/PictureFormatLists.h"
#include "picturefiles/formats/PictureRouting.h"
#include "picturefiles/formats/SavePicture.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <sys/syscall.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tq {
namespace {

using namespace testing;
using Bytes = std::vector<uint8_t>;
using Names = std::set<std::string>;

// The names of the rows with every one of the uses.
Names rowsWith(unsigned uses)
{
    Names names;
    for (const PictureFormat& f : pictureFormats())
        if ((f.uses & uses) == uses) names.insert(f.extension);
    return names;
}

// Names read as another's format: the kin the open dialogs offer, and the
// rarer names of a format.
const std::map<std::string, std::string> kKin = {
    {"jpeg", "jpg"}, {"jpe", "jpg"},  {"jif", "jpg"},  {"jiff", "jpg"}, {"jff", "jpg"},  {"jfi", "jpg"},
    {"jfif", "jpg"}, {"jbig", "jpg"}, {"jbg", "jpg"},  {"jtif", "jpg"}, {"rle", "bmp"},  {"dib", "bmp"},
    {"sun", "ras"},  {"vda", "tga"},  {"icb", "tga"},  {"vst", "tga"},  {"targa", "tga"}, {"tiff", "tif"},
    {"bw", "sgi"},   {"rgb", "sgi"},  {"rgba", "sgi"}, {"pdd", "psd"},  {"cur", "ico"},
};

// A sound file of the format a name stands for: written by the program
// where it writes the format, otherwise built (FormatFixtures.h); none for
// a format no library here has a picture of.
std::optional<Bytes> soundFileOf(const std::string& name, const PictureTempDir& dir)
{
    const auto kin = kKin.find(name);
    const std::string format = kin == kKin.end() ? name : kin->second;
    static const Names written = {"png", "bmp", "tif", "tga", "ppm", "pgm", "pbm", "jpg", "psd", "sgi", "pcx", "gif", "raw"};
    if (written.count(format)) {
        const std::string path = dir.path("written." + format);
        if (!mBitmap::SaveImageFile(path, format, makePicture(7, 5))) return std::nullopt;
        Bytes bytes = readFile(path);
        std::filesystem::remove(path);
        return bytes;
    }
    const std::map<std::string, Bytes (*)()> built = {
        {"wbmp", [] { return wbmpFile(13, 5); }},  {"jng", [] { return jngFile(7, 5); }},
        {"mng", [] { return mngFile(7, 5); }},     {"cut", [] { return cutFile(7, 5); }},
        {"iff", [] { return ilbmFile(7, 5, false); }}, {"lbm", [] { return ilbmFile(19, 5, true); }},
        {"koa", [] { return koalaFile(); }},       {"pcd", [] { return pcdFile(); }},
        {"ras", [] { return rasFile(7, 5); }},     {"pix", [] { return pixFile(7, 5); }},
        {"pxr", [] { return pxrFile(7, 5); }},     {"pic", [] { return picFile(7, 5); }},
        {"lif", [] { return lifFile(7, 5); }},     {"wal", [] { return walFile(16, 8); }},
        {"lmp", [] { return lmpFile(7, 5); }},     {"mdl", [] { return mdlFile(8, 4); }},
        {"dcx", [] { return dcxFile(pcx8File(7, 5)); }}, {"dds", [] { return ddsFile(8, 4, false); }},
        {"xpm", [] { return xpmFile(7, 5); }},     {"psp", [] { return pspFile(7, 5); }},
        {"ico", [] { return savedByFreeImage(freeImageRgb(16, 16), FIF_ICO); }},
    };
    const auto make = built.find(format);
    if (make == built.end()) return std::nullopt;
    return make->second();
}

// The sound file of name's format under that name.
std::optional<std::string> placedFile(const std::string& name, const PictureTempDir& dir)
{
    const std::optional<Bytes> bytes = soundFileOf(name, dir);
    if (!bytes) return std::nullopt;
    const std::string path = dir.path("sound." + name);
    writeFile(path, *bytes);
    return path;
}

TEST(FormatTable, AFilesExtensionIsTakenOneWay)
{
    struct Case {
        const char* path;
        const char* ext;
    };
    const Case cases[] = {
        {"/a.b/photo.JPG", "jpg"}, {"/a.b/noext", ""},  {"archive.tar.gz", "gz"}, {"Photo.Jpeg", "jpeg"},
        {"/x/y.", ""},             {"", ""},            {".bashrc", "bashrc"},    {"/x/.hidden.PNG", "png"},
        {"a.b.PcX", "pcx"},        {"/x/name", ""},     {"name.tif ", "tif "},
    };
    for (const Case& c : cases) EXPECT_EQ(lowerExtensionOf(c.path), c.ext) << c.path;
}

// Each name stands for one row, and the rows of one FreeImage format (kin
// names, rarer names) carry the same check, the same leaving out of
// metadata and the same decode, since all are chosen by the format a file
// is read as.
TEST(FormatTable, RowsOfOneFormatAgree)
{
    Names seen;
    for (const PictureFormat& f : pictureFormats()) {
        const std::string name = f.extension;
        SCOPED_TRACE(name);
        EXPECT_TRUE(seen.insert(name).second) << "a second row";
        for (const char c : name) EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)));
        EXPECT_EQ(pictureFormat(name), &f);
        if (f.uses & kOpens) {
            EXPECT_NE(f.read.reader, mBitmap::Reader::None);
        }
        if (f.uses & kBrowserLists) {
            EXPECT_TRUE((f.uses & kOpens) && (f.uses & kBrowserIcon));
        }
        if (f.uses & kSavesInPlace) {
            EXPECT_TRUE((f.uses & kOpens) && f.write.writer != mBitmap::Writer::None);
        }
        if (f.read.reader == mBitmap::Reader::DevIL) {
            EXPECT_EQ(f.withoutMetadata, nullptr);
        }
        if (f.read.reader == mBitmap::Reader::None) {
            EXPECT_TRUE(f.check == nullptr && f.withoutMetadata == nullptr);
        }
        if (f.read.reader != mBitmap::Reader::DevIL && f.read.format >= 0) {
            const PictureFormat* first = freeImageFormatRow(f.read.format);
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(f.check, first->check) << "checked unlike " << first->extension;
            EXPECT_EQ(f.withoutMetadata, first->withoutMetadata) << "stripped unlike " << first->extension;
            EXPECT_EQ(f.decode, first->decode) << "decoded unlike " << first->extension;
        }
    }
    EXPECT_EQ(pictureFormat("JPG"), pictureFormat("jpg"));
    EXPECT_EQ(pictureFormat("webp"), nullptr);
    EXPECT_EQ(pictureFormat(""), nullptr);
}

// Every name a file is opened by reaches a reader that opens a sound file
// of its format, but for the readers here that have no picture of it.
TEST(FormatTable, EveryNameThatOpensOpensASoundFile)
{
    PictureTempDir dir;
    // Metafiles and palettes: no library here has a picture of them.
    const Names noPicture = {"wmf", "emf", "oil", "act", "pal"};
    // Raw data is never read back whole; DevIL's Doom and multi-page PCX
    // readers read nothing (or are not handed the file); the Paint Shop Pro
    // fixture holds no picture layer.
    const Names unread = {"raw", "lmp", "dcx", "psp"};
    for (const std::string& name : rowsWith(kOpens)) {
        SCOPED_TRACE(name);
        const std::optional<std::string> path = placedFile(name, dir);
        if (!path) {
            EXPECT_TRUE(noPicture.count(name)) << "opened, with no sound file to try";
            continue;
        }
        const DecodedPicture opened = decodedPicture(*path, name);
        EXPECT_EQ(opened.ok, !unread.count(name));
        if (opened.ok) {
            EXPECT_GT(opened.bitsPerPixel, 0);
        }
    }
    for (const std::string& name : noPicture) EXPECT_TRUE(rowsWith(kOpens).count(name)) << name;
}

// The names Image Properties reads that File > Open does not: described
// through the reader the table names, refused when opened.
TEST(FormatTable, NamesOnlyDescribedAreDescribedNotOpened)
{
    PictureTempDir dir;
    const Names describedOnly = {"ico", "cur", "jiff", "jff", "jfi", "jfif", "jbig", "jbg", "jtif"};
    Names found;
    for (const PictureFormat& f : pictureFormats())
        if (f.read.reader != mBitmap::Reader::None && !(f.uses & kOpens)) found.insert(f.extension);
    EXPECT_EQ(found, describedOnly);
    for (const std::string& name : describedOnly) {
        SCOPED_TRACE(name);
        const std::optional<std::string> path = placedFile(name, dir);
        ASSERT_TRUE(path);
        EXPECT_TRUE(decodedPicture(*path, name, mBitmap::describeRoute(name)).ok);
        EXPECT_FALSE(decodedPicture(*path, name).ok);
        EXPECT_EQ(mBitmap::readRoute(name).reader, mBitmap::Reader::None);
    }
}

// Whatever the program writes it opens again by the same name, but raw
// data, which DevIL writes and cannot read back.
TEST(FormatTable, EveryNameWrittenOpensAgain)
{
    PictureTempDir dir;
    const Names writes = {"gif", "png", "jpg", "jpeg", "bmp", "tif", "tiff", "pbm", "pgm", "pcx", "ppm",
                          "tga", "vda", "icb", "vst", "targa", "psd", "sgi", "bw", "rgb", "rgba", "raw"};
    Names written;
    for (const PictureFormat& f : pictureFormats()) {
        if (f.write.writer == mBitmap::Writer::None) continue;
        const std::string name = f.extension;
        SCOPED_TRACE(name);
        written.insert(name);
        const std::string path = dir.path("again." + name);
        ASSERT_TRUE(mBitmap::SaveImageFile(path, name, makePicture(7, 5)));
        const DecodedPicture opened = decodedPicture(path, name);
        EXPECT_EQ(opened.ok, name != "raw");
        if (opened.ok) {
            EXPECT_EQ(opened.picture.width, 7);
        }
    }
    EXPECT_EQ(written, writes);
}

// The textures window and the stamp tool read their files through the
// platform's loader, whatever reads the format elsewhere.
TEST(FormatTable, TextureAndStampNamesReadThroughThePlatformLoader)
{
    PictureTempDir dir;
    const Names tiles = {"bmp", "jpg", "gif", "ico"};
    const Names stamps = {"bmp", "gif", "ico"};
    EXPECT_EQ(rowsWith(kTileSource), tiles);
    EXPECT_EQ(rowsWith(kStampSource), stamps);
    mBitmap::ReadRoute platform;
    platform.reader = mBitmap::Reader::PlatformLoader;
    for (const std::string& name : tiles) {
        SCOPED_TRACE(name);
        const std::optional<std::string> path = placedFile(name, dir);
        ASSERT_TRUE(path);
        EXPECT_TRUE(decodedPicture(*path, {}, platform).ok);
        EXPECT_TRUE(isTileSource(name));
        EXPECT_EQ(isStampSource(name), stamps.count(name) == 1);
    }
}

// The system call process pid waits in now (its number); -1 when it is
// running or cannot be read.
long systemCallOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long call = -1;
    return in >> call ? call : -1;
}

// Every name reads through the decoders as it reads in the program's own
// process, the same pixels and depth or the same refusal, though the
// decoders' launcher loads the platform's reader only once a read may need
// it: read first (the launcher loads it as it makes the read's decoder),
// and read after a PNG (by the decoder made ahead then, which loads it for
// its own request).
TEST(FormatTable, EveryNameReadsTheSameThroughTheDecoders)
{
    PictureTempDir dir;
    std::vector<PictureRequest> reads;
    const auto add = [&](const std::string& name, std::optional<mBitmap::ReadRoute> route) {
        if (const std::optional<std::string> path = placedFile(name, dir)) reads.push_back({*path, name, route});
    };
    for (const std::string& name : rowsWith(kOpens)) add(name, std::nullopt);
    for (const char* name : {"ico", "cur"}) add(name, mBitmap::describeRoute(name));
    mBitmap::ReadRoute platform;
    platform.reader = mBitmap::Reader::PlatformLoader;
    for (const std::string& name : rowsWith(kTileSource)) add(name, platform);
    // A bitmap named as a GIF, which the GIF's decode hands to the loader.
    if (const std::optional<std::string> bmp = placedFile("bmp", dir)) {
        const std::string named = dir.path("a-bitmap.gif");
        std::filesystem::copy_file(*bmp, named);
        reads.push_back({named, "gif", {}});
    }
    ASSERT_GT(reads.size(), 40u);
    const std::optional<std::string> png = placedFile("png", dir);
    ASSERT_TRUE(png);
    for (const PictureRequest& read : reads) {
        SCOPED_TRACE(read.ext + (read.reader ? " by its route" : ""));
        const OpenedPixels here = decodePictureHere(read);
        const auto expectSame = [&here](const OpenedPixels& there, const char* when) {
            ASSERT_EQ(there.ok, here.ok) << when << ": " << there.errorText;
            if (!here.ok) {
                EXPECT_EQ(there.refusal, here.refusal) << when;
                return;
            }
            EXPECT_EQ(there.bitsPerPixel, here.bitsPerPixel) << when;
            EXPECT_EQ(there.pixels, here.pixels) << when;
        };
        {
            DecoderPool pool;
            expectSame(pool.decode(read), "read first");
        }
        const std::vector<pid_t> before = childrenNow();
        DecoderPool pool;
        ASSERT_TRUE(pool.decode({*png, "png", {}}).ok);
        // The decoder made ahead has said it is ready, and waits.
        std::vector<pid_t> launchers = decoderLaunchers();
        std::erase_if(launchers, [&before](pid_t p) { return std::count(before.begin(), before.end(), p) > 0; });
        ASSERT_EQ(launchers.size(), 1u);
        for (int tries = 0; tries < 3000; ++tries) {
            const std::vector<pid_t> made = childrenOf(launchers[0]);
            if (made.size() == 1 && systemCallOf(made[0]) == SYS_recvmsg) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        expectSame(pool.decode(read), "read after a PNG");
    }
}

// The extensions of a dialog entry's patterns, without "*.".
std::vector<std::string> patternNames(const char* patterns)
{
    std::vector<std::string> names;
    const std::string all = patterns;
    for (size_t s = 0, e; s < all.size(); s = e + 1) {
        e = all.find(';', s);
        if (e == std::string::npos) e = all.size();
        std::string one = all.substr(s, e - s);
        one.erase(0, one.find_first_not_of(' '));
        if (one.empty()) continue;
        EXPECT_EQ(one.rfind("*.", 0), 0u) << one;
        names.push_back(one.substr(2));
    }
    return names;
}

std::string upper(std::string s)
{
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Each entry of a format names in its caption the extensions its patterns
// offer; what the open dialog offers is opened, what a save entry of a
// format offers is written. The save dialog's first entry offers four
// names no writer takes, as it always has.
TEST(FormatTable, TheDialogsOfferWhatTheReadersAndWritersTake)
{
    const auto open = openDialogFilters();
    const auto save = saveDialogFilters();
    for (size_t i = 0; i < open.size(); ++i)
        for (const std::string& name : patternNames(open[i].patterns)) {
            EXPECT_NE(mBitmap::readRoute(name).reader, mBitmap::Reader::None) << name << " is offered, not opened";
            if (i > 0) {
                EXPECT_NE(upper(open[i].caption).find(upper(name)), std::string::npos) << open[i].caption;
            }
        }
    for (size_t i = 1; i < save.size(); ++i)
        for (const std::string& name : patternNames(save[i].patterns)) {
            EXPECT_NE(mBitmap::writeRoute(name).writer, mBitmap::Writer::None) << name << " is offered, not written";
            EXPECT_NE(upper(save[i].caption).find(upper(name)), std::string::npos) << save[i].caption;
        }
    Names unwritten;
    for (const std::string& name : patternNames(save[0].patterns))
        if (mBitmap::writeRoute(name).writer == mBitmap::Writer::None) unwritten.insert(name);
    EXPECT_EQ(unwritten, (Names{"dib", "rle", "jpe", "jif"}));
}

} // namespace
} // namespace tq
