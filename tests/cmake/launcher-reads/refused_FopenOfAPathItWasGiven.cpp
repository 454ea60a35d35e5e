// A new reader by name, whatever it is called: the rule is the call.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
namespace tq {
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
