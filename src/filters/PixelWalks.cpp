#include "filters/PixelWalks.h"

#include "filters/PointRows.h"

namespace tq {

// (Gathering the entries sixteen at a time is slower than this on the
// processors at hand.) Each pixel is read and written as one word, so no
// store can be taken for a change of the bytes still to be read.
FilterResult sumColours(cBitFilter& f, const std::array<uint32_t, kChannelSums>& colours, bool failIfNone)
{
    const uint32_t* entry = colours.data();
    return selectedWholePixels(f, 0, [=](int32_t, int32_t x0, int32_t x1, const uint8_t* s, uint8_t* d) {
        for (int32_t i = 0, n = x1 - x0 + 1; i < n; ++i) {
            const uint32_t p = loadPixel(s + 4 * i);
            const uint32_t e = entry[(p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)];
            if (e & kNoColour) {
                if (failIfNone) return false;
                storePixel(d + 4 * i, p);
            } else {
                storePixel(d + 4 * i, (e & kColourBytes) | (p & kMarkerByte));
            }
        }
        return true;
    });
}

BitsBuffer greyChannelTable(cBitFilter& f, const std::vector<uint8_t>& table)
{
    const uint8_t* t = table.data();
    return pointWholePixels(f, [=](int32_t, int32_t x0, int32_t x1, const uint8_t* s, uint8_t* d) {
        walkdetail::greyChannelRow(s, d, x1 - x0 + 1, t, kMarkerByte);
    });
}

BitsBuffer channelTables(cBitFilter& f, const ByteTable& tb, const ByteTable& tg, const ByteTable& tr)
{
    return pointWholePixels(f, [&](int32_t, int32_t x0, int32_t x1, const uint8_t* s, uint8_t* d) {
        walkdetail::tableRow(s, d, x1 - x0 + 1, tb, tg, tr, kMarkerByte);
    });
}

void channelTables(const PlainPair& p, const ByteTable& tb, const ByteTable& tg, const ByteTable& tr)
{
    pointRows(p, [&](const uint8_t* s, uint8_t* d, int32_t n) { walkdetail::tableRow(s, d, n, tb, tg, tr, 0); });
}

void greyTable(const PlainPair& p, const ByteTable& t)
{
    pointRows(p, [&](const uint8_t* s, uint8_t* d, int32_t n) { walkdetail::greyTableRow(s, d, n, t, 0); });
}

void greyChannelTable(const PlainPair& p, const std::vector<uint8_t>& table)
{
    const uint8_t* t = table.data();
    pointRows(p, [=](const uint8_t* s, uint8_t* d, int32_t n) { walkdetail::greyChannelRow(s, d, n, t, 0); });
}

} // namespace tq
