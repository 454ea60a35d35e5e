// Room for bytes that a parser reads or writes, laid so that a step past
// its end is seen in every build: without AddressSanitizer, the room ends
// where a page the process may not touch begins, so a read or write one
// byte past it ends the process (a plain build has nothing else that would
// see it: the heap rounds a block up, and the byte past it is the
// allocator's); under AddressSanitizer, a heap block of exactly its size,
// whose edges the sanitizer watches on both sides. The fuzz targets hand
// their parsers the input in it (the replay, tests/fuzz/FuzzReplay.h) and
// take an inflate's output in it (PathTargets.cpp).
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define TQ_GUARDED_BY_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TQ_GUARDED_BY_SANITIZER 1
#endif
#endif

namespace tq::fuzzing {

class GuardedBytes {
public:
    explicit GuardedBytes(size_t n) : size_(n)
    {
#if !defined(TQ_GUARDED_BY_SANITIZER)
        const size_t page = size_t(::sysconf(_SC_PAGESIZE));
        const size_t pages = (n + page - 1) / page + 1;
        void* p = ::mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED && ::mprotect(static_cast<uint8_t*>(p) + (pages - 1) * page, page, PROT_NONE) == 0) {
            mapped_ = p;
            mappedBytes_ = pages * page;
            data_ = static_cast<uint8_t*>(p) + (pages - 1) * page - n;
            return;
        }
        if (p != MAP_FAILED) ::munmap(p, pages * page);
#endif
        heap_ = new uint8_t[n];
        data_ = heap_;
    }
    GuardedBytes(const uint8_t* bytes, size_t n) : GuardedBytes(n)
    {
        if (n > 0) std::memcpy(data_, bytes, n);
    }
    ~GuardedBytes()
    {
        if (mapped_) ::munmap(mapped_, mappedBytes_);
        delete[] heap_;
    }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    size_t size_;
    uint8_t* data_ = nullptr;
    uint8_t* heap_ = nullptr;
    void* mapped_ = nullptr;
    size_t mappedBytes_ = 0;
};

} // namespace tq::fuzzing
