/*
 * Whether a stream longer than two bytes begins with 0x78, checked through a local class kept out
 * of line.
 */
#include <cstddef>
#include <cstdint>
namespace tq {
namespace {
class Walk {
public:
    [[gnu::noinline]] bool takes(const uint8_t* s, size_t n) const { return n > 2 && s[0] == 0x78; }
};
}
bool walkCaseTakes(const uint8_t* s, size_t n) { return Walk().takes(s, n); }
}
