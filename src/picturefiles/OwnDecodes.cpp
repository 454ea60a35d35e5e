#include "picturefiles/OwnDecodes.h"

#include "core/PictureMemory.h"
#include "picturefiles/DdsPixels.h"
#include "picturefiles/StructureCheck.h"
#include "picturefiles/TargaPixels.h"
#include "platform/PictureFiles.h"

#include <FreeImage.h>

#include <array>
#include <cstddef>
#include <vector>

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

// The plan that planFor makes of the file's first headBytes, and the whole
// file in bytes when the plan is Own.
template <class Plan, class PlanFor>
Plan planFile(const std::string& path, std::size_t headBytes, PlanFor planFor, std::vector<uint8_t>& bytes)
{
    if (!readRegularFile(path, bytes, headBytes)) return Plan{};
    const Plan plan = planFor(bytes.data(), bytes.size());
    if (plan.reader == Plan::Reader::Own && !readFileBytes(path, bytes)) return Plan{Plan::Reader::Refused};
    return plan;
}

} // namespace

bool decodeColourMappedTarga(const std::string& path, FIBITMAP*& dib)
{
    std::vector<uint8_t> bytes;
    const TargaPlan plan = planFile<TargaPlan>(path, kTargaHeaderBytes, planTarga, bytes);
    if (plan.reader == TargaPlan::Reader::Library) return false;
    dib = nullptr;
    if (plan.reader != TargaPlan::Reader::Own) return true;
    std::array<uint32_t, 256> palette{};
    dib = paletteImage(plan.width, plan.height, palette, [&](uint8_t* top, std::ptrdiff_t pitch) {
        return decodeTarga(plan, bytes.data(), bytes.size(), palette, top, pitch);
    });
    return true;
}

bool decodeLuminanceSurface(const std::string& path, FIBITMAP*& dib)
{
    std::vector<uint8_t> bytes;
    const DdsLuminancePlan plan = planFile<DdsLuminancePlan>(path, kDdsHeaderBytes, planDdsLuminance, bytes);
    if (plan.reader == DdsLuminancePlan::Reader::Library) return false;
    dib = nullptr;
    if (plan.reader != DdsLuminancePlan::Reader::Own) return true;
    std::array<uint32_t, 256> grey{};
    for (uint32_t i = 0; i < 256; ++i) grey[i] = i | i << 8 | i << 16;
    dib = paletteImage(plan.width, plan.height, grey, [&](uint8_t* top, std::ptrdiff_t pitch) {
        return decodeDdsLuminance(plan, bytes.data(), bytes.size(), top, pitch);
    });
    return true;
}

} // namespace tq
