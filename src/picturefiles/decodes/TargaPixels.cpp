#include "picturefiles/decodes/TargaPixels.h"

#include "core/BitsBuffer.h"
#include "core/ByteOrder.h"

namespace tq {

namespace {

constexpr uint8_t kColourMapped = 1;
constexpr uint8_t kColourMappedRunLength = 9;
constexpr uint8_t kGrey = 3;
constexpr uint8_t kGreyRunLength = 11;

bool sideOk(int v) { return v >= 1 && v <= kMaxPictureSide; }

bool entryBitsOk(uint32_t bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

uint64_t entryBytes(uint32_t bits) { return (uint64_t(bits) + 7) / 8; }

// A 5-bit channel over 0..255, its bits repeated from the top down: 31
// becomes 255, 16 becomes 132.
uint32_t widen5(uint32_t v) { return (v << 3) | (v >> 2); }

// The colour of the map entry at p, blue, green, red, 0 in memory order.
uint32_t entryColour(const uint8_t* p, uint32_t bits)
{
    if (bits == 15 || bits == 16) {
        const uint32_t v = getLE16(p);
        return widen5(v & 31) | widen5((v >> 5) & 31) << 8 | widen5((v >> 10) & 31) << 16;
    }
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

// Lays the indices of the stored lines, in the order the file keeps them,
// onto the picture's rows, checking each against the map.
class IndexSink {
public:
    IndexSink(const TargaPlan& plan, const std::array<bool, 256>& inMap, uint8_t* top, std::ptrdiff_t pitch)
        : plan_(plan), inMap_(inMap), top_(top), pitch_(pitch)
    {
        startLine();
    }
    // False for an index outside the map; never called past the last line.
    bool put(uint8_t index)
    {
        if (!inMap_[index]) return false;
        *at_ = index;
        at_ += step_;
        if (++x_ == plan_.width) {
            x_ = 0;
            ++line_;
            if (line_ < plan_.height) startLine();
        }
        return true;
    }

private:
    void startLine()
    {
        const int y = plan_.topDown ? line_ : plan_.height - 1 - line_;
        at_ = top_ + std::ptrdiff_t(y) * pitch_ + (plan_.rightToLeft ? plan_.width - 1 : 0);
        step_ = plan_.rightToLeft ? -1 : 1;
    }
    const TargaPlan& plan_;
    const std::array<bool, 256>& inMap_;
    uint8_t* top_;
    std::ptrdiff_t pitch_;
    uint8_t* at_ = nullptr;
    std::ptrdiff_t step_ = 1;
    int x_ = 0;
    int line_ = 0;
};

} // namespace

TargaPlan planTarga(const uint8_t* b, std::size_t n)
{
    TargaPlan plan;
    if (n < kTargaHeaderBytes) return plan;
    const uint8_t type = b[2], mapType = b[1], depth = b[16], descriptor = b[17];
    const bool mapped = type == kColourMapped || type == kColourMappedRunLength;
    plan.grey = (type == kGrey || type == kGreyRunLength) && depth == 16;
    if (!mapped && !plan.grey) return plan;
    plan.reader = TargaPlan::Reader::Refused;
    plan.runLength = type == kColourMappedRunLength || type == kGreyRunLength;
    plan.mapFirst = getLE16(b + 3);
    plan.mapLength = mapType == 1 ? getLE16(b + 5) : 0;
    plan.entryBits = b[7];
    plan.width = getLE16(b + 12);
    plan.height = getLE16(b + 14);
    plan.rightToLeft = (descriptor & 0x10) != 0;
    plan.topDown = (descriptor & 0x20) != 0;
    // Lines stored interleaved (the descriptor's top two bits) are not
    // decoded here.
    if ((descriptor & 0xC0) != 0 || mapType > 1) return plan;
    if (mapped && (mapType != 1 || plan.mapLength == 0 || !entryBitsOk(plan.entryBits) || depth != 8)) return plan;
    if (!sideOk(plan.width) || !sideOk(plan.height)) return plan;
    plan.mapOffset = kTargaHeaderBytes + b[0];
    plan.pixelOffset = plan.mapOffset + uint64_t(plan.mapLength) * entryBytes(plan.entryBits);
    plan.reader = TargaPlan::Reader::Own;
    return plan;
}

bool decodeTarga(const TargaPlan& plan, const uint8_t* file, std::size_t size, std::array<uint32_t, 256>& palette,
                 uint8_t* top, std::ptrdiff_t pitch)
{
    if (plan.reader != TargaPlan::Reader::Own || !sideOk(plan.width) || !sideOk(plan.height)) return false;
    if (plan.mapLength > 0xFFFF || plan.mapFirst > 0xFFFF) return false;
    if (!plan.grey && (!entryBitsOk(plan.entryBits) || plan.mapLength == 0)) return false;
    const uint64_t entry = entryBytes(plan.entryBits);
    if (plan.mapOffset > size || plan.mapLength * entry > size - plan.mapOffset) return false;
    if (plan.pixelOffset != plan.mapOffset + plan.mapLength * entry) return false;

    std::array<bool, 256> inMap{};
    if (plan.grey) {
        for (uint32_t i = 0; i < 256; ++i) palette[i] = i | i << 8 | i << 16;
        inMap.fill(true);
    } else {
        // An 8-bit index reaches only the entries that stand for 0..255.
        palette.fill(0);
        const uint8_t* map = file + plan.mapOffset;
        for (uint32_t i = 0; i < plan.mapLength && plan.mapFirst + i < 256; ++i) {
            palette[plan.mapFirst + i] = entryColour(map + i * entry, plan.entryBits);
            inMap[plan.mapFirst + i] = true;
        }
    }

    // A pixel is an index, or a grey byte and an alpha byte; the first byte
    // is what shows.
    const uint64_t pixelBytes = plan.grey ? 2 : 1;
    IndexSink sink(plan, inMap, top, pitch);
    const uint64_t total = uint64_t(plan.width) * uint64_t(plan.height);
    const uint8_t* p = file + plan.pixelOffset;
    uint64_t left = size - plan.pixelOffset;
    if (!plan.runLength) {
        if (left / pixelBytes < total) return false;
        for (uint64_t i = 0; i < total; ++i)
            if (!sink.put(p[i * pixelBytes])) return false;
        return true;
    }
    // Packets: a header byte whose low seven bits count one less than the
    // pixels it stands for, then one pixel repeated (top bit set) or that
    // many pixels. A packet may run on into the next line, never past the
    // picture.
    for (uint64_t done = 0; done < total;) {
        if (left < 1 + pixelBytes) return false;
        const uint8_t head = *p++;
        --left;
        const uint64_t count = (head & 0x7Fu) + 1u;
        const bool run = (head & 0x80u) != 0;
        if (count > total - done || (!run && left / pixelBytes < count)) return false;
        for (uint64_t i = 0; i < count; ++i)
            if (!sink.put(p[run ? 0 : i * pixelBytes])) return false;
        const uint64_t used = (run ? 1 : count) * pixelBytes;
        p += used;
        left -= used;
        done += count;
    }
    return true;
}

} // namespace tq
