// A PNG's image data taken whole comes out as the PNG library's rows give
// it, byte for byte: every filter type, three- and four-byte pixels, one
// IDAT chunk or many, a stream that compresses and one that does not,
// gamma corrections. A stream that is not clean is not taken whole, and the
// straight decode then gives it the rows' answer, whatever that is (the
// library refuses some damage and lets other damage pass).
#include "core/WideVectors.h"
#include "picturefiles/FormatFixtures.h"
#include "picturefiles/PngStreamFixtures.h"
#include "picturefiles/decodes/StraightDecodes.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

namespace tq {
namespace {

using namespace testing;

// The stored rows of a w x h picture of bpp bytes a pixel: row y filtered by
// type y % 5, its bytes below `levels`: smooth rows (8, or 4) hold small
// differences, whose stream is about 0.4 (0.27) of the rows, mostly
// matches; noise (256) does not compress.
Bytes storedRows(int w, int h, int bpp, unsigned levels, uint32_t seed = 1)
{
    std::mt19937 rng(seed);
    Bytes rows;
    for (int y = 0; y < h; ++y) {
        rows.push_back(uint8_t(y % 5));
        for (int i = 0; i < w * bpp; ++i) rows.push_back(uint8_t(rng() % levels));
    }
    return rows;
}

Bytes storedRows(int w, int h, int bpp, bool smooth) { return storedRows(w, h, bpp, smooth ? 8u : 256u); }

Bytes zlibOf(const Bytes& raw, int level = Z_DEFAULT_COMPRESSION, int windowBits = 15)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out(deflateBound(&z, uLong(raw.size())));
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = uInt(raw.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A zlib stream of one block of fixed codes, as no zlib writes it: the
// first `zeros` bytes (all zero) as one literal and matches of 258 bytes
// one back (13 bits each), the rest as literals (8 or 9 bits a byte).
Bytes fixedCodesOf(const Bytes& raw, size_t zeros)
{
    DeflateBits d;
    d.block(true, 1);
    size_t i = 0;
    if (zeros > 0) d.fixed(raw[i++]);
    for (; i + 258 <= zeros; i += 258) {
        d.fixed(285);   // length 258
        d.distance(0);  // one back
    }
    for (; i < raw.size(); ++i) d.fixed(raw[i]);
    d.fixed(256);
    return d.ended(adlerOf(raw));
}

Bytes framed(const char* type, const Bytes& data)
{
    Bytes b;
    addChunk(b, type, data);
    return b;
}

struct Chunk {
    size_t at;
    uint32_t length;
    std::string type;
};

std::vector<Chunk> chunksOf(const Bytes& png)
{
    std::vector<Chunk> chunks;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 |
                                png[at + 3];
        chunks.push_back({at, length, std::string(png.begin() + long(at) + 4, png.begin() + long(at) + 8)});
        at += 12 + length;
    }
    return chunks;
}

// The chunk's CRC made right again after its data was changed.
void resum(Bytes& png, const Chunk& c)
{
    const uint32_t crc = crc32Of(png.data() + c.at + 4, 4 + c.length);
    for (int i = 0; i < 4; ++i) png[c.at + 8 + c.length + i] = uint8_t(crc >> (24 - 8 * i));
}

std::vector<Chunk> idats(const Bytes& png)
{
    std::vector<Chunk> found;
    for (const Chunk& c : chunksOf(png))
        if (c.type == "IDAT") found.push_back(c);
    return found;
}

struct Case {
    std::string name;
    int w, h;
    Bytes png;
    bool whole;   // taken whole (else left to the rows)
};

std::vector<Case> cases()
{
    const int w = 61, h = 37;   // an odd width: no row is a multiple of a vector
    const int rgb = 2, rgba = 6;
    const Bytes smooth3 = storedRows(w, h, 3, true);
    const Bytes smooth4 = storedRows(w, h, 4, true);
    const Bytes good = pngOf(w, h, rgb, zlibOf(smooth3), 100);
    std::vector<Case> all = {
        {"RGB in many chunks", w, h, good, true},
        // Rows enough to be undone behind the inflate in several batches,
        // and a stream longer than the inflate's window of input.
        {"RGB of many rows", 400, 300, pngOf(400, 300, rgb, zlibOf(storedRows(400, 300, 3, 4u)), 8192), true},
        {"RGB of many wide rows", 1100, 320, pngOf(1100, 320, rgb, zlibOf(storedRows(1100, 320, 3, true)), 8192),
         true},
        {"RGBA of many rows, a gamma of 0.5", 1030, 260,
         pngOf(1030, 260, rgba, zlibOf(storedRows(1030, 260, 4, true)), 8192, framed("gAMA", be32(50000))), true},
        {"RGBA in one chunk", w, h, pngOf(w, h, rgba, zlibOf(smooth4)), true},
        {"RGB noise", w, h, pngOf(w, h, rgb, zlibOf(storedRows(w, h, 3, false))), true},
        {"RGBA noise, stored", w, h, pngOf(w, h, rgba, zlibOf(storedRows(w, h, 4, false), 0), 500), true},
        {"one pixel", 1, 1, pngOf(1, 1, rgb, zlibOf(storedRows(1, 1, 3, false))), true},
        {"one column", 1, 50, pngOf(1, 50, rgba, zlibOf(storedRows(1, 50, 4, false))), true},
        {"a gamma of 1", w, h, pngOf(w, h, rgb, zlibOf(smooth3), 8192, framed("gAMA", be32(100000))), true},
        {"RGBA, a gamma of 0.5", w, h, pngOf(w, h, rgba, zlibOf(smooth4), 8192, framed("gAMA", be32(50000))), true},
        {"the display's gamma", w, h, pngOf(w, h, rgb, zlibOf(smooth3), 8192, framed("gAMA", be32(45455))), true},
        {"sRGB", w, h, pngOf(w, h, rgba, zlibOf(smooth4), 8192, framed("sRGB", {0})), true},
        {"a window that holds the picture", 8, 8, pngOf(8, 8, rgb, zlibOf(storedRows(8, 8, 3, true), 6, 9)), true},
        // zlib keeps only the 512 bytes the header names.
        {"a window shorter than the picture", w, h, pngOf(w, h, rgb, zlibOf(smooth3, 6, 9)), true},
        {"a distance past the window, inside its row", 200, 2, pngOf(200, 2, rgb, pastTheWindow(400, 300, 1202)), true},
        {"interlaced", w, h, savedByFreeImage(freeImageRgb(w, h), FIF_PNG, PNG_INTERLACED), false},
        {"too large a stream that grows", 640, 600, pngOf(640, 600, rgb, fixedCodesOf(storedRows(640, 600, 3, false), 0)),
         false},
    };
    // Half the rows zero, the rest noise, in fixed codes: the stream is far
    // shorter than the rows, but its second half is longer than the rows it
    // gives (an inflate whose output ran just behind its input would reach
    // bytes not yet read there).
    Bytes halfZero = storedRows(640, 600, 3, false);
    std::fill(halfZero.begin(), halfZero.begin() + long(halfZero.size() / 2), 0);
    all.push_back({"a stream whose second half grows", 640, 600,
                   pngOf(640, 600, rgb, fixedCodesOf(halfZero, halfZero.size() / 2)), true});
    // Each damage to a smooth picture's stream (mostly matches) and to
    // noise (literals).
    const Bytes noisy = pngOf(w, h, rgb, zlibOf(storedRows(w, h, 3, false)), 1000);
    const auto damaged = [&](const std::string& name, auto change) {
        for (const bool smooth : {true, false}) {
            Bytes b = smooth ? good : noisy;
            change(b);
            all.push_back({name + (smooth ? "" : ", noise"), w, h, b, false});
        }
    };
    damaged("a middle IDAT's CRC", [](Bytes& b) { b[idats(b)[3].at + 12] ^= 1; });
    damaged("the last IDAT's CRC", [](Bytes& b) {
        const Chunk last = idats(b).back();
        b[last.at + 8 + last.length] ^= 1;
    });
    damaged("the Adler-32", [](Bytes& b) {
        const Chunk last = idats(b).back();
        b[last.at + 8 + last.length - 1] ^= 1;
        resum(b, last);
    });
    damaged("a cut inside the image data", [](Bytes& b) { b.resize(idats(b)[5].at + 50); });
    damaged("no IEND", [](Bytes& b) { b.resize(b.size() - 12); });
    damaged("IEND's CRC", [](Bytes& b) { b.back() ^= 1; });
    damaged("an ancillary chunk's CRC after the data", [](Bytes& b) {
        Bytes text = framed("tEXt", {'a', 0, 'b'});
        text.back() ^= 1;
        b.insert(b.end() - 12, text.begin(), text.end());
    });
    damaged("the data split by another chunk", [](Bytes& b) {
        const Bytes text = framed("tEXt", {'a', 0, 'b'});
        b.insert(b.begin() + long(idats(b)[4].at), text.begin(), text.end());
    });
    const auto stream = [&](const std::string& name, const Bytes& zlib, size_t chunk = 100) {
        all.push_back({name, w, h, pngOf(w, h, rgb, zlib, chunk), false});
    };
    for (const bool smooth : {true, false}) {
        const std::string where = smooth ? "" : ", noise";
        const Bytes rows = smooth ? smooth3 : storedRows(w, h, 3, false);
        Bytes shortStream = rows, longStream = rows, badFilter = rows;
        shortStream.resize(shortStream.size() - 50);
        longStream.insert(longStream.end(), 30, 1);
        badFilter[7 * size_t(1 + 3 * w)] = 5;
        stream("a stream that ends early" + where, zlibOf(shortStream));
        stream("a stream that runs long" + where, zlibOf(longStream));
        stream("a filter type PNG does not have" + where, zlibOf(badFilter));
        Bytes trailing = zlibOf(rows);
        trailing.insert(trailing.end(), {1, 2, 3});
        stream("bytes after the stream" + where, trailing);
        // The four bytes of the Adler-32 in a chunk of their own, one of
        // them wrong: the library, done with the rows, reads them only to
        // check.
        Bytes badAdler = zlibOf(rows);
        badAdler.back() ^= 1;
        stream("an Adler-32 alone in the last chunk, wrong" + where, badAdler, badAdler.size() - 4);
    }
    for (const bool smooth : {true, false}) {
        Bytes badFilterFarDown = storedRows(1100, 320, 3, smooth ? 4u : 8u);
        badFilterFarDown[233 * size_t(1 + 3 * 1100)] = 5;
        all.push_back({std::string("a filter type PNG does not have, far down many rows") +
                           (smooth ? "" : ", less smooth"),
                       1100, 320, pngOf(1100, 320, rgb, zlibOf(badFilterFarDown)), false});
    }
    return all;
}

TEST(PngWholeStream, CleanStreamsComeOutAsTheRowsGiveThemAndTheRestGetTheRowsAnswer)
{
    const std::vector<Case> all = cases();
    for (const bool wide : {true, false}) {
        allowWideVectors(wide);
        for (const Case& c : all) {
            SCOPED_TRACE(c.name + (wide ? "" : ", plain rows"));
            const HandedBytes input = HandedBytes::whole(ByteView(c.png));
            BitsBuffer byRows(c.w, c.h), straight(c.w, c.h), whole(c.w, c.h);
            byRows.fill(0x5A);
            straight.fill(0xA5);
            whole.fill(0x33);   // every byte, margin included, is written
            int16_t rowsDepth = 0, straightDepth = 0, wholeDepth = 0;
            const StraightDecode expected = decodePngByRows(input, nullptr, byRows, rowsDepth);
            const std::optional<StraightDecode> taken = decodePngWhole(input, nullptr, whole, wholeDepth);
            EXPECT_EQ(taken.has_value(), c.whole);
            if (c.whole) {
                ASSERT_EQ(expected, StraightDecode::Decoded);
                ASSERT_EQ(taken, StraightDecode::Decoded);
                EXPECT_EQ(wholeDepth, rowsDepth);
                EXPECT_EQ(whole, byRows);
            }
            EXPECT_EQ(decodePngStraight(input, nullptr, straight, straightDepth), expected);
            if (expected == StraightDecode::Decoded) {
                EXPECT_EQ(straightDepth, rowsDepth);
                EXPECT_EQ(straight, byRows);
            }
        }
    }
    allowWideVectors(true);
}

TEST(PngWholeStream, StreamsZlibRefusesAreRefusedAsTheRowsRefuseThem)
{
    for (const RefusedStream& c : refusedStreams()) {
        SCOPED_TRACE(c.name);
        const Bytes png = pngOf(c.w, c.h, 2, c.stream);
        const HandedBytes input = HandedBytes::whole(ByteView(png));
        BitsBuffer byRows(c.w, c.h), whole(c.w, c.h), straight(c.w, c.h);
        int16_t depth = 0;
        EXPECT_EQ(decodePngByRows(input, nullptr, byRows, depth), StraightDecode::Failed);
        EXPECT_EQ(decodePngWhole(input, nullptr, whole, depth), std::nullopt);
        EXPECT_EQ(decodePngStraight(input, nullptr, straight, depth), StraightDecode::Failed);
    }
}

} // namespace
} // namespace tq
