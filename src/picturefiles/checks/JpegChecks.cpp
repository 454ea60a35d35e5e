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

// The scans of a JPEG against its frame: the work they make the decoder do
// (each scan visits every block of each component it names, and decodes
// its band of coefficients there), and in a progressive one, whether every
// coefficient of every component has come to full precision.
class JpegScans {
public:
    // A start-of-frame segment: its marker, and its body of n bytes.
    void frame(uint8_t marker, const uint8_t* p, size_t n)
    {
        if (framed_) return;   // the first frame is the picture
        framed_ = true;
        progressive_ = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
        if (n < 6) return;
        const uint64_t height = getBE16(p + 1), width = getBE16(p + 3);
        const size_t count = std::min<size_t>(p[5], (n - 6) / 3);
        uint64_t hMost = 1, vMost = 1;
        for (size_t i = 0; i < count; ++i) {
            const uint8_t sampling = p[7 + 3 * i];
            Component c{p[6 + 3 * i], std::max(1u, unsigned(sampling >> 4)), std::max(1u, unsigned(sampling & 15)),
                        0, {}};
            c.lowBit.fill(kNotSent);
            hMost = std::max<uint64_t>(hMost, c.h);
            vMost = std::max<uint64_t>(vMost, c.v);
            components_.push_back(c);
        }
        // A component's blocks: its samples (the frame's, scaled by its
        // sampling against the largest) in blocks of 8 x 8.
        for (Component& c : components_) {
            const uint64_t across = (width * c.h + hMost - 1) / hMost, down = (height * c.v + vMost - 1) / vMost;
            c.blocks = (across + 7) / 8 * ((down + 7) / 8);
            blocks_ += c.blocks;
        }
        greyBlocks_ = (width + 7) / 8 * ((height + 7) / 8);
    }
    // A start-of-scan segment's body of n bytes; false when it names a
    // component the frame does not hold or a band outside the 64 (a
    // progressive frame's), or when the scans so far make more work than
    // the costliest sound script.
    bool scan(const uint8_t* p, size_t n)
    {
        if (n < 1 || n < 1 + 2 * size_t(p[0]) + 3) return !progressive_;
        const size_t count = p[0];
        const uint8_t first = p[1 + 2 * count], last = p[2 + 2 * count], low = p[3 + 2 * count] & 0x0F;
        if (progressive_ && (first > last || last > 63)) return false;
        // A sequential scan brings every coefficient of its components.
        const uint64_t band = progressive_ ? uint64_t(last - first + 1) : 64;
        for (size_t i = 0; i < count; ++i) {
            const auto c = std::find_if(components_.begin(), components_.end(),
                                        [id = p[1 + 2 * i]](const Component& k) { return k.id == id; });
            if (c == components_.end()) {
                if (progressive_) return false;
                continue;
            }
            work_ += c->blocks * (band + kJpegScanBlockCost);
            if (progressive_) std::fill(c->lowBit.begin() + first, c->lowBit.begin() + last + 1, low);
        }
        return work_ <= kMostWorkAtABlock * blocks_;
    }
    // Every coefficient of every component at full precision (or the
    // frame is not progressive).
    bool whole() const
    {
        return !progressive_ || std::all_of(components_.begin(), components_.end(), [](const Component& c) {
            return std::all_of(c.lowBit.begin(), c.lowBit.end(), [](uint8_t bit) { return bit == 0; });
        });
    }
    // The work so far in walks over a grey picture of the frame's sides
    // (at least one).
    int walks() const
    {
        const uint64_t walk = greyBlocks_ * (64 + kJpegScanBlockCost);
        if (walk == 0) return 1;
        return int(std::clamp<uint64_t>((work_ + walk - 1) / walk, 1, uint64_t(kMostJpegWalks)));
    }

private:
    static constexpr uint8_t kNotSent = 0xFF;
    struct Component {
        uint8_t id;
        unsigned h, v;   // its sampling
        uint64_t blocks;
        std::array<uint8_t, 64> lowBit;   // the lowest bit sent of each coefficient
    };
    bool framed_ = false;
    bool progressive_ = false;
    std::vector<Component> components_;
    // The work the costliest sound script makes at a block.
    static constexpr uint64_t kMostWorkAtABlock = uint64_t(kMostJpegPasses) * 64 * (1 + kJpegScanBlockCost);
    uint64_t blocks_ = 0;       // every component's
    uint64_t greyBlocks_ = 0;   // a grey picture's of the frame's sides
    uint64_t work_ = 0;         // blocks times band and a block's cost, summed over the scans
};

// Walks the marker segments from the start of image as the decoder does,
// into scans; true when it came to an end-of-image marker after a scan
// with every scan sound.
bool walkJpeg(ByteView b, JpegScans& scans)
{
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    const uint8_t* const data = b.data();
    const size_t n = b.size();
    bool scanned = false;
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
        if (m == 0xD9) return scanned;   // end of image; what follows is not ours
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
        scanned = true;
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

} // namespace

bool jpegStructureSound(ByteView b)
{
    JpegScans scans;
    return walkJpeg(b, scans) && scans.whole();
}

std::optional<PictureSize> jpegSides(ByteView b)
{
    std::optional<PictureSize> sides = jpegFrameSize(b);
    if (!sides) return sides;
    JpegScans scans;
    walkJpeg(b, scans);
    sides->passes = scans.walks();
    return sides;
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
