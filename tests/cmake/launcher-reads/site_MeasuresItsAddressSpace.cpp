// A decoder's start reads a file of /proc before it confines itself.
// as: DecoderSandbox.cpp.o
#include <cstdint>
#include <cstdio>
namespace tq {
uint64_t addressSpaceNow()
{
    std::FILE* f = std::fopen("/proc/self/statm", "re");
    if (!f) return 0;
    unsigned long pages = 0;
    const int read = std::fscanf(f, "%lu", &pages);
    std::fclose(f);
    return read == 1 ? uint64_t(pages) * 4096 : 0;
}
}
