#include "picturefiles/decodes/PictureLoader.h"

#include "core/PictureMemory.h"
#include "picturefiles/decodes/BmpPixels.h"
#include "picturefiles/PictureBudget.h"
#include "picturefiles/decodes/DecodedPixels.h"
#include "picturefiles/decodes/PlatformReader.h"
#include "picturefiles/checks/BitmapChecks.h"
#include "picturefiles/checks/GifChecks.h"
#include "picturefiles/checks/RareChecks.h"
#include "platform/PictureFiles.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace tq {

namespace {

// Whether the reader takes the file for an X pixmap.
bool startsAsXpm(ByteView file) { return file.size() >= 9 && std::memcmp(file.data(), "/* XPM */", 9) == 0; }

// Row y's words 0xAARRGGBB into d, in memory order blue, green, red, with
// the fourth byte 0.
void copyRowWithoutAlpha(const uint32_t* s, int width, uint8_t* d)
{
    uint32_t* o = reinterpret_cast<uint32_t*>(d);
    for (int x = 0; x < width; ++x) o[x] = s[x] & 0x00FFFFFFu;
}

// The columns or rows [from, to) of a side of n that a GIF's first
// picture covers.
struct Covered {
    int from = 0, to = 0;
    Covered(int64_t at, int64_t count, int n)
        : from(int(std::clamp<int64_t>(at, 0, n))), to(int(std::clamp<int64_t>(at + count, from, n)))
    {
    }
};

// Row y of a GIF's screen as the reader decoded it into d, black (0) where
// its first picture does not cover the screen: the reader paints that part
// in a background colour it may read from memory the file never set (two
// reads of one file then differ, and the picture shows what that memory
// held), and the GIF decode (GifPicture.h) leaves it black, so a file
// comes out the same by either.
void copyCoveredRow(const uint32_t* s, int width, const Covered& columns, bool rowCovered, uint8_t* d)
{
    uint32_t* o = reinterpret_cast<uint32_t*>(d);
    if (!rowCovered) {
        std::fill(o, o + width, 0u);
        return;
    }
    std::fill(o, o + columns.from, 0u);
    copyRowWithoutAlpha(s + columns.from, columns.to - columns.from, d + 4 * size_t(columns.from));
    std::fill(o + columns.to, o + width, 0u);
}

// A Windows bitmap whose pixels BmpPixels decodes instead of the platform
// reader (BmpPixels.h says which), with the bytes its plan reads.
struct OwnBitmap {
    BmpPlan plan;
    ByteView file;
    BmpRowDecoder rows;
};

// Platform for any file that is not such a bitmap (only its first bytes are
// read then); Refused for one that is but cannot be decoded: unsound, cut
// short, or too large for the memory.
BmpPlan::Reader readOwnBitmap(ByteView file, OwnBitmap& own)
{
    own.plan = planBmp(file.data(), std::min<size_t>(file.size(), kBmpPlanBytes));
    if (own.plan.reader != BmpPlan::Reader::Own) return own.plan.reader;
    if (!pictureFitsMemory(own.plan.width, own.plan.height)) return BmpPlan::Reader::Refused;
    // Up to the end of the last line: the palette and the pixels lie before it.
    const uint64_t need =
        std::min<uint64_t>(file.size(), own.plan.pixelOffset + own.plan.stride * uint64_t(own.plan.height));
    own.file = file.first(size_t(need));
    if (!own.rows.start(own.plan, own.file.data(), own.file.size())) return BmpPlan::Reader::Refused;
    return BmpPlan::Reader::Own;
}

} // namespace

std::optional<BitsBuffer> loadPlatformPixels(ByteView file, int* depth, const PixelsMaker& make)
{
    // A w x h buffer of make's whose row y writeRow writes; nothing when the
    // memory cannot be had.
    const auto written = [&make, depth](int w, int h, int storedDepth, const auto& writeRow) -> std::optional<BitsBuffer> {
        BitsBuffer bits;
        try {
            bits = make(w, h);
        } catch (const std::bad_alloc&) {
            return std::nullopt;
        } catch (const std::length_error&) {
            return std::nullopt;
        }
        bits.writeRows(writeRow);
        if (depth) *depth = storedDepth;
        return bits;
    };
    OwnBitmap own;
    switch (readOwnBitmap(file, own)) {
    case BmpPlan::Reader::Refused:
        return std::nullopt;
    case BmpPlan::Reader::Own:
        return written(own.plan.width, own.plan.height, own.plan.bitsPerPixel,
                       [&own](int y, uint8_t* d) { own.rows.row(y, d); });
    case BmpPlan::Reader::Platform:
        break;
    }
    PlatformPictureReader* reader = platformReader();
    if (!reader) return std::nullopt;
    std::optional<BitsBuffer> pixels;
    const auto fits = [](int w, int h) { return pictureFitsMemory(w, h); };
    // The reader goes by content: a file that starts as a GIF is read as
    // one, its first picture placed on the screen where its descriptor says
    // (the screen grown to hold it when it claims no rows or columns); a GIF
    // with no descriptor covers nothing.
    const bool gif = file.size() >= 4 && std::memcmp(file.data(), "GIF8", 4) == 0;
    const GifPlace place = gif ? gifFirstPlace(file).value_or(GifPlace{}) : GifPlace{};
    reader->decode(file.data(), file.size(), kMaxPictureSide, fits,
                   [&](int w, int h, int storedDepth, const PlatformPictureReader::Row& row) {
                       if (!gif) {
                           pixels = written(w, h, storedDepth,
                                            [&row, w](int y, uint8_t* d) { copyRowWithoutAlpha(row(y), w, d); });
                           return;
                       }
                       const Covered columns(place.left, place.width, w), rows(place.top, place.height, h);
                       pixels = written(w, h, storedDepth, [&](int y, uint8_t* d) {
                           copyCoveredRow(row(y), w, columns, y >= rows.from && y < rows.to, d);
                       });
                   });
    return pixels;
}

std::optional<PictureSize> platformPictureSize(ByteView file)
{
    // The reader decodes a GIF onto its logical screen, but tells the size
    // of its first picture when the screen is many times larger.
    if (file.size() >= 10 && std::memcmp(file.data(), "GIF8", 4) == 0 && getLE16(&file[6]) > 0 &&
        getLE16(&file[8]) > 0)
        return PictureSize{getLE16(&file[6]), getLE16(&file[8])};
    // Its X pixmap reader tells no size.
    if (startsAsXpm(file)) return xpmSides(file);
    PlatformPictureReader* reader = platformReader();
    if (!reader) return std::nullopt;
    const std::optional<PlatformPictureReader::Sides> sides = reader->size(file.data(), file.size());
    if (!sides) return std::nullopt;
    return PictureSize{sides->width, sides->height};
}

namespace {

// Whether the reader knows every colour name: it shows a name it does not
// know as black, so the names are laid out as the pixels of an X pixmap of
// their own, and each must come out in a colour other than black unless it
// names black.
bool xpmNamesKnown(const std::vector<std::string>& names)
{
    if (names.empty()) return true;
    // Each name keyed by as many characters (of 64) as its count needs, in
    // lines of up to 256 pixels, the last one filled up with the first.
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    int cpp = 1;
    for (size_t reach = 64; reach < names.size(); reach *= 64) ++cpp;
    const auto keyOf = [cpp](size_t i) {
        std::string key;
        for (int k = 0; k < cpp; ++k, i /= 64) key += kDigits[i % 64];
        return key;
    };
    const size_t w = std::min<size_t>(names.size(), 256), h = (names.size() + w - 1) / w;
    std::string xpm = "/* XPM */\nstatic char *t[] = {\n\"";
    for (const size_t v : {w, h, names.size(), size_t(cpp)}) xpm.append(std::to_string(v)).append(" ");
    xpm.append("\",\n");
    for (size_t i = 0; i < names.size(); ++i)
        xpm.append("\"").append(keyOf(i)).append(" c ").append(names[i]).append("\",\n");
    for (size_t y = 0; y < h; ++y) {
        xpm += '"';
        for (size_t x = 0; x < w; ++x) xpm += keyOf(y * w + x < names.size() ? y * w + x : 0);
        xpm += "\",\n";
    }
    xpm += "};\n";
    PlatformPictureReader* reader = platformReader();
    bool known = false;
    if (reader)
        reader->decodeAs(reinterpret_cast<const uint8_t*>(xpm.data()), xpm.size(), "xpm",
                         [&](int width, int height, int, const PlatformPictureReader::Row& row) {
                             if (width != int(w) || height != int(h)) return;
                             known = true;
                             for (size_t i = 0; i < names.size() && known; ++i) {
                                 // Black, opaque: 0xFF000000.
                                 const uint32_t c = row(int(i / w))[i % w];
                                 const std::string& name = names[i];
                                 if (c == 0xFF000000u && name != "black" && name != "gray0" && name != "grey0")
                                     known = false;
                             }
                         });
    return known;
}

// The platform reader fills the missing lines of a cut-short Windows
// bitmap or GIF with black or the background and calls it a picture, and
// shows an X pixmap's colour it cannot name as black; the reader goes by
// content, so the check does too.
bool platformPictureSound(ByteView file)
{
    if (file.size() < 4) return true;   // the reader refuses it itself
    if (file[0] == 'B' && file[1] == 'M') return bmpStructureSound(file);
    if (std::memcmp(file.data(), "GIF8", 4) == 0) return gifStructureSound(file);
    if (startsAsXpm(file)) {
        const std::optional<std::vector<std::string>> names = xpmColourNames(file);
        return names && xpmNamesKnown(*names);
    }
    return true;
}

// Why the picture the file claims to hold cannot be opened here (a side
// past the largest, or one too large for the memory); nothing when nothing
// stands against it.
std::optional<PictureRefusal> platformRefusal(ByteView file)
{
    const auto claimed = platformPictureSize(file);
    if (!claimed) return std::nullopt;
    return pictureSizeRefusal(claimed->width, claimed->height);
}

// The depth to tell of a picture the platform reader decoded: it widens what
// it decodes (a 24-bit bitmap or any GIF comes out in 32 bits), so the
// file's own depth, where its headers tell it, is the one.
int platformDepth(ByteView file, int decoded)
{
    const int stored = storedBitsPerPixel(file);
    return stored > 0 ? stored : decoded;
}

} // namespace

OpenedPixels decodeThroughPlatformLoader(ByteView file, const PixelsMaker& make)
{
    // A process that could not have the reader (its module missing, or not
    // the program's: decoder/PlatformReaderModule.h) still reads the
    // bitmaps the program decodes itself; anything else it names the part
    // that is missing for, rather than take the file for damaged.
    if (!platformReader()) {
        OwnBitmap own;
        if (readOwnBitmap(file, own) == BmpPlan::Reader::Platform)
            return refusedPicture(PictureRefusal{PictureRefusal::Kind::PartMissing});
    }
    const std::optional<PictureRefusal> refusal = platformRefusal(file);
    std::optional<BitsBuffer> pixels;
    int depth = 0;
    if (!refusal && platformPictureSound(file)) {
        pixels = loadPlatformPixels(file, &depth, make);
        depth = platformDepth(file, depth);
    }
    return openedPixels(std::move(pixels), int16_t(depth), refusal.value_or(PictureRefusal{}));
}

void preparePlatformLoader()
{
    if (PlatformPictureReader* reader = platformReader()) reader->prepare();
}

} // namespace tq
