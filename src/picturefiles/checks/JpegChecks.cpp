#include "picturefiles/checks/JpegChecks.h"

#include "core/BitsBuffer.h"
#include "core/ByteOrder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace tq {

namespace {

// A progressive JPEG's scans each bring some coefficients (a band of the
// 64) of some components to some precision (their lowest bit sent); the
// decoder shows a file whose scans stop early, closed with an end marker,
// as what the scans so far held: blurred, or without colour. Such a file is
// whole only once every coefficient of every component of its frame has
// come to full precision.
// Start of frame: every C0 to CF but the Huffman table (C4), the
// arithmetic conditioning (CC) and the extension (C8) markers.
bool isFrameMarker(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

class ProgressiveScans {
public:
    // A start-of-frame segment: its marker, and its body of n bytes.
    void frame(uint8_t marker, const uint8_t* p, size_t n)
    {
        if (framed_) return;   // the first frame is the picture
        framed_ = true;
        progressive_ = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
        if (!progressive_ || n < 6) return;
        const size_t count = std::min<size_t>(p[5], (n - 6) / 3);
        for (size_t i = 0; i < count; ++i) components_.push_back({p[6 + 3 * i], {}});
        for (Component& c : components_) c.lowBit.fill(kNotSent);
    }
    // A start-of-scan segment's body of n bytes; false when it names a
    // component the frame does not hold or a band outside the 64.
    bool scan(const uint8_t* p, size_t n)
    {
        if (!progressive_) return true;
        if (n < 1 || n < 1 + 2 * size_t(p[0]) + 3) return false;
        const size_t count = p[0];
        const uint8_t first = p[1 + 2 * count], last = p[2 + 2 * count], low = p[3 + 2 * count] & 0x0F;
        if (first > last || last > 63) return false;
        for (size_t i = 0; i < count; ++i) {
            const auto c = std::find_if(components_.begin(), components_.end(),
                                        [id = p[1 + 2 * i]](const Component& k) { return k.id == id; });
            if (c == components_.end()) return false;
            std::fill(c->lowBit.begin() + first, c->lowBit.begin() + last + 1, low);
        }
        return true;
    }
    // Every coefficient of every component at full precision (or the
    // frame is not progressive).
    bool whole() const
    {
        return std::all_of(components_.begin(), components_.end(), [](const Component& c) {
            return std::all_of(c.lowBit.begin(), c.lowBit.end(), [](uint8_t bit) { return bit == 0; });
        });
    }

private:
    static constexpr uint8_t kNotSent = 0xFF;
    struct Component {
        uint8_t id;
        std::array<uint8_t, 64> lowBit;   // the lowest bit sent of each coefficient
    };
    bool framed_ = false;
    bool progressive_ = false;
    std::vector<Component> components_;
};

} // namespace

bool jpegStructureSound(ByteView b)
{
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    const uint8_t* const data = b.data();
    const size_t n = b.size();
    int scanCount = 0;
    ProgressiveScans scans;
    size_t pos = 2;
    for (;;) {
        // The next marker: stray bytes before it are skipped as the
        // decoder does, and any number of 0xFF fill bytes.
        const void* ff = pos < n ? std::memchr(data + pos, 0xFF, n - pos) : nullptr;
        if (!ff) return false;
        pos = size_t(static_cast<const uint8_t*>(ff) - data);
        while (pos < n && data[pos] == 0xFF) ++pos;
        if (pos >= n) return false;
        const uint8_t m = data[pos++];
        if (m == 0xD9) return scanCount > 0 && scans.whole();   // end of image; what follows is not ours
        if (m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD8)) continue;   // no length
        if (n - pos < 2) return false;
        const size_t len = getBE16(data + pos);
        if (len < 2 || n - pos < len) return false;
        if (isFrameMarker(m)) scans.frame(m, data + pos + 2, len - 2);
        if (m == 0xDA && !scans.scan(data + pos + 2, len - 2)) return false;
        pos += len;
        if (m != 0xDA) continue;
        // Start of scan: entropy-coded data runs to a marker that is
        // neither a stuffed 0xFF00 nor a restart.
        if (++scanCount > kMostJpegScans) return false;
        for (;;) {
            const void* next = pos < n ? std::memchr(data + pos, 0xFF, n - pos) : nullptr;
            if (!next) return false;
            size_t q = size_t(static_cast<const uint8_t*>(next) - data);
            const size_t marker = q;
            while (q < n && data[q] == 0xFF) ++q;
            if (q >= n) return false;
            if (data[q] == 0x00 || (data[q] >= 0xD0 && data[q] <= 0xD7)) {
                pos = q + 1;
                continue;
            }
            pos = marker;
            break;
        }
    }
}

std::optional<PictureSize> jpegFrameSize(ByteView b)
{
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
    const uint8_t* const data = b.data();
    const size_t n = b.size();
    for (size_t pos = 2;;) {
        const void* ff = pos < n ? std::memchr(data + pos, 0xFF, n - pos) : nullptr;
        if (!ff) return std::nullopt;
        pos = size_t(static_cast<const uint8_t*>(ff) - data);
        while (pos < n && data[pos] == 0xFF) ++pos;
        if (pos >= n) return std::nullopt;
        const uint8_t m = data[pos++];
        if (m == 0xD9 || m == 0xDA) return std::nullopt;   // no frame before the picture's data
        if (m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD8)) continue;
        if (n - pos < 2) return std::nullopt;
        const size_t len = getBE16(data + pos);
        if (len < 2 || n - pos < len) return std::nullopt;
        if (isFrameMarker(m)) {
            if (len < 7) return std::nullopt;
            return PictureSize{int(getBE16(data + pos + 5)), int(getBE16(data + pos + 3))};
        }
        pos += len;
    }
}

} // namespace tq
