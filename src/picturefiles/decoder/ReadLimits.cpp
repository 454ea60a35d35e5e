#include "picturefiles/decoder/ReadLimits.h"

#include "core/BitsBuffer.h"
#include "picturefiles/decoder/DecoderProcess.h"
#include "picturefiles/formats/PictureFormats.h"

#include <algorithm>

namespace tq::decoders {

std::optional<PictureSize> claimedSides(const PictureFile& file, const PictureRequest& request)
{
    // The mapping the decode reads through too: the pages the readers walk
    // come in once. A file shortened under it ends the decoder, which costs
    // that one file.
    return headerSides(request, file.bytes());
}

std::chrono::seconds processorTimeFor(const std::optional<PictureSize>& claimed, uint64_t budget,
                                      uint64_t fileBytes)
{
    // The most pixels a picture within the budget has (4 bytes each), and
    // no side past the largest.
    const uint64_t side = uint64_t(kMaxPictureSide);
    const uint64_t most = std::min(budget / 4, side * side);
    uint64_t pixels = most;
    uint64_t passes = uint64_t(kMostJpegWalks);
    if (claimed && claimed->width >= 1 && claimed->height >= 1 && uint64_t(claimed->width) <= side &&
        uint64_t(claimed->height) <= side) {
        pixels = std::min(most, uint64_t(claimed->width) * uint64_t(claimed->height));
        passes = uint64_t(std::clamp(claimed->passes, 1, kMostJpegWalks));
    }
    const uint64_t bytes = std::min<uint64_t>(fileBytes, uint64_t(1) << 50);
    const uint64_t perMegapixel = uint64_t(kProcessorTimePerMegapixel.count()) +
                                  uint64_t(kProcessorTimePerMegapixelPass.count()) * (passes - 1);
    const std::chrono::milliseconds time =
        kProcessorTimeBase + std::chrono::milliseconds(int64_t(perMegapixel * pixels / 1'000'000)) +
        std::chrono::milliseconds(int64_t(uint64_t(kProcessorTimePerFileMegabyte.count()) * bytes >> 20));
    return std::chrono::ceil<std::chrono::seconds>(time);
}

std::chrono::seconds allowanceFor(const ToldSides& told, uint64_t budget, uint64_t fileBytes,
                                  std::chrono::seconds fixed)
{
    if (fixed.count() > 0) return fixed;
    if (!told.told) return kHeaderProcessorTime;
    // Sides the program could not read earn what a small picture does: a
    // format it has no reader of its own for is a rare one, and its file's
    // bytes still earn their share.
    return processorTimeFor(told.sides ? told.sides : PictureSize{1, 1}, budget, fileBytes);
}

std::chrono::seconds mostProcessorTimeFor(uint64_t budget, uint64_t fileBytes, std::chrono::seconds fixed)
{
    return fixed.count() > 0 ? fixed : processorTimeFor(std::nullopt, budget, fileBytes);
}

std::chrono::milliseconds unwatchedLimitFor(const ToldSides& told, uint64_t budget, uint64_t fileBytes,
                                            std::chrono::seconds fixed, std::chrono::milliseconds fixedLimit)
{
    if (fixedLimit.count() > 0) return fixedLimit;
    if (fixed.count() > 0) return kUnwatchedTimeFactor * fixed;
    // The least a picture earns, one of a single pixel, until sides are
    // told (and where none are: allowanceFor).
    const std::optional<PictureSize> sides = told.told && told.sides ? told.sides : PictureSize{1, 1};
    return kUnwatchedTimeFactor * processorTimeFor(sides, budget, fileBytes);
}

} // namespace tq::decoders
