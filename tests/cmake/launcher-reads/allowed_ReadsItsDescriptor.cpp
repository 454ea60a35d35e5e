// What a decoder does with the file it is handed: its descriptor.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
namespace tq {
uint64_t firstBytes(int fd, uint8_t* into, size_t n)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) return 0;
    void* m = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (m != MAP_FAILED) ::munmap(m, size_t(st.st_size));
    const ssize_t got = ::pread(fd, into, n, 0);
    std::FILE* f = ::fdopen(::dup(fd), "rb");
    if (f) std::fclose(f);
    return got > 0 ? uint64_t(got) : 0;
}
}
