#include "picturefiles/checks/PngChecks.h"

#include "core/BitsBuffer.h"
#include "core/ByteOrder.h"
#include "picturefiles/checks/JpegChecks.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tq {

namespace {

constexpr uint8_t kMng[8] = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t kJng[8] = {0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

} // namespace

std::optional<PictureSize> pngSides(ByteView b)
{
    // The signature, then the header chunk's length (13) and type: the
    // sides open its data.
    if (b.size() < 24 || std::memcmp(b.data(), kPng, 8) != 0 || getBE32(&b[8]) != 13 ||
        std::memcmp(&b[12], "IHDR", 4) != 0)
        return std::nullopt;
    return PictureSize{getBE32(&b[16]), getBE32(&b[20])};
}

bool pngChunksWhole(ByteView b)
{
    if (b.size() < 8 || std::memcmp(b.data(), kPng, 8) != 0) return false;
    for (uint64_t at = 8; b.size() - at >= 12;) {
        const uint64_t length = getBE32(&b[size_t(at)]);
        if (length > b.size() - at - 12) return false;
        if (std::memcmp(&b[size_t(at) + 4], "IEND", 4) == 0) return true;
        at += 12 + length;
    }
    return false;
}

std::optional<PictureSize> mngSides(ByteView b)
{
    // The signature, then the header chunk's length and type: the sides
    // open its data.
    if (b.size() < 24) return std::nullopt;
    const bool mng = std::memcmp(b.data(), kMng, 8) == 0 && std::memcmp(&b[12], "MHDR", 4) == 0;
    const bool jng = std::memcmp(b.data(), kJng, 8) == 0 && std::memcmp(&b[12], "JHDR", 4) == 0;
    if (!mng && !jng) return std::nullopt;
    return PictureSize{getBE32(&b[16]), getBE32(&b[20])};
}

bool mngStructureSound(ByteView b)
{
    if (b.size() < 8) return false;
    const bool mng = std::memcmp(b.data(), kMng, 8) == 0;
    const bool jng = std::memcmp(b.data(), kJng, 8) == 0;
    if (!mng && !jng) return false;
    const char* header = mng ? "MHDR" : "JHDR";
    size_t pos = 8;
    bool first = true;
    // The first picture's JPEG streams, its colour's and its alpha's, each
    // its chunks' data end to end: the reader hands them to its JPEG reader,
    // which no check would see otherwise, so they are held to the JPEG
    // check (its scans above all) as a JPEG file is.
    std::vector<uint8_t> colour, alpha;
    // Length, type, data, then a four-byte check value.
    while (pos + 12 <= b.size()) {
        const uint64_t length = getBE32(&b[pos]);
        const uint8_t* type = &b[pos + 4];
        if (length > 0x7FFFFFFF || length > b.size() - pos - 12) return false;   // data and check inside
        if (first && std::memcmp(type, header, 4) != 0) return false;
        first = false;
        // The end of the first picture, or of the stream: what follows may
        // be missing.
        if (std::memcmp(type, "IEND", 4) == 0 || (mng && std::memcmp(type, "MEND", 4) == 0))
            return (colour.empty() || jpegStructureSound(colour)) && (alpha.empty() || jpegStructureSound(alpha));
        const uint8_t* data = &b[pos + 8];
        if (std::memcmp(type, "JDAT", 4) == 0) colour.insert(colour.end(), data, data + length);
        if (std::memcmp(type, "JDAA", 4) == 0) alpha.insert(alpha.end(), data, data + length);
        pos += 12 + size_t(length);
    }
    return false;   // no closing chunk inside the file
}

} // namespace tq
