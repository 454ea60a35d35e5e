/*
 * Walks one PackBits row for the format checks, accepting it only when its runs fill rowBytes
 * exactly and read nothing at or past end.
 */
#include "picturefiles/checks/StructureCheck.h"

namespace tq {

bool packBitsRowSound(ByteView b, size_t& pos, size_t end, size_t rowBytes)
{
    size_t out = 0;
    while (out < rowBytes) {
        if (pos >= end) return false;
        const int n = int8_t(b[pos++]);
        if (n >= 0) {
            const size_t len = size_t(n) + 1;
            if (end - pos < len || rowBytes - out < len) return false;
            pos += len;
            out += len;
        } else if (n != -128) {
            // A count byte of -1 to -127 repeats the one byte after it 1 - n times (-3 gives 4),
            // while -128 consumes only itself.
            const size_t len = size_t(1 - n);
            if (end - pos < 1 || rowBytes - out < len) return false;
            pos += 1;
            out += len;
        }
    }
    return true;
}

} // namespace tq
