#include "picturefiles/decodes/OwnDecodes.h"

#include "core/PictureMemory.h"
#include "picturefiles/decodes/DdsPixels.h"
#include "picturefiles/decodes/TargaPixels.h"

#include <FreeImage.h>

#include <array>
#include <cstddef>
#include <algorithm>

namespace tq {

namespace {

// A w x h 8-bit image whose rows (top-down, from top, pitch apart) fill
// writes, over palette (blue, green, red, 0 in memory order) as it stands
// after fill; null when the picture is too large for the memory or fill
// fails.
template <class Fill>
FIBITMAP* paletteImage(int w, int h, const std::array<uint32_t, 256>& palette, Fill fill)
{
    if (!pictureFitsMemory(w, h)) return nullptr;
    FIBITMAP* dib = FreeImage_Allocate(w, h, 8);
    if (!dib) return nullptr;
    // The image keeps its rows bottom-up.
    uint8_t* top = FreeImage_GetScanLine(dib, h - 1);
    const std::ptrdiff_t pitch = -std::ptrdiff_t(FreeImage_GetPitch(dib));
    if (!fill(top, pitch)) {
        FreeImage_Unload(dib);
        return nullptr;
    }
    RGBQUAD* colours = FreeImage_GetPalette(dib);
    for (size_t i = 0; i < palette.size(); ++i) {
        colours[i].rgbBlue = uint8_t(palette[i]);
        colours[i].rgbGreen = uint8_t(palette[i] >> 8);
        colours[i].rgbRed = uint8_t(palette[i] >> 16);
        colours[i].rgbReserved = 0;
    }
    return dib;
}

// The program's own decode of file, when the plan that planFor makes of its
// first headBytes is not the library's (false then, dib untouched): dib
// receives the picture whose rows decode(plan, file, size, top, pitch)
// writes over palette, or null.
template <class Plan, class PlanFor, class Decode>
bool decodeHere(ByteView file, std::size_t headBytes, PlanFor planFor, const std::array<uint32_t, 256>& palette,
                Decode decode, FIBITMAP*& dib)
{
    const Plan plan = planFor(file.data(), std::min(file.size(), headBytes));
    if (plan.reader == Plan::Reader::Library) return false;
    dib = nullptr;
    if (plan.reader != Plan::Reader::Own) return true;
    dib = paletteImage(plan.width, plan.height, palette, [&](uint8_t* top, std::ptrdiff_t pitch) {
        return decode(plan, file.data(), file.size(), top, pitch);
    });
    return true;
}

} // namespace

bool decodeTargaHere(ByteView file, FIBITMAP*& dib, int& storedDepth)
{
    // The map (or the grey ramp) is laid with the pixels.
    std::array<uint32_t, 256> palette{};
    bool grey = false;
    const bool here = decodeHere<TargaPlan>(
        file, kTargaHeaderBytes, planTarga, palette,
        [&palette, &grey](const TargaPlan& plan, const uint8_t* bytes, std::size_t size, uint8_t* top,
                          std::ptrdiff_t pitch) {
            grey = plan.grey;
            return decodeTarga(plan, bytes, size, palette, top, pitch);
        },
        dib);
    if (here) storedDepth = grey ? 16 : 8;
    return here;
}

bool decodeLuminanceSurface(ByteView file, FIBITMAP*& dib)
{
    std::array<uint32_t, 256> grey{};
    for (uint32_t i = 0; i < 256; ++i) grey[i] = i | i << 8 | i << 16;
    return decodeHere<DdsLuminancePlan>(file, kDdsHeaderBytes, planDdsLuminance, grey, decodeDdsLuminance, dib);
}

} // namespace tq
