#include "picturefiles/decoder/ReadLimits.h"

#include "core/BitsBuffer.h"
#include "picturefiles/decoder/DecoderProcess.h"
#include "picturefiles/formats/PictureFormats.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace tq::decoders {

std::optional<PictureSize> claimedSides(const PictureFile& file, const PictureRequest& request)
{
    // Read, not mapped: a file shortened under a mapping would end the
    // program at the next read past its end. At most kHeaderBytes from
    // any offset, however far a header points.
    const auto bytesAt = [&file](uint64_t offset) {
        std::vector<uint8_t> bytes;
        if (offset >= file.size()) return bytes;
        bytes.resize(size_t(std::min<uint64_t>(file.size() - offset, kHeaderBytes)));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::pread(file.descriptor(), bytes.data() + got, bytes.size() - got, off_t(offset + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
        }
        bytes.resize(got);
        return bytes;
    };
    const std::vector<uint8_t> head = bytesAt(0);
    return headerSides(request, head, bytesAt);
}

std::chrono::seconds processorTimeFor(const std::optional<PictureSize>& claimed, uint64_t budget,
                                      uint64_t fileBytes)
{
    // The most pixels a picture within the budget has (4 bytes each), and
    // no side past the largest.
    const uint64_t side = uint64_t(kMaxPictureSide);
    const uint64_t most = std::min(budget / 4, side * side);
    uint64_t pixels = most;
    if (claimed && claimed->width >= 1 && claimed->height >= 1 && uint64_t(claimed->width) <= side &&
        uint64_t(claimed->height) <= side)
        pixels = std::min(most, uint64_t(claimed->width) * uint64_t(claimed->height));
    const uint64_t bytes = std::min<uint64_t>(fileBytes, uint64_t(1) << 50);
    const std::chrono::milliseconds time =
        kProcessorTimeBase +
        std::chrono::milliseconds(int64_t(uint64_t(kProcessorTimePerMegapixel.count()) * pixels / 1'000'000)) +
        std::chrono::milliseconds(int64_t(uint64_t(kProcessorTimePerFileMegabyte.count()) * bytes >> 20));
    return std::chrono::ceil<std::chrono::seconds>(time);
}

} // namespace tq::decoders
