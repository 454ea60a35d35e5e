// The whole-stream PNG decode's threads under ThreadSanitizer. A picture's
// stream is inflated straight out of its file into the tail of the block,
// and its rows are undone and placed on a thread of their own behind the
// inflate, over the stored rows in front of them: the inflate tells the
// thread only the rows its matches can no longer copy from, under a
// mutex, and the thread sleeps between batches. This program is the
// decode's own sources built again with -fsanitize=thread
// (tests/CMakeLists.txt), so every read and write of the block, of the
// rows' buffers and of what the two threads tell each other is watched
// (a row told too early, or a count told without the mutex, is reported).
// The libraries are not instrumented; each touches its memory on one
// thread: libpng reads the header before the thread starts and decodes
// the rows apart from it, and libdeflate's sums on the inflate's thread
// read the chunks and the stored rows before they are told. A report ends
// the program (halt_on_error), so the case fails with it.
//
// Each picture is read from a file on disk, as a decoder reads it (a file
// of some megabytes, so its pages are let go behind the read as well), and
// must come out as the PNG library's rows give it; a stream damaged far
// into its rows must be refused, the thread behind it stopped where it was.
#include "FileBytes.h"
#include "TempFolder.h"
#include "picturefiles/PngStreamFixtures.h"

#include "core/BitsBuffer.h"
#include "picturefiles/HandedBytes.h"
#include "picturefiles/PictureFile.h"
#include "picturefiles/decodes/StraightDecodes.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tq {
namespace {

using testing::Bytes;

// The stored rows of a w x h picture of bpp bytes a pixel: each row's
// filter type in turn (none, sub, up, average, Paeth), its samples a
// smooth slope with a grain of noise, so that every filter has work and
// the stream holds literals and matches alike.
Bytes storedRows(int w, int h, int bpp)
{
    Bytes rows;
    rows.reserve(size_t(h) * (1 + size_t(w) * size_t(bpp)));
    uint32_t noise = 1;
    for (int y = 0; y < h; ++y) {
        rows.push_back(uint8_t(y % 5));
        for (int x = 0; x < w * bpp; ++x) {
            noise = noise * 1103515245u + 12345u;
            rows.push_back(uint8_t((x / 7 + y / 3) + ((noise >> 16) & 3)));
        }
    }
    return rows;
}

Bytes deflated(const Bytes& raw)
{
    uLongf n = compressBound(uLong(raw.size()));
    Bytes out(n);
    EXPECT_EQ(compress2(out.data(), &n, raw.data(), uLong(raw.size()), 6), Z_OK);
    out.resize(n);
    return out;
}

struct LargePng {
    const char* name;
    int w, h;
    int colourType;   // 2: RGB, 6: RGBA
    // The stream cut off this far into it and ended as if whole: the
    // inflate refuses it with many rows stored and undone behind it.
    double cutAt = 0;
};

const LargePng kPictures[] = {
    {"RGB", 1500, 1100, 2},
    {"RGBA", 1100, 900, 6},
    {"RGB, its stream damaged three quarters in", 1500, 1100, 2, 0.75},
};

TEST(PngThreads, LargePicturesFromTheirFilesAsTheLibraryRowsGiveThem)
{
    const testing::TempFolder folder{"tq-png-threads"};
    for (const LargePng& picture : kPictures) {
        SCOPED_TRACE(picture.name);
        const int bpp = picture.colourType == 2 ? 3 : 4;
        Bytes stream = deflated(storedRows(picture.w, picture.h, bpp));
        if (picture.cutAt > 0) {
            // Bytes of the stream's middle turned to a stored block's head
            // whose length and its complement disagree.
            const size_t at = size_t(double(stream.size()) * picture.cutAt);
            for (size_t i = at; i < at + 64 && i < stream.size(); ++i) stream[i] = uint8_t(i * 37);
        }
        const std::string path = (folder / "large.png").string();
        testing::writeFile(path, testing::pngOf(picture.w, picture.h, picture.colourType, stream));
        const std::optional<PictureFile> file = PictureFile::open(path);
        ASSERT_TRUE(file.has_value());
        const HandedBytes input = HandedBytes::whole(file->bytes());

        BitsBuffer straight(picture.w, picture.h), rows(picture.w, picture.h);
        straight.fill(0xFF);
        int16_t straightDepth = 0, rowsDepth = 0;
        const StraightDecode answer = decodePngStraight(input, &*file, straight, straightDepth);
        const StraightDecode expected = decodePngByRows(input, nullptr, rows, rowsDepth);
        if (picture.cutAt > 0) {
            EXPECT_EQ(expected, StraightDecode::Failed);
        } else {
            ASSERT_EQ(expected, StraightDecode::Decoded);
        }
        EXPECT_EQ(answer, expected);
        if (answer == StraightDecode::Decoded && expected == StraightDecode::Decoded) {
            EXPECT_EQ(straightDepth, rowsDepth);
            EXPECT_TRUE(straight == rows) << "the pixels differ from the library's rows";
        }
    }
}

} // namespace
} // namespace tq
