#include "picturefiles/decoder/SharedPixels.h"

#include "picturefiles/decoder/DecoderProcess.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>

// Older C library headers lack the collapse advice the kernel has taken
// since 6.1.
#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif

namespace tq {

namespace {

// A block of kLargeBlock or more is made of huge pages where it is
// prepared; the program takes in a handed block of kPopulatedWhole or more
// in one call.
using decoders::kHugePage;
using decoders::kLargeBlock;
using decoders::kPopulatedWhole;

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// The seals of every block handed over: its size, for good.
constexpr int kHandOverSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;
// A block of small pages is sealed against writes as well (SharedPixels.h).
constexpr int kUnwritableSeals = kHandOverSeals | F_SEAL_WRITE;

// Maps every page of a mapping in one call rather than one fault a page.
// Only a hint: where the system will not, the pages come in as touched.
void populate(uint8_t* bytes, size_t size) { ::madvise(bytes, size, MADV_POPULATE_WRITE); }

size_t pageSize() { return size_t(::sysconf(_SC_PAGESIZE)); }

size_t roundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

// The bytes a memory file for n bytes of pixels takes: whole huge pages
// for a large block, so that its last part is not left in small ones.
size_t fileBytesFor(size_t n) { return n >= kLargeBlock ? roundUp(n, kHugePage) : roundUp(n, pageSize()); }

// A mapping of the first size bytes of fd, read and write, shared (or
// private: the caller's writes its own copies of the pages), that
// starts on a huge page's boundary when it is large (a huge page of the file can
// only be mapped whole at such an address). Null when it cannot be mapped.
uint8_t* mapAligned(int fd, size_t size, int sharing = MAP_SHARED)
{
    const size_t slack = size >= kLargeBlock ? kHugePage : 0;
    void* room = ::mmap(nullptr, size + slack, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED) return nullptr;
    const uintptr_t start = uintptr_t(room);
    const uintptr_t at = slack ? roundUp(start, kHugePage) : start;
    void* mapped = ::mmap(reinterpret_cast<void*>(at), size, PROT_READ | PROT_WRITE, sharing | MAP_FIXED, fd, 0);
    if (mapped == MAP_FAILED) {
        ::munmap(room, size + slack);
        return nullptr;
    }
    if (at > start) ::munmap(room, at - start);
    const uintptr_t end = at + size;
    if (start + size + slack > end) ::munmap(reinterpret_cast<void*>(end), start + size + slack - end);
    return static_cast<uint8_t*>(mapped);
}

// Takes in the pages of part of a block, as huge pages where the system
// gives them. Only a hint: where the system will not, the block keeps small
// pages, or takes its pages in as they are written.
void preparePages(uint8_t* bytes, size_t size)
{
    for (size_t at = 0; at < size; at += kHugePage) {
        const size_t n = std::min(kHugePage, size - at);
        ::madvise(bytes + at, n, MADV_COLLAPSE);
        populate(bytes + at, n);
    }
}

// What keeps a mapping, unmapped with the last buffer that holds it, and
// the thread that prepares its pages beside the decode, which ends first.
class Mapping {
public:
    Mapping(uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
    ~Mapping()
    {
        if (preparing_.joinable()) preparing_.join();
        ::munmap(bytes_, size_);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    // Takes in the block's pages (preparePages). A large block's first huge
    // page is taken in at once and the rest on a thread beside the decode,
    // in the order a decode writes rows: the decode writes far slower than
    // pages are taken in, so the thread keeps ahead of it, and the clearing
    // of the block's pages (a tenth of a 12 MP JPEG's time) leaves the
    // decode's way. Where no thread can be had, the rest is taken in here.
    void prepare()
    {
        if (size_ < kLargeBlock) {
            populate(bytes_, size_);
            return;
        }
        preparePages(bytes_, kHugePage);
        if (size_ == kHugePage) return;
        try {
            preparing_ = std::thread(preparePages, bytes_ + kHugePage, size_ - kHugePage);
        } catch (const std::system_error&) {
            preparePages(bytes_ + kHugePage, size_ - kHugePage);
        }
    }

private:
    uint8_t* bytes_;
    size_t size_;
    std::thread preparing_;
};

std::optional<BitsBuffer> bufferOn(std::shared_ptr<Mapping> owner, uint8_t* bytes, int w, int h)
{
    try {
        return BitsBuffer::onBlock(w, h, bytes, std::move(owner));
    } catch (const std::length_error&) {
        return std::nullopt;
    }
}



} // namespace

int makePixelsFile() { return ::memfd_create("tq-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING); }

std::optional<BitsBuffer> makeSharedPixels(int made, int w, int h)
{
    if (made < 0 || w < 0 || h < 0 || w > kMaxPictureSide || h > kMaxPictureSide) return std::nullopt;
    const size_t n = BitsBuffer::byteSizeFor(w, h);
    const size_t size = fileBytesFor(n);
    // Emptied first: a block made again starts from fresh pages.
    if (::ftruncate(made, 0) != 0 || ::ftruncate(made, off_t(size)) != 0) return std::nullopt;
    if (size >= kLargeBlock) {
        // A collapse needs a page in each huge page to start from: one byte
        // each, written through the file, so that no small page is mapped
        // here first.
        const uint8_t zero = 0;
        for (size_t at = 0; at < size; at += kHugePage) {
            if (::pwrite(made, &zero, 1, off_t(at)) != 1) return std::nullopt;
        }
    }
    uint8_t* bytes = mapAligned(made, size);
    if (!bytes) return std::nullopt;
    auto mapping = std::make_shared<Mapping>(bytes, size);
    mapping->prepare();
    return bufferOn(std::move(mapping), bytes, w, h);
}

uint64_t mostPixelsFileBytes(uint64_t budget)
{
    // 4 w h bytes of pixels fit the budget; the margins add 16 (w + h) + 64,
    // most when one side is the longest a picture may have.
    const uint64_t side = uint64_t(kMaxPictureSide);
    const uint64_t pixels = std::min(budget, 4 * side * side);
    return fileBytesFor(size_t(pixels + 16 * (2 * side) + 64));
}

bool sealSharedPixels(int fd)
{
    // Its size from its end (a decoder's allow-list has no stat).
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size < 0) return false;
    // The kernel refuses a write seal while any writable mapping of the
    // block is left (EBUSY): such a block is handed over sealed in size
    // only, and the program waits for this process's end instead.
    if (size_t(size) < kLargeBlock && ::fcntl(fd, F_ADD_SEALS, kUnwritableSeals) == 0) return true;
    return ::fcntl(fd, F_ADD_SEALS, kHandOverSeals) == 0;
}

bool sealedAgainstWrites(int fd)
{
    const int seals = ::fcntl(fd, F_GET_SEALS);
    return seals >= 0 && (seals & kUnwritableSeals) == kUnwritableSeals;
}

std::optional<HandedPixels> mapSharedPixels(int fd, int w, int h)
{
    if (w < 0 || h < 0 || w > kMaxPictureSide || h > kMaxPictureSide) return std::nullopt;
    const size_t n = BitsBuffer::byteSizeFor(w, h);
    struct stat st {};
    // The block a decoder makes for the picture, exactly: a longer one would
    // be memory the program holds for nothing.
    const size_t size = fileBytesFor(n);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || uint64_t(st.st_size) != size)
        return std::nullopt;
    const int seals = ::fcntl(fd, F_GET_SEALS);
    if (seals < 0 || (seals & kHandOverSeals) != kHandOverSeals) return std::nullopt;
    // Seals are never taken off: a block of small pages sealed against
    // writes stays as it is now whatever its maker does, and the program's
    // own writes land in private copies of the pages they touch. A large
    // block so sealed is refused: copies of its pages would take a small
    // page's fault each and hold the picture twice.
    const bool unwritable = (seals & kUnwritableSeals) == kUnwritableSeals;
    if (unwritable && size >= kLargeBlock) return std::nullopt;
    uint8_t* bytes = mapAligned(fd, size, unwritable ? MAP_PRIVATE : MAP_SHARED);
    if (!bytes) return std::nullopt;
    // A picture of a few huge pages (a thumbnail's) is read only in part:
    // its pages come in as they are read.
    if (size >= kPopulatedWhole) populate(bytes, size);
    std::optional<BitsBuffer> buffer = bufferOn(std::make_shared<Mapping>(bytes, size), bytes, w, h);
    if (!buffer) return std::nullopt;
    return HandedPixels{std::move(*buffer), unwritable};
}

} // namespace tq
