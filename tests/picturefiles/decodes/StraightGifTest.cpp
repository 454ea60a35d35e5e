// A GIF's decode gives the platform loader's answer: every kind of GIF
// comes out of the GIF row's decode as the loader's decode alone makes it
// (pixels, depth, refusal), giflib's rows taking the common kind (a first
// picture that fills its screen, drawn with a table that holds its every
// index) and declining the rest; a first picture that leaves part of its
// screen uncovered opens as the GIF decode reads it back.
#include "picturefiles/PictureFixtures.h"
#include "picturefiles/decodes/GifPicture.h"
#include "picturefiles/decodes/PictureLoader.h"
#include "picturefiles/formats/FormatDecodes.h"
#include "picturefiles/formats/PictureFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace tq {
namespace {

using testing::PictureTempDir;
using Bytes = std::vector<uint8_t>;

// A GIF of the table below: a screen, its first picture (and a second when
// asked), the tables they are drawn with and the extensions before them.
struct GifKind {
    const char* name;
    int screenW = 37, screenH = 23;
    int left = 0, top = 0, w = 37, h = 23;
    int globalBits = 8;   // the screen's table holds 2 << (bits - 1) colours; 0: none
    int localBits = 0;    // the picture's own table; 0: none
    int codeSize = 8;     // the codes' first width less one
    int indices = 256;    // the pixels' indices are drawn below this
    bool interlaced = false;
    int transparent = -1;   // a graphic control extension naming this index
    int surplus = 0;        // pixels coded past the picture's own
    bool second = false;    // a second picture follows
    bool straight = true;   // giflib's rows take it
};

// Byte by byte (GCC's bounds warning misreads a vector's insert of a list).
void add(Bytes& b, std::initializer_list<int> bytes)
{
    for (const int v : bytes) b.push_back(uint8_t(v));
}

void addLE16(Bytes& b, int v) { add(b, {v & 0xFF, v >> 8}); }

void addTable(Bytes& b, int bits, std::mt19937& rng)
{
    for (int i = 0; i < 3 << bits; ++i) b.push_back(uint8_t(rng()));
}

// The indices coded with a clear code before every run of literals short
// enough that the codes never widen (every decoder reads such codes alike),
// in sub-blocks of at most 255 bytes.
void addCodes(Bytes& b, int codeSize, const std::vector<int>& indices)
{
    const uint32_t clear = 1u << codeSize, width = uint32_t(codeSize) + 1, run = std::max(1u, clear - 2);
    std::vector<uint8_t> packed;
    uint32_t bits = 0, held = 0;
    const auto put = [&](uint32_t code) {
        bits |= code << held;
        held += width;
        for (; held >= 8; held -= 8, bits >>= 8) packed.push_back(uint8_t(bits));
    };
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i % run == 0) put(clear);
        put(uint32_t(indices[i]));
    }
    put(clear + 1);
    if (held) packed.push_back(uint8_t(bits));
    b.push_back(uint8_t(codeSize));
    for (size_t at = 0; at < packed.size(); at += 255) {
        const size_t n = std::min<size_t>(255, packed.size() - at);
        b.push_back(uint8_t(n));
        b.insert(b.end(), packed.begin() + std::ptrdiff_t(at), packed.begin() + std::ptrdiff_t(at + n));
    }
    b.push_back(0);
}

Bytes gifFile(const GifKind& k, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b;
    add(b, {'G', 'I', 'F', '8', '9', 'a'});
    addLE16(b, k.screenW);
    addLE16(b, k.screenH);
    b.push_back(uint8_t(k.globalBits ? 0x80 | (k.globalBits - 1) : 0));
    b.push_back(3);   // the background's index
    b.push_back(0);
    if (k.globalBits) addTable(b, k.globalBits, rng);
    // An application's extension and a comment, which the readers pass by.
    add(b, {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
    add(b, {0x21, 0xFE, 4, 'n', 'o', 't', 'e', 0});
    for (int picture = 0; picture < (k.second ? 2 : 1); ++picture) {
        if (k.transparent >= 0) add(b, {0x21, 0xF9, 4, 1, 0, 0, k.transparent, 0});
        b.push_back(0x2C);
        addLE16(b, k.left);
        addLE16(b, k.top);
        addLE16(b, k.w);
        addLE16(b, k.h);
        b.push_back(uint8_t((k.localBits ? 0x80 | (k.localBits - 1) : 0) | (k.interlaced ? 0x40 : 0)));
        if (k.localBits) addTable(b, k.localBits, rng);
        std::vector<int> indices(size_t(k.w * k.h + k.surplus));
        for (int& i : indices) i = int(rng() % uint32_t(k.indices));
        addCodes(b, k.codeSize, indices);
    }
    b.push_back(0x3B);
    return b;
}

OpenedPixels decodedBy(FormatDecode decode, const std::string& path, const PixelsMaker& make = heapPixels)
{
    const std::optional<PictureFile> file = PictureFile::open(path);
    EXPECT_TRUE(file.has_value());
    if (!file) return {};
    const PictureFormat* row = pictureFormat("gif");
    return decode({*file, "gif", row->read, make, pictureFormats()});
}

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(StraightGif, EveryKindComesOutAsThePlatformLoaderDecodesIt)
{
    std::vector<GifKind> kinds = {
        {"a screen's table of 256"},
        {"the picture's own table", 37, 23, 0, 0, 37, 23, 0, 8},
        {"its own table before the screen's", 37, 23, 0, 0, 37, 23, 8, 5, 8, 32},
        {"a table of 4", 37, 23, 0, 0, 37, 23, 2, 0, 2, 4},
        {"a table of 2 in codes of 3 bits", 37, 23, 0, 0, 37, 23, 1, 0, 2, 2},
        {"a transparent index", 37, 23, 0, 0, 37, 23, 8, 0, 8, 256, false, 7},
        {"a second picture", 37, 23, 0, 0, 37, 23, 8, 0, 8, 256, false, -1, 0, true},
        {"pixels coded past the picture", 37, 23, 0, 0, 37, 23, 8, 0, 8, 256, false, -1, 50},
        // Left to the loader.
        {"indices past the table", 37, 23, 0, 0, 37, 23, 2, 0, 3, 8, false, -1, 0, false, false},
        {"no table", 37, 23, 0, 0, 37, 23, 0, 0, 8, 256, false, -1, 0, false, false},
        {"a picture inside its screen", 40, 30, 2, 3, 37, 23, 8, 0, 8, 256, false, -1, 0, false, false},
        {"a picture inside its screen, transparent", 40, 30, 2, 3, 37, 23, 8, 0, 8, 256, false, 9, 0, false, false},
        {"codes of 10 bits", 37, 23, 0, 0, 37, 23, 8, 0, 9, 256, false, -1, 0, false, false},
        {"codes of 2 bits", 1, 1, 0, 0, 1, 1, 1, 0, 1, 2, false, -1, 0, false, false},
    };
    // Interlaced pictures of every height up to two groups of eight rows,
    // some passes empty, with and without a transparent index (the loader
    // shows the rows of a pass early, unless an index is transparent), and
    // with pixels coded past them. Of 3 or 4 rows the loader takes the
    // passes in an order of its own: left to it.
    for (int h = 1; h <= 17; ++h)
        for (const int transparent : {-1, 4})
            kinds.push_back({"interlaced", 5, h, 0, 0, 5, h, 8, 0, 8, 256, true, transparent, h % 3 ? 0 : 7, false,
                             h != 3 && h != 4});
    PictureTempDir dir;
    const std::string path = dir.path("kind.gif");
    uint32_t seed = 1;
    for (const GifKind& kind : kinds) {
        SCOPED_TRACE(::testing::Message() << kind.name << ", " << kind.w << " x " << kind.h);
        writeFile(path, gifFile(kind, seed++));
        const OpenedPixels loader = decodedBy(decodeByPlatformLoader, path);
        const OpenedPixels got = decodedBy(decodeGif, path);
        EXPECT_EQ(got.ok, loader.ok);
        EXPECT_EQ(got.bitsPerPixel, loader.bitsPerPixel);
        EXPECT_EQ(got.pixels, loader.pixels);

        // The one pass took the kinds it takes, and only them.
        const std::optional<PictureFile> file = PictureFile::open(path);
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(gifAsTheLoaderReadsIt(*file, heapPixels).pixels.has_value(), kind.straight);
    }
}

TEST(StraightGif, RefusalsAreTheLoaders)
{
    // Cut short (the check refuses it) and a screen past the largest side
    // (refused with its size), as the loader refuses them.
    PictureTempDir dir;
    const std::string path = dir.path("bad.gif");
    Bytes cut = gifFile({"cut"}, 3);
    cut.resize(cut.size() * 2 / 3);
    Bytes huge = gifFile({"huge"}, 4);
    huge[6] = 0xFF, huge[7] = 0xFF;   // a screen 65535 pixels wide
    for (const Bytes* bad : {&cut, &huge}) {
        writeFile(path, *bad);
        const OpenedPixels loader = decodedBy(decodeByPlatformLoader, path);
        const OpenedPixels got = decodedBy(decodeGif, path);
        EXPECT_FALSE(loader.ok);
        EXPECT_FALSE(got.ok);
        EXPECT_EQ(got.refusal.kind, loader.refusal.kind);
        EXPECT_EQ(got.refusal.width, loader.refusal.width);
    }
}

// A first picture that leaves part of its screen uncovered opens as the
// GIF decode (GifPicture.h) reads it back: the screen black around the
// picture whatever background the file names, and nothing of what the
// block held before (blocks filled with 0x00, then 0xFF).
TEST(StraightGif, TheScreenAroundTheFirstPictureIsBlackAsTheGifDecodeLeavesIt)
{
    const std::vector<GifKind> kinds = {
        {"one row of a screen of fifteen, its own table", 2, 15, 0, 0, 2, 1, 0, 8},
        {"inside its screen, the screen's table", 40, 30, 2, 3, 37, 23},
        {"inside its screen, its own table of 16", 40, 30, 2, 3, 37, 23, 0, 4, 8, 16},
        {"inside its screen, its own table, transparent", 40, 30, 2, 3, 37, 23, 0, 8, 8, 256, false, 9},
        {"inside its screen, interlaced", 12, 20, 4, 5, 5, 9, 8, 0, 8, 256, true},
        {"past the screen's right and bottom edges", 20, 10, 15, 6, 10, 8},
    };
    const auto filled = [](uint8_t fill) {
        return [fill](int w, int h) {
            BitsBuffer bits = heapPixels(w, h);
            std::memset(bits.data(), fill, bits.byteSize());
            return bits;
        };
    };
    PictureTempDir dir;
    const std::string path = dir.path("uncovered.gif");
    uint32_t seed = 100;
    for (const GifKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        writeFile(path, gifFile(kind, seed++));
        const OpenedPixels zeros = decodedBy(decodeGif, path, filled(0x00));
        const OpenedPixels ones = decodedBy(decodeGif, path, filled(0xFF));
        const OpenedPixels readBack = decodedBy(decodeByGiflib, path);
        ASSERT_TRUE(zeros.ok);
        ASSERT_TRUE(readBack.ok);
        EXPECT_EQ(zeros.pixels.width(), kind.screenW);
        EXPECT_EQ(zeros.pixels.height(), kind.screenH);
        EXPECT_EQ(zeros.pixels, ones.pixels);
        EXPECT_EQ(zeros.pixels, readBack.pixels);
    }
}

} // namespace
} // namespace tq
