// No metadata block reaches the picture library: every segment, chunk, tag
// or resource that carries only metadata is left out of the bytes the
// library reads, wherever it lies, so a file whose block would send the
// library's metadata reader past its buffer opens with its pixels.
#include "DecodeHere.h"
#include "program/ProgramContext.h"
#include "picturefiles/checks/MetadataStrip.h"
#include "picturefiles/decoder/ReadPicture.h"

#include "picturefiles/FormatFixtures.h"
#include "picturefiles/PictureFixtures.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace tq {
namespace {

using namespace testing;

// ---- Blocks and the files that carry them -----------------------------------

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}


// The TIFF part of an EXIF block whose first directory claims 65535
// entries and holds two: a reader that trusts the count runs far past it.
Bytes damagedTiffBlock()
{
    Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    addLE16(b, 0xFFFF);
    addLE16(b, 0x010F);   // the maker's name
    addLE16(b, 2);
    addLE32(b, 4);
    addText(b, "cam", 4);
    addLE16(b, 0x0112);   // the orientation
    addLE16(b, 3);
    addLE32(b, 1);
    addLE32(b, 1);
    addLE32(b, 0);
    return b;
}

Bytes damagedExifBlock()
{
    Bytes b = {'E', 'x', 'i', 'f', 0, 0};
    const Bytes tiff = damagedTiffBlock();
    b.insert(b.end(), tiff.begin(), tiff.end());
    return b;
}

// Where the entropy-coded data of the first scan of a JPEG stream ends.
size_t firstScanEnd(const Bytes& jpeg)
{
    size_t pos = 2;
    while (pos + 4 <= jpeg.size()) {
        const uint8_t marker = jpeg[pos + 1];
        const size_t length = getBE16(&jpeg[pos + 2]);
        pos += 2 + length;
        if (marker != 0xDA) continue;
        while (pos + 1 < jpeg.size() &&
               !(jpeg[pos] == 0xFF && jpeg[pos + 1] != 0 && (jpeg[pos + 1] < 0xD0 || jpeg[pos + 1] > 0xD7)))
            ++pos;
        return pos;
    }
    ADD_FAILURE() << "no scan";
    return jpeg.size();
}

Bytes baselineJpeg() { return savedByFreeImage(freeImageRgb(24, 16), FIF_JPEG, JPEG_QUALITYSUPERB); }
Bytes progressiveJpeg() { return progressiveJpegFile(24, 16); }

// A JNG whose colour stream is the given one (one JDAT chunk).
Bytes jngHolding(const Bytes& stream, bool progressive)
{
    const Bytes jng = jngFile(24, 16);
    Bytes out(jng.begin(), jng.begin() + 8);
    bool written = false;
    for (size_t pos = 8; pos + 12 <= jng.size();) {
        const size_t length = getBE32(&jng[pos]);
        const std::string type(reinterpret_cast<const char*>(&jng[pos + 4]), 4);
        Bytes data(jng.begin() + std::ptrdiff_t(pos + 8), jng.begin() + std::ptrdiff_t(pos + 8 + length));
        if (type == "JHDR") data[13] = progressive ? 8 : 0;   // the interlace method
        if (type == "JDAT") {
            if (!written) addChunk(out, "JDAT", stream);
            written = true;
        } else {
            addChunk(out, type.c_str(), data);
        }
        pos += 12 + length;
    }
    return out;
}

// The data of a JPEG thumbnail resource: its 28-byte head, then the JPEG.
Bytes thumbnailResource(const Bytes& jpeg)
{
    Bytes b;
    addBE32(b, 1);    // JPEG
    addBE32(b, 24);   // width
    addBE32(b, 16);   // height
    addBE32(b, 72);   // bytes a row
    addBE32(b, 72 * 16);
    addBE32(b, uint32_t(jpeg.size()));
    addBE16(b, 24);
    addBE16(b, 1);
    b.insert(b.end(), jpeg.begin(), jpeg.end());
    return b;
}

Bytes plainTiff() { return savedByFreeImage(freeImageRgb(24, 16), FIF_TIFF, TIFF_NONE); }

// A TIFF whose EXIF directory is the damaged block's first directory.
Bytes tiffWithDamagedExif()
{
    const Bytes tiff = plainTiff();
    const size_t ifd = getLE32(&tiff[4]);
    const size_t count = getLE16(&tiff[ifd]);
    // Where the damaged directory lands: after the copy of the first one.
    const size_t exifAt = ((tiff.size() + 1) & ~size_t(1)) + 2 + 12 * (count + 1) + 4;
    const Bytes block = damagedTiffBlock();
    return tiffWithEntry(tiff, 34665, uint32_t(exifAt), Bytes(block.begin() + 8, block.end()));
}

struct Carrier {
    const char* name;
    const char* ext;
    Bytes plain;     // the file without the block
    Bytes damaged;   // the same file carrying a damaged block
};

std::vector<Carrier> carriers()
{
    const Bytes baseline = baselineJpeg();
    const Bytes progressive = progressiveJpeg();
    const Bytes afterScan = insertedAt(progressive, firstScanEnd(progressive), segment(0xE1, damagedExifBlock()));
    const Bytes psd = psdByFreeImage(24, 16);
    const Bytes png = pngFile(24, 16);
    return {
        {"EXIF before the first scan of a JPEG", "jpg", baseline, insertedAt(baseline, 2, segment(0xE1, damagedExifBlock()))},
        {"EXIF after the first scan of a progressive JPEG", "jpg", progressive, afterScan},
        {"IPTC and a comment between the scans", "jpg", progressive,
         insertedAt(progressive, firstScanEnd(progressive),
                    segment(0xED, damagedTiffBlock()) + segment(0xFE, Bytes(40, 'c')))},
        {"the same stream as a JNG's colour", "jng", jngHolding(progressive, true), jngHolding(afterScan, true)},
        {"a Photoshop file's EXIF resource", "psd", psd, psdWithResource(psd, 1058, damagedTiffBlock())},
        {"a Photoshop file's JPEG thumbnail with a damaged EXIF block", "psd", psd,
         psdWithResource(psd, 1036, thumbnailResource(insertedAt(baseline, 2, segment(0xE1, damagedExifBlock()))))},
        {"a PNG's EXIF chunk", "png", png, pngWithChunk(png, "eXIf", damagedTiffBlock())},
        {"a TIFF's EXIF directory", "tif", plainTiff(), tiffWithDamagedExif()},
    };
}

// ---- The carriers open with their pixels ----------------------------------------

TEST(MetadataStrip, EveryCarrierOfADamagedBlockOpensWithThePixelsOfItsPlainFile)
{
    ScopedContext context;
    PictureTempDir dir;
    for (const Carrier& c : carriers()) {
        const std::string plain = dir.path(std::string("plain.") + c.ext);
        const std::string damaged = dir.path(std::string("damaged.") + c.ext);
        writeFile(plain, c.plain);
        writeFile(damaged, c.damaged);
        const DecodedPicture expected = decodedPicture(plain, c.ext);
        ASSERT_TRUE(expected.ok) << c.name;
        // Here, where a read past the block would show, and as the program
        // reads it, in a decoder process.
        const DecodedPicture here = decodedPicture(damaged, c.ext);
        ASSERT_TRUE(here.ok) << c.name;
        EXPECT_EQ(here.picture.bits, expected.picture.bits) << c.name;
        EXPECT_EQ(here.bitsPerPixel, expected.bitsPerPixel) << c.name;
        const OpenedPixels read = readPicture({damaged, c.ext, {}});
        ASSERT_TRUE(read.ok) << c.name << ": " << read.errorText;
        EXPECT_EQ(read.pixels, pixelsOf(expected.picture)) << c.name;
    }
}

// ---- What each walk leaves out ----------------------------------------------------

TEST(MetadataStrip, JpegKeepsOnlyTheSegmentsThePixelsNeed)
{
    const Bytes baseline = baselineJpeg();
    const Bytes app0 = segment(0xE0, Bytes(14, 'j'));
    const Bytes app14 = segment(0xEE, Bytes(12, 'a'));
    Bytes metadata;
    for (uint8_t m = 0xE1; m <= 0xEF; ++m)
        if (m != 0xEE) metadata = metadata + segment(m, Bytes(9, m));
    metadata = metadata + segment(0xFE, Bytes(5, 'c'));
    const Bytes head(baseline.begin(), baseline.begin() + 2);
    const Bytes rest(baseline.begin() + 2, baseline.end());

    // Before the scan, fill bytes between segments, and after the end of
    // the picture (never read).
    const Bytes kept = head + app0 + app14 + rest;
    const Bytes given = head + app0 + metadata + Bytes{0xFF, 0xFF} + app14 + metadata + rest + Bytes(7, 0x5A);
    EXPECT_EQ(jpegWithoutMetadata(given).joined(), kept);
    EXPECT_EQ(jpegWithoutMetadata(kept).joined(), kept) << "nothing to leave out";

    // Between the scans of a progressive stream, whose entropy-coded data
    // (stuffed bytes and restarts) goes through as it is.
    const Bytes progressive = progressiveJpeg();
    const size_t between = firstScanEnd(progressive);
    EXPECT_EQ(jpegWithoutMetadata(insertedAt(progressive, between, metadata)).joined(), progressive);
    // Stray bytes go with the segment they stand before, fill bytes with
    // the marker (after a scan too): the cut hands on what a second cut
    // would hand on, and no stray byte before a marker that is gone.
    const Bytes stray = {'s', 't', 'r'};
    EXPECT_EQ(jpegWithoutMetadata(insertedAt(progressive, 2, stray + segment(0xE1, Bytes(4, 1)))).joined(), progressive);
    EXPECT_EQ(jpegWithoutMetadata(insertedAt(progressive, between, Bytes{0xFF} + segment(0xE1, Bytes(4, 1)) + stray))
                  .joined(),
              insertedAt(progressive, between, stray));

    // Not a JPEG stream, or a segment that runs past the end: nothing
    // unwalked is handed on.
    EXPECT_TRUE(jpegWithoutMetadata(Bytes{0x89, 'P', 'N', 'G'}).empty());
    const Bytes cutShort = head + app0 + stray + Bytes{0xFF, 0xE1, 0x40, 0x00, 'E', 'x'};
    EXPECT_EQ(jpegWithoutMetadata(cutShort).joined(), head + app0);
}

TEST(MetadataStrip, ChunkedFilesLoseTheirTextExifAndTimeChunks)
{
    const Bytes png = pngFile(6, 4);
    const char* metadata[] = {"tEXt", "zTXt", "iTXt", "eXIf", "tIME"};
    Bytes many = png;
    for (const char* type : metadata) many = pngWithChunk(many, type, Bytes(10, 'm'));
    EXPECT_EQ(pngWithoutMetadata(many).joined(), png);
    // Chunks the picture needs, or that say how to show it, stay.
    const Bytes gamma = pngWithChunk(png, "gAMA", Bytes{0, 0, 0xB1, 0x8F});
    EXPECT_EQ(pngWithoutMetadata(gamma).joined(), gamma);
    // A chunk that runs past the end goes with the rest.
    Bytes cut = pngWithChunk(png, "tEXt", Bytes(10, 'm'));
    putBE32(&cut[33], 1000);
    EXPECT_EQ(pngWithoutMetadata(cut).joined(), Bytes(png.begin(), png.begin() + 33));

    // In a JNG the text goes, and each stream is cleaned where it was.
    const Bytes progressive = progressiveJpeg();
    const Bytes withText = jngHolding(insertedAt(progressive, 2, segment(0xE1, damagedExifBlock())), true);
    Bytes expected = jngHolding(progressive, true);
    EXPECT_EQ(jngWithoutMetadata(pngWithChunk(withText, "tEXt", Bytes(8, 't'))).joined(), expected);
}

TEST(MetadataStrip, PhotoshopFilesLoseTheirMetadataResourcesOnly)
{
    const Bytes psd = psdByFreeImage(6, 4);
    const Bytes resolution = psdWithResource(psd, 1005, Bytes(16, 1));
    Bytes many = resolution;
    for (const uint16_t id : std::initializer_list<uint16_t>{1028, 1033, 1036, 1058, 1059, 1060}) many = psdWithResource(many, id, Bytes(7, uint8_t(id)));
    EXPECT_EQ(psdWithoutMetadata(many).joined(), resolution);
    EXPECT_EQ(psdWithoutMetadata(resolution).joined(), resolution);
    EXPECT_TRUE(psdWithoutMetadata(Bytes(40, 0)).empty());
}

TEST(MetadataStrip, TiffDirectoriesAreWrittenAnewWithoutTheirMetadataEntries)
{
    const Bytes tiff = plainTiff();
    Bytes many = tiff;
    for (const uint16_t tag : std::initializer_list<uint16_t>{700, 33723, 34377, 34665, 34853, 37724, 40965}) many = tiffWithEntry(many, tag, 8);
    const Bytes out = tiffWithoutMetadata(many).joined();
    // The file's own bytes go on unchanged but for the header's link, which
    // names a new directory after them, on a word boundary ...
    ASSERT_GT(out.size(), many.size());
    EXPECT_TRUE(std::equal(many.begin() + 8, many.end(), out.begin() + 8)) << "no byte of the file is edited";
    const size_t ifd = getLE32(&out[4]);
    EXPECT_EQ(ifd, many.size() + many.size() % 2);
    // ... holding the plain file's entries, and the end of the chain.
    const size_t plainIfd = getLE32(&tiff[4]);
    const size_t count = getLE16(&tiff[plainIfd]);
    ASSERT_EQ(getLE16(&out[ifd]), count);
    ASSERT_EQ(out.size(), ifd + 2 + 12 * count + 4);
    EXPECT_TRUE(std::equal(out.begin() + std::ptrdiff_t(ifd + 2), out.begin() + std::ptrdiff_t(ifd + 2 + 12 * count),
                           tiff.begin() + std::ptrdiff_t(plainIfd + 2)));
    EXPECT_EQ(getLE32(&out[ifd + 2 + 12 * count]), 0u);
    EXPECT_EQ(tiffWithoutMetadata(tiff).joined(), tiff);
}

// A TIFF whose first directory is empty, with a second directory that
// overlaps it: leaving a metadata entry out of the second one where it
// lies would make the first hold a 4 x 3 picture no check walked. The file
// is refused, as it is without the metadata entry.
TEST(MetadataStrip, AnEmptyFirstDirectoryStaysEmpty)
{
    ScopedContext context;
    PictureTempDir dir;
    // The second directory D at 256: an XMP entry, an entry whose value's
    // high half (9) becomes the first directory's count once the XMP entry
    // is gone and the rest move up, then nine entries of a 4 x 3 grey
    // picture. The first directory E lies at 268, on the XMP entry's last
    // two bytes (0: empty); its link is D's second entry's tag and type:
    // 256, pointing at D.
    Bytes b(400, 0);
    b[0] = b[1] = 'I';
    putLE16(&b[2], 42);
    putLE32(&b[4], 268);
    for (size_t i = 0; i < 12; ++i) b[8 + i] = uint8_t(20 * i);   // the pixels
    size_t at = 256;
    putLE16(&b[at], 11);
    at += 2;
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        putLE16(&b[at], tag);
        putLE16(&b[at + 2], type);
        putLE32(&b[at + 4], count);
        putLE32(&b[at + 8], value);
        at += 12;
    };
    entry(700, 1, 4, 0);          // XMP, its value within the entry
    entry(256, 0, 1, 9u << 16);   // E's link, and E's count once moved
    for (const auto& [tag, type, value] : std::initializer_list<std::array<uint32_t, 3>>{
             {256, 3, 4}, {257, 3, 3}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1}, {273, 4, 8}, {277, 3, 1},
             {278, 3, 3}, {279, 4, 12}})
        entry(uint16_t(tag), uint16_t(type), 1, value);
    putLE32(&b[at], 0);
    const std::string path = dir.path("overlapping.tif");
    writeFile(path, b);

    EXPECT_FALSE(decodedPicture(path, "tif").ok);
    const OpenedPixels read = readPicture({path, "tif", {}});
    EXPECT_FALSE(read.ok) << read.pixels.width() << " x " << read.pixels.height();
}

} // namespace
} // namespace tq
