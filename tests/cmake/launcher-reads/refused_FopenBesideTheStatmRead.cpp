// An object whose one function may open a file of /proc by its name: a new
// function beside it that opens another file is refused, and the allowed
// one is not.
// as: DecoderSandbox.cpp.o
// names: fopen\nin tq::headOfPicture(
// spares: in tq::addressSpaceNow(
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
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
std::vector<uint8_t> headOfPicture(const std::string& path)
{
    std::vector<uint8_t> head(16);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    head.resize(std::fread(head.data(), 1, head.size(), f));
    std::fclose(f);
    return head;
}
}
