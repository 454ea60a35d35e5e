// The one way a picture file comes in: readPicture and its halves, on the
// program's decoders (or a test's, put in their place).
#include "picturefiles/decoder/ReadPicture.h"

#include "picturefiles/decoder/DecoderParts.h"
#include "picturefiles/PictureFile.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace tq {

namespace {

std::atomic<DecoderPool*> placed{nullptr};

DecoderPool& programPool()
{
    // Made once and kept to the end, when it is ended (its processes, not
    // the object: a thread may read as the program leaves). However the
    // program ends, its launcher and decoders end with it (DecoderProcess.h).
    static DecoderPool* const pool = [] {
        auto* made = new DecoderPool();
        std::atexit([] { programPool().end(); });
        return made;
    }();
    return *pool;
}

} // namespace

void startPictureDecoders()
{
    decoders::rememberOwnExecutable();
    (void)programPool();
}

DecoderPool& pictureDecoders()
{
    if (DecoderPool* p = placed.load()) return *p;
    return programPool();
}

ScopedPictureDecoders::ScopedPictureDecoders(DecoderPool& pool) : previous_(placed.exchange(&pool)) {}

ScopedPictureDecoders::~ScopedPictureDecoders() { placed.store(previous_); }

OpenedPixels readPicture(const PictureRequest& request) { return pictureDecoders().decode(request); }

std::optional<PictureSize> readPictureSides(const PictureRequest& request)
{
    return pictureDecoders().sidesOf(request);
}

std::vector<std::optional<PictureSize>> readPicturesSides(const std::vector<PictureRequest>& requests)
{
    DecoderPool& pool = pictureDecoders();
    std::vector<std::optional<PictureSize>> sides;
    sides.reserve(requests.size());
    const size_t together = readsSideBySide();
    for (size_t first = 0; first < requests.size(); first += together) {
        const size_t end = std::min(requests.size(), first + together);
        std::vector<DecoderPool::Pending> asked;
        for (size_t i = first; i < end; ++i) asked.push_back(pool.sendForSides(requests[i]));
        for (DecoderPool::Pending& pending : asked) sides.push_back(pool.receiveSides(pending));
    }
    return sides;
}

size_t readsSideBySide()
{
    // The processors this process may run on (a user's or a test's taskset
    // leaves it fewer than the machine has), counted once.
    static const size_t cores = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        return ::sched_getaffinity(0, sizeof set, &set) == 0 ? size_t(CPU_COUNT(&set)) : size_t(1);
    }();
    return std::clamp(cores, kLeastReadsSideBySide, kMostReadsSideBySide);
}

struct PictureReading::Sent {
    DecoderPool& pool;
    DecoderPool::Pending pending;
};

PictureReading::PictureReading(const PictureRequest& request)
{
    DecoderPool& pool = pictureDecoders();
    sent_ = std::make_unique<Sent>(Sent{pool, pool.send(request)});
}

PictureReading::~PictureReading() = default;
PictureReading::PictureReading(PictureReading&& other) noexcept = default;
PictureReading& PictureReading::operator=(PictureReading&& other) noexcept = default;

bool PictureReading::answered() { return !sent_ || sent_->pool.answered(sent_->pending); }

int PictureReading::changes() { return sent_ ? sent_->pool.changes(sent_->pending) : -1; }

OpenedPixels PictureReading::take()
{
    if (!sent_) return refusedPicture();
    OpenedPixels opened = sent_->pool.receive(sent_->pending);
    sent_.reset();
    return opened;
}

PictureRequest pictureBytesRequest(std::span<const uint8_t> bytes, const std::string& ext)
{
    PictureRequest request;
    request.ext = ext;
    request.bytes = PictureBytes::hold(bytes);
    // Without them it names no file either, and is refused.
    if (request.bytes) request.path = "picture." + ext;
    return request;
}

} // namespace tq
