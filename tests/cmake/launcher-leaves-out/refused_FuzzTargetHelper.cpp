/*
 * True when the input is non-empty and its first byte is nonzero.
 */
#include <cstddef>
#include <cstdint>
namespace tq::fuzzing {
bool mended(const uint8_t* s, size_t n) { return n > 0 && s[0] != 0; }
}
