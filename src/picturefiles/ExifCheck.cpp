#include "picturefiles/ExifCheck.h"

#include "core/ByteOrder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace tq {

namespace {

constexpr uint8_t kExifMark[6] = {'E', 'x', 'i', 'f', 0, 0};

// How many directories one segment's block may lead the walk through, the
// blocks of its thumbnails included. A camera writes five (the first, its
// EXIF, GPS and interoperability directories, the thumbnail's); a block
// that links more is taken for damaged, so a hostile one cannot make the
// walk slow.
constexpr size_t kMostDirectories = 32;
// How deep thumbnails may nest: the library reads a thumbnail's own EXIF
// blocks too, and their thumbnails.
constexpr int kMostThumbnailDepth = 3;

// Bytes per value of the field types 1 to 13 (byte, ASCII, short, long,
// rational, signed byte, undefined, signed short, signed long, signed
// rational, float, double, directory); 0 for any other type, whose entry
// the library does not read.
uint64_t typeBytes(uint32_t type)
{
    static constexpr std::array<uint8_t, 14> kBytes = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < kBytes.size() ? kBytes[type] : 0;
}

// Tags whose value is the offset of another directory.
constexpr uint32_t kExifDirectory = 0x8769;
constexpr uint32_t kGpsDirectory = 0x8825;
constexpr uint32_t kInteroperabilityDirectory = 0xA005;
// The camera maker's note, and the length of the longest maker's mark the
// library compares its start with.
constexpr uint32_t kMakerNote = 0x927C;
constexpr size_t kMostMakerMarkBytes = 22;
// The thumbnail's JPEG stream: its offset and its length, each read from
// the entry's value field as the library reads them.
constexpr uint32_t kThumbnailOffset = 0x0201;
constexpr uint32_t kThumbnailLength = 0x0202;

// Walks the segments of a JPEG stream from its start of image to its first
// scan or its end of image, handing each APP1 segment to
// app1(begin, dataBegin, end): begin at the first 0xFF of its marker, the
// data after the length field up to end. True when the walk reached the
// scan or the end of image inside the stream.
template <class App1>
bool walkJpegHead(const uint8_t* b, size_t n, App1 app1)
{
    if (n < 2 || b[0] != 0xFF || b[1] != 0xD8) return false;
    size_t pos = 2;
    for (;;) {
        // Stray bytes before a marker are skipped, as the decoder does, and
        // any number of fill bytes.
        const void* ff = pos < n ? std::memchr(b + pos, 0xFF, n - pos) : nullptr;
        if (!ff) return false;
        const size_t begin = size_t(static_cast<const uint8_t*>(ff) - b);
        pos = begin;
        while (pos < n && b[pos] == 0xFF) ++pos;
        if (pos >= n) return false;
        const uint8_t m = b[pos++];
        if (m == 0xDA || m == 0xD9) return true;
        if (m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD8)) continue;   // no length
        if (n - pos < 2) return false;
        const size_t len = getBE16(b + pos);
        if (len < 2 || n - pos < len) return false;
        if (m == 0xE1) app1(begin, pos + 2, pos + len);
        pos += len;
    }
}

bool exifSound(const uint8_t* d, size_t size, int depth, size_t& directoriesLeft);

// Every EXIF block before the first scan of a JPEG stream is sound.
bool jpegBlocksSound(const uint8_t* b, size_t n, int depth, size_t& directoriesLeft)
{
    bool sound = true;
    walkJpegHead(b, n, [&](size_t, size_t data, size_t end) {
        sound = sound && exifSound(b + data, end - data, depth, directoriesLeft);
    });
    return sound;
}

bool exifSound(const uint8_t* d, size_t size, int depth, size_t& directoriesLeft)
{
    // The library compares the whole mark before it looks at the length.
    if (size < sizeof kExifMark) return false;
    if (std::memcmp(d, kExifMark, sizeof kExifMark) != 0) return true;
    // Offsets count from the TIFF header that follows the mark.
    const uint8_t* t = d + sizeof kExifMark;
    const size_t n = size - sizeof kExifMark;
    if (n < 8) return false;
    bool big = false;
    if (t[0] == 'M' && t[1] == 'M') big = true;
    else if (t[0] != 'I' || t[1] != 'I') return false;
    const auto u16 = [&](size_t at) -> uint32_t { return big ? getBE16(t + at) : getLE16(t + at); };
    const auto u32 = [&](size_t at) -> uint32_t { return big ? getBE32(t + at) : getLE32(t + at); };
    if (u16(2) != 42) return false;

    std::vector<uint64_t> todo = {u32(4)};
    std::vector<uint64_t> seen;
    while (!todo.empty()) {
        const uint64_t dir = todo.back();
        todo.pop_back();
        if (std::find(seen.begin(), seen.end(), dir) != seen.end()) continue;   // a loop: walked already
        if (directoriesLeft == 0) return false;
        --directoriesLeft;
        seen.push_back(dir);
        // The entry count, the entries and the next link.
        if (dir > n || n - dir < 2) return false;
        const size_t count = u16(size_t(dir));
        const size_t entries = size_t(dir) + 2;
        if ((n - entries) / 12 < count || n - entries - 12 * count < 4) return false;
        uint64_t thumbnailAt = 0, thumbnailBytes = 0;
        for (size_t i = 0; i < count; ++i) {
            const size_t e = entries + 12 * i;
            const uint32_t tag = u16(e);
            if (tag == kThumbnailOffset) thumbnailAt = u32(e + 8);
            if (tag == kThumbnailLength) thumbnailBytes = u32(e + 8);
            const uint64_t unit = typeBytes(u16(e + 2));
            if (unit == 0) continue;
            const uint64_t bytes = unit * u32(e + 4);
            // A value of up to 4 bytes sits in the entry; a longer one at
            // the offset the entry holds.
            size_t value = e + 8;
            if (bytes > 4) {
                const uint64_t at = u32(e + 8);
                if (at > n || bytes > n - at) return false;
                value = size_t(at);
            }
            switch (tag) {
            case kExifDirectory:
            case kGpsDirectory:
            case kInteroperabilityDirectory:
                // The library takes the first four bytes of the value for
                // the offset, whatever the type says; 0 links nothing.
                if (const uint32_t link = u32(value)) todo.push_back(link);
                break;
            case kMakerNote:
                // The library compares the note's start with the marks of
                // the camera makers it knows, the longest 22 bytes.
                if (n - value < kMostMakerMarkBytes) return false;
                break;
            default: break;
            }
        }
        // The library decodes the thumbnail from inside the block, with
        // its own EXIF blocks.
        if (thumbnailAt != 0 && thumbnailBytes != 0) {
            if (thumbnailAt > n || thumbnailBytes > n - thumbnailAt) return false;
            if (depth >= kMostThumbnailDepth) return false;
            if (!jpegBlocksSound(t + thumbnailAt, size_t(thumbnailBytes), depth + 1, directoriesLeft)) return false;
        }
        if (const uint32_t next = u32(entries + 12 * count)) todo.push_back(next);
    }
    return true;
}

// Where the APP1 segments with unsound EXIF blocks lie in a JPEG stream,
// marker to end; reachedScan as walkJpegHead returns it.
std::vector<std::pair<size_t, size_t>> unsoundExifSegments(const uint8_t* b, size_t n, bool* reachedScan)
{
    std::vector<std::pair<size_t, size_t>> found;
    const bool reached = walkJpegHead(b, n, [&](size_t begin, size_t data, size_t end) {
        if (!exifBlockSound(b + data, end - data)) found.emplace_back(begin, end);
    });
    if (reachedScan) *reachedScan = reached;
    return found;
}

// The chunk check value (CRC-32 of the type and data).
uint32_t chunkCrc(const uint8_t* p, size_t n)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void putBE32(std::vector<uint8_t>& out, uint32_t v)
{
    out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

// The stream as chunks of the given type, each at most 2^30 bytes.
std::vector<uint8_t> asChunks(const char* type, const std::vector<uint8_t>& stream)
{
    constexpr size_t kMostChunkBytes = size_t(1) << 30;
    std::vector<uint8_t> out;
    for (size_t at = 0; at < stream.size(); at += kMostChunkBytes) {
        const size_t n = std::min(kMostChunkBytes, stream.size() - at);
        putBE32(out, uint32_t(n));
        const size_t typeAt = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), stream.begin() + long(at), stream.begin() + long(at + n));
        putBE32(out, chunkCrc(out.data() + typeAt, 4 + n));
    }
    return out;
}

} // namespace

bool exifBlockSound(const uint8_t* data, size_t size)
{
    size_t directoriesLeft = kMostDirectories;
    return exifSound(data, size, 0, directoriesLeft);
}

bool jpegHasUnsoundExif(const std::vector<uint8_t>& bytes, bool* reachedScan)
{
    return !unsoundExifSegments(bytes.data(), bytes.size(), reachedScan).empty();
}

std::vector<uint8_t> jpegWithoutUnsoundExif(const std::vector<uint8_t>& bytes)
{
    const auto cuts = unsoundExifSegments(bytes.data(), bytes.size(), nullptr);
    if (cuts.empty()) return {};
    std::vector<uint8_t> out;
    out.reserve(bytes.size());
    size_t from = 0;
    for (const auto& [begin, end] : cuts) {
        out.insert(out.end(), bytes.begin() + long(from), bytes.begin() + long(begin));
        from = end;
    }
    out.insert(out.end(), bytes.begin() + long(from), bytes.end());
    return out;
}

std::vector<uint8_t> jngWithoutUnsoundExif(const std::vector<uint8_t>& b)
{
    static const uint8_t kMng[8] = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static const uint8_t kJng[8] = {0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() < 8) return {};
    const bool mng = std::memcmp(b.data(), kMng, 8) == 0;
    if (!mng && std::memcmp(b.data(), kJng, 8) != 0) return {};

    // The chunks of the colour and the alpha stream (start and whole
    // length) up to the end of the first picture.
    struct Stream {
        const char* type;
        std::vector<std::pair<size_t, size_t>> chunks;
    };
    Stream streams[] = {{"JDAT", {}}, {"JDAA", {}}};
    for (size_t pos = 8; b.size() - pos >= 12;) {
        const uint64_t length = getBE32(&b[pos]);
        if (length > b.size() - pos - 12) break;
        const uint8_t* type = &b[pos + 4];
        for (Stream& s : streams)
            if (std::memcmp(type, s.type, 4) == 0) s.chunks.emplace_back(pos, size_t(12 + length));
        pos += 12 + size_t(length);
        if (std::memcmp(type, "IEND", 4) == 0 || (mng && std::memcmp(type, "MEND", 4) == 0)) break;
    }

    // Each stream that changes: written whole where its first chunk was,
    // its other chunks left out.
    struct Edit {
        size_t at, skip;
        std::vector<uint8_t> put;
    };
    std::vector<Edit> edits;
    for (const Stream& s : streams) {
        std::vector<uint8_t> stream;
        for (const auto& [at, whole] : s.chunks) stream.insert(stream.end(), b.begin() + long(at + 8), b.begin() + long(at + whole - 4));
        std::vector<uint8_t> cleaned = jpegWithoutUnsoundExif(stream);
        if (cleaned.empty()) continue;
        for (size_t i = 0; i < s.chunks.size(); ++i)
            edits.push_back({s.chunks[i].first, s.chunks[i].second, i == 0 ? asChunks(s.type, cleaned) : std::vector<uint8_t>{}});
    }
    if (edits.empty()) return {};
    std::sort(edits.begin(), edits.end(), [](const Edit& x, const Edit& y) { return x.at < y.at; });
    std::vector<uint8_t> out;
    out.reserve(b.size());
    size_t from = 0;
    for (const Edit& e : edits) {
        out.insert(out.end(), b.begin() + long(from), b.begin() + long(e.at));
        out.insert(out.end(), e.put.begin(), e.put.end());
        from = e.at + e.skip;
    }
    out.insert(out.end(), b.begin() + long(from), b.end());
    return out;
}

} // namespace tq
