#include "picturefiles/checks/MetadataStrip.h"

#include "core/ByteOrder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

namespace tq {

namespace {

using Bytes = std::vector<uint8_t>;

void append(Bytes& out, ByteView b, size_t from, size_t to)
{
    out.insert(out.end(), b.begin() + std::ptrdiff_t(from), b.begin() + std::ptrdiff_t(to));
}

void append(HandedBytes& out, ByteView b, size_t from, size_t to) { out.keep(b.subspan(from, to - from)); }

void appendBE32(Bytes& out, uint32_t v)
{
    out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

// ---- JPEG -----------------------------------------------------------------

// APP1 to APP13, APP15 and comments carry only metadata; APP0 (JFIF) and
// APP14 (the colour transform) tell the decoder how to read the pixels.
bool metadataMarker(uint8_t m) { return (m >= 0xE1 && m <= 0xED) || m == 0xEF || m == 0xFE; }

// Where the entropy-coded data that starts at pos ends: at the first
// marker that is neither a stuffed 0xFF nor a restart, fill bytes before it
// included (or at n), as the structure check walks it.
size_t scanEnd(ByteView b, size_t pos)
{
    const size_t n = b.size();
    while (pos < n) {
        const void* ff = std::memchr(b.data() + pos, 0xFF, n - pos);
        if (!ff) return n;
        const size_t marker = size_t(static_cast<const uint8_t*>(ff) - b.data());
        size_t next = marker;
        while (next < n && b[next] == 0xFF) ++next;
        if (next >= n) return n;
        if (b[next] == 0x00 || (b[next] >= 0xD0 && b[next] <= 0xD7)) {
            pos = next + 1;
            continue;
        }
        return marker;
    }
    return n;
}

// ---- Chunked files (PNG, JNG, MNG) -----------------------------------------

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

// The stream as chunks of the given type, each at most 2^30 bytes.
void appendAsChunks(Bytes& out, const char* type, const Bytes& stream)
{
    constexpr size_t kMostChunkBytes = size_t(1) << 30;
    for (size_t at = 0; at == 0 || at < stream.size(); at += kMostChunkBytes) {
        const size_t n = std::min(kMostChunkBytes, stream.size() - at);
        appendBE32(out, uint32_t(n));
        const size_t typeAt = out.size();
        out.insert(out.end(), type, type + 4);
        append(out, stream, at, at + n);
        appendBE32(out, chunkCrc(out.data() + typeAt, 4 + n));
    }
}

// The chunks that carry only metadata, in every chunked format.
bool metadataChunk(std::string_view type)
{
    return type == "tEXt" || type == "zTXt" || type == "iTXt" || type == "eXIf" || type == "tIME";
}

struct Chunk {
    size_t at;     // its length field
    size_t size;   // the whole chunk: length, type, data, check value
    std::string_view type;
};

// The chunks after the signature, up to the first that runs past the end
// (that one and everything after it are not walked).
std::vector<Chunk> chunksOf(ByteView b)
{
    std::vector<Chunk> chunks;
    for (size_t pos = 8; b.size() - pos >= 12;) {
        const uint64_t length = getBE32(&b[pos]);
        if (length > b.size() - pos - 12) break;
        const size_t size = 12 + size_t(length);
        chunks.push_back({pos, size, std::string_view(reinterpret_cast<const char*>(&b[pos + 4]), 4)});
        pos += size;
    }
    return chunks;
}

// ---- TIFF -----------------------------------------------------------------

constexpr uint32_t kMetadataTags[] = {700, 33723, 34377, 34665, 34853, 37724, 40965};

bool metadataTag(uint32_t tag) { return std::find(std::begin(kMetadataTags), std::end(kMetadataTags), tag) != std::end(kMetadataTags); }

// The field layout of a TIFF file, classic or big.
struct TiffLayout {
    bool little;
    bool big;
    size_t countBytes() const { return big ? 8 : 2; }
    size_t entryBytes() const { return big ? 20 : 12; }
    size_t offsetBytes() const { return big ? 8 : 4; }

    uint64_t read(ByteView b, size_t at, size_t bytes) const
    {
        uint64_t v = 0;
        for (size_t i = 0; i < bytes; ++i) {
            const uint64_t byte = b[at + (little ? i : bytes - 1 - i)];
            v |= byte << (8 * i);
        }
        return v;
    }
    void write(Bytes& b, size_t at, size_t bytes, uint64_t v) const
    {
        for (size_t i = 0; i < bytes; ++i) b[at + (little ? i : bytes - 1 - i)] = uint8_t(v >> (8 * i));
    }
};

} // namespace

HandedBytes jpegWithoutMetadata(ByteView b)
{
    const size_t n = b.size();
    if (n < 2 || b[0] != 0xFF || b[1] != 0xD8) return {};
    HandedBytes out;
    append(out, b, 0, 2);
    size_t pos = 2;
    while (pos < n) {
        const void* ff = std::memchr(b.data() + pos, 0xFF, n - pos);
        if (!ff) break;
        const size_t at = size_t(static_cast<const uint8_t*>(ff) - b.data());
        size_t m = at;
        while (m < n && b[m] == 0xFF) ++m;
        if (m >= n) break;
        const uint8_t marker = b[m];
        const size_t begin = m - 1;
        size_t end = m + 1;   // a marker without a length
        if (!(marker == 0xD9 || marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))) {
            if (n - (m + 1) < 2) break;
            const size_t length = getBE16(&b[m + 1]);
            if (length < 2 || length > n - (m + 1)) break;
            end = m + 1 + length;
        }
        // Stray bytes before a marker go through as they are (the decoder
        // skips them), but only with a segment handed on: bytes before one
        // the walk cannot follow were not seen whole, and those before one
        // left out would stand before nothing, or before the wrong marker.
        // Of a run of fill bytes one is kept.
        if (!metadataMarker(marker)) {
            append(out, b, pos, at);
            append(out, b, begin, end);
        }
        pos = end;
        if (marker == 0xD9) break;
        if (marker == 0xDA) {
            const size_t data = scanEnd(b, pos);
            append(out, b, pos, data);
            pos = data;
        }
    }
    return out;
}

HandedBytes pngWithoutMetadata(ByteView b)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() < 8 || std::memcmp(b.data(), kSignature, 8) != 0) return {};
    const std::vector<Chunk> chunks = chunksOf(b);
    const size_t walked = chunks.empty() ? 8 : chunks.back().at + chunks.back().size;
    const bool leaveOut = walked != b.size() ||
                          std::any_of(chunks.begin(), chunks.end(), [](const Chunk& c) { return metadataChunk(c.type); });
    if (!leaveOut) return HandedBytes::whole(b);
    HandedBytes out;
    append(out, b, 0, 8);
    for (const Chunk& c : chunks)
        if (!metadataChunk(c.type)) append(out, b, c.at, c.at + c.size);
    return out;
}

HandedBytes jngWithoutMetadata(ByteView b)
{
    static const uint8_t kMng[8] = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static const uint8_t kJng[8] = {0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() < 8 || (std::memcmp(b.data(), kMng, 8) != 0 && std::memcmp(b.data(), kJng, 8) != 0)) return {};
    const std::vector<Chunk> chunks = chunksOf(b);
    Bytes out;
    out.reserve(b.size());
    append(out, b, 0, 8);
    // A picture's colour (JDAT) and alpha (JDAA) streams may each span
    // several chunks: each is gathered whole, cleaned, and written where
    // its first chunk was, up to the picture's end (IEND).
    for (size_t i = 0; i < chunks.size();) {
        size_t end = i;
        while (end < chunks.size() && chunks[end].type != "IEND") ++end;
        end = std::min(end + 1, chunks.size());
        Bytes streams[2];
        const char* kStreamTypes[2] = {"JDAT", "JDAA"};
        for (size_t k = i; k < end; ++k)
            for (int s = 0; s < 2; ++s)
                if (chunks[k].type == kStreamTypes[s]) append(streams[s], b, chunks[k].at + 8, chunks[k].at + chunks[k].size - 4);
        bool written[2] = {false, false};
        for (size_t k = i; k < end; ++k) {
            const Chunk& c = chunks[k];
            bool stream = false;
            for (int s = 0; s < 2; ++s) {
                if (c.type != kStreamTypes[s]) continue;
                stream = true;
                if (!written[s]) appendAsChunks(out, kStreamTypes[s], jpegWithoutMetadata(streams[s]).joined());
                written[s] = true;
            }
            if (!stream && !metadataChunk(c.type)) append(out, b, c.at, c.at + c.size);
        }
        i = end;
    }
    HandedBytes handed;
    handed.add(std::move(out));
    return handed;
}

HandedBytes psdWithoutMetadata(ByteView b)
{
    static const uint16_t kMetadataResources[] = {1028, 1033, 1036, 1058, 1059, 1060};
    const size_t n = b.size();
    if (n < 30 || std::memcmp(b.data(), "8BPS", 4) != 0) return {};
    const uint64_t modeBytes = getBE32(&b[26]);
    if (modeBytes > n - 30 || n - 30 - modeBytes < 4) return {};
    const size_t sectionAt = 30 + size_t(modeBytes);
    const uint64_t sectionBytes = getBE32(&b[sectionAt]);
    if (sectionBytes > n - sectionAt - 4) return {};
    const size_t start = sectionAt + 4;
    const size_t end = start + size_t(sectionBytes);

    HandedBytes kept;
    for (size_t pos = start; end - pos >= 7;) {
        // Signature, id, a name of a length byte and its text padded to an
        // even length, the data's length and the data padded to even.
        const uint16_t id = getBE16(&b[pos + 4]);
        const size_t nameBytes = (size_t(b[pos + 6]) + 2) & ~size_t(1);
        if (nameBytes > end - pos - 6 || end - pos - 6 - nameBytes < 4) break;
        const size_t sizeAt = pos + 6 + nameBytes;
        const uint64_t dataBytes = getBE32(&b[sizeAt]);
        const uint64_t padded = (dataBytes + 1) & ~uint64_t(1);
        if (padded > end - sizeAt - 4) break;
        const size_t next = sizeAt + 4 + size_t(padded);
        if (std::find(std::begin(kMetadataResources), std::end(kMetadataResources), id) == std::end(kMetadataResources))
            append(kept, b, pos, next);
        pos = next;
    }
    if (kept.size() == sectionBytes) return HandedBytes::whole(b);
    HandedBytes out;
    append(out, b, 0, sectionAt);
    Bytes length;
    appendBE32(length, uint32_t(kept.size()));
    out.add(std::move(length));
    out.append(std::move(kept));
    append(out, b, end, n);
    return out;
}

HandedBytes tiffWithoutMetadata(ByteView b)
{
    const size_t n = b.size();
    if (n < 8) return {};
    TiffLayout t{b[0] == 'I', false};
    if (!(b[0] == 'I' && b[1] == 'I') && !(b[0] == 'M' && b[1] == 'M')) return {};
    const uint64_t version = t.read(b, 2, 2);
    if (version == 43) {
        if (n < 16 || t.read(b, 4, 2) != 8) return {};
        t.big = true;
    } else if (version != 42) {
        return {};
    }
    const size_t headerBytes = t.big ? 16 : 8;
    const size_t firstLinkAt = t.big ? 8 : 4;

    // The chain of directories, each as the place of its first entry and
    // its count, up to the first that runs past the end.
    struct Directory {
        size_t entries;
        uint64_t count;
    };
    std::vector<Directory> chain;
    bool leaveOut = false;
    uint64_t ifd = t.read(b, firstLinkAt, t.offsetBytes());
    // A chain longer than this is taken for a loop a hostile file made.
    constexpr size_t kMostDirectories = 4096;
    std::vector<uint64_t> seen;
    while (ifd != 0 && chain.size() < kMostDirectories) {
        if (std::find(seen.begin(), seen.end(), ifd) != seen.end()) break;   // a loop
        seen.push_back(ifd);
        if (ifd > n || n - ifd < t.countBytes()) break;
        const size_t at = size_t(ifd);
        const uint64_t count = t.read(b, at, t.countBytes());
        const size_t entries = at + t.countBytes();
        if (count > (n - entries) / t.entryBytes() || n - entries - count * t.entryBytes() < t.offsetBytes()) break;
        chain.push_back({entries, count});
        for (uint64_t i = 0; i < count; ++i)
            if (metadataTag(uint32_t(t.read(b, entries + size_t(i) * t.entryBytes(), 2)))) leaveOut = true;
        ifd = t.read(b, entries + size_t(count) * t.entryBytes(), t.offsetBytes());
    }
    if (!leaveOut) return HandedBytes::whole(b);

    // Every directory of the chain is written anew after the file's own
    // bytes, without its metadata entries, each linked to the next copy,
    // and the header to the first: the file's own bytes are handed on as
    // they are, since an edit where a directory lies would change whatever
    // else lies there too (another directory, pixels), after the checks
    // walked it. The copies start on a word boundary, as the format wants.
    Bytes copies(n % 2);
    for (size_t d = 0; d < chain.size(); ++d) {
        const Directory& dir = chain[d];
        const size_t countAt = copies.size();
        copies.resize(countAt + t.countBytes());
        uint64_t kept = 0;
        for (uint64_t i = 0; i < dir.count; ++i) {
            const size_t entry = dir.entries + size_t(i) * t.entryBytes();
            if (metadataTag(uint32_t(t.read(b, entry, 2)))) continue;
            append(copies, b, entry, entry + t.entryBytes());
            ++kept;
        }
        t.write(copies, countAt, t.countBytes(), kept);
        const size_t linkAt = copies.size();
        copies.resize(linkAt + t.offsetBytes());
        if (d + 1 < chain.size()) t.write(copies, linkAt, t.offsetBytes(), n + copies.size());
    }
    Bytes header(b.begin(), b.begin() + std::ptrdiff_t(headerBytes));
    t.write(header, firstLinkAt, t.offsetBytes(), n + n % 2);
    HandedBytes handed;
    handed.add(std::move(header));
    append(handed, b, headerBytes, n);
    handed.add(std::move(copies));
    return handed;
}

} // namespace tq
