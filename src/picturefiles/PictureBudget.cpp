#include "picturefiles/PictureBudget.h"

#include "core/BitsBuffer.h"
#include "core/PictureMemory.h"

namespace tq {
namespace {

std::string tooLargeText(const char* lead, int64_t w, int64_t h)
{
    const uint64_t mb = 1024 * 1024;
    return std::string(lead) + ": " + std::to_string(w) + " x " + std::to_string(h) + " pixels need " +
           std::to_string((pictureMemoryNeed(w, h) + mb - 1) / mb) + " MB of memory, more than the " +
           std::to_string(pictureMemoryBudget() / mb) + " MB this computer can spare for one picture.";
}

} // namespace

std::string pictureTooLargeToOpenText(int64_t w, int64_t h)
{
    // A side past the program's largest is the reason whatever the memory.
    if (w > kMaxPictureSide || h > kMaxPictureSide)
        return "This picture is too large to open: " + std::to_string(w) + " x " + std::to_string(h) +
               " pixels; a side may have at most " + std::to_string(kMaxPictureSide) + " pixels.";
    return tooLargeText("This picture is too large to open", w, h);
}

std::string pictureTooLargeToMakeText(int64_t w, int64_t h)
{
    return tooLargeText("The new picture would be too large", w, h);
}
} // namespace tq
