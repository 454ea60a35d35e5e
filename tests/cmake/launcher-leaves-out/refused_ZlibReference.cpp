/*
 * True only when Adler checking is requested and the first byte is 0x78.
 */
#include <cstddef>
#include <cstdint>
namespace tq {
struct ZlibFeeding;
bool zlibTakesAsFed(const uint8_t* stream, const ZlibFeeding&, bool checkAdler)
{
    return checkAdler && stream[0] == 0x78;
}
}
