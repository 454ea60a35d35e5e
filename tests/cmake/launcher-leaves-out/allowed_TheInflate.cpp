/*
 * True when a stream longer than two bytes starts with 0x78.
 */
#include <cstddef>
#include <cstdint>
namespace tq {
struct ZlibFeeding;
bool zlibInflate(const uint8_t* stream, size_t n, const ZlibFeeding&)
{
    return n > 2 && stream[0] == 0x78;
}
}
