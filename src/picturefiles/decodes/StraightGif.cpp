// The common GIF decoded straight into the block (gifAsTheLoaderReadsIt,
// GifPicture.h), in place of the platform's loader, which decodes it into a
// picture of its own that is then copied into the block; in one pass over
// its codes that also makes the check's count of them (GifCodes,
// GifChecks.h), so the codes are read once.
//
// Taken: a first picture that fills the logical screen, drawn with a
// colour table (its own or the screen's), its codes starting 3 to 9 bits
// wide (from 2 bits the loader widens them a code later than most readers,
// and wider starts are rare). The loader draws such a picture's every
// pixel in the colour its index names, a transparent one too (the program
// drops the alpha), and its interlaced rows each come in their own pass,
// whatever it showed of them before (but for a picture of 3 or 4 rows,
// whose passes it takes in an order of its own: left to it). Pixels coded
// past the picture it leaves out. An index past the table is the loader's
// own matter (a colour it makes up): the file is then left to it, as it is
// when the memory cannot be had. Each row's colours come through the
// table of its indices' colours; an index past the table is found at its
// colour code, not at each pixel.
#include "picturefiles/decodes/GifPicture.h"

#include "core/ByteOrder.h"
#include "picturefiles/checks/GifChecks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tq {

namespace {

// How far behind the read the file's pages are let go: the data is read in
// order, a sub-block at a time.
constexpr size_t kKeptBehind = size_t(1) << 20;

// The rows of the picture as its codes give them (GifColoursOut,
// GifChecks.h): an interlaced picture's every eighth from the first, every
// eighth from the fifth, every fourth from the third, then every second
// from the second; each row's colours through the table, with its margin
// beside it, and the block's first and last margin rows with the first and
// the last row.
class GifRows {
public:
    GifRows(BitsBuffer& bits, const std::array<uint32_t, 256>& colours, bool interlaced)
        : bits_(bits), colours_(colours), interlaced_(interlaced), w_(bits.width()), h_(bits.height()),
          line_(size_t(w_) + GifCodes::kCodes + GifCodes::kWrittenPast)
    {
        std::memset(bits_.data(), 0, size_t(bits_.stride()) * 2);
    }

    uint8_t* at() { return line_.data() + at_; }
    void leave(uint8_t* at) { at_ = size_t(at - line_.data()); }
    uint8_t* rowEnd() { return line_.data() + w_; }
    uint8_t* rowsDone(uint8_t* at)
    {
        const uint8_t* from = line_.data();
        for (; at - from >= w_; from += w_) placeRow(from);
        const size_t left = size_t(at - from);
        std::memmove(line_.data(), from, left);
        return line_.data() + left;
    }

private:
    void placeRow(const uint8_t* indices)
    {
        if (y_ >= h_) return;
        uint8_t* row = bits_.row(y_);
        uint32_t* d = reinterpret_cast<uint32_t*>(row);
        const uint32_t* colours = colours_.data();
        for (int x = 0; x < w_; ++x) d[x] = colours[indices[x]];
        std::memset(row - 8, 0, 8);
        std::memset(row + 4 * size_t(w_), 0, 8);
        if (++done_ == h_) std::memset(bits_.row(h_) - 8, 0, size_t(bits_.stride()) * 2);
        if (!interlaced_) {
            ++y_;
            return;
        }
        static constexpr int kFirst[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        y_ += kStep[pass_];
        while (y_ >= h_ && ++pass_ < 4) y_ = kFirst[pass_];
        if (pass_ == 4) y_ = h_;
    }

    BitsBuffer& bits_;
    const std::array<uint32_t, 256>& colours_;
    bool interlaced_;
    int w_, h_;
    int y_ = 0, pass_ = 0, done_ = 0;
    std::vector<uint8_t> line_;   // a row's colours and the strings past it
    size_t at_ = 0;               // where the next block's strings go on the line
};

} // namespace

GifRead gifAsTheLoaderReadsIt(const PictureFile& file, const PixelsMaker& make)
{
    using Verdict = GifRead::Verdict;
    const ByteView b = file.bytes();
    // The blocks before the picture's data, walked as the check walks them;
    // anything it would refuse, or any other kind, is left to the check.
    if (b.size() < 13 || std::memcmp(b.data(), "GIF8", 4) != 0 || (b[4] != '7' && b[4] != '9') || b[5] != 'a')
        return {};
    const int w = getLE16(&b[6]), h = getLE16(&b[8]);
    const uint8_t screenFlags = b[10];
    size_t pos = 13;
    const auto tableBytes = [](uint8_t flags) { return (flags & 0x80) ? size_t(3) << ((flags & 7) + 1) : 0; };
    const size_t screenTable = pos;
    if (b.size() - pos < tableBytes(screenFlags)) return {};
    pos += tableBytes(screenFlags);
    for (;;) {
        if (pos >= b.size()) return {};
        const uint8_t kind = b[pos++];
        if (kind == 0x2C) break;
        if (kind != 0x21 || pos >= b.size()) return {};
        ++pos;
        for (;;) {
            if (pos >= b.size()) return {};
            const size_t n = b[pos++];
            if (n == 0) break;
            if (b.size() - pos < n) return {};
            pos += n;
        }
    }
    if (b.size() - pos < 9) return {};
    const uint8_t flags = b[pos + 8];
    const bool interlaced = (flags & 0x40) != 0;
    if (getLE16(&b[pos]) != 0 || getLE16(&b[pos + 2]) != 0 || getLE16(&b[pos + 4]) != w ||
        getLE16(&b[pos + 6]) != h || w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide)
        return {};
    // The loader takes the rows of an interlaced picture of 3 or 4 rows in
    // an order of its own (after the first, the third before the second).
    if (interlaced && (h == 3 || h == 4)) return {};
    pos += 9;
    const uint8_t tableFlags = (flags & 0x80) ? flags : screenFlags;
    if (!(tableFlags & 0x80)) return {};
    const uint8_t* table = (flags & 0x80) ? &b[pos] : &b[screenTable];
    if (b.size() - pos < tableBytes(flags)) return {};
    pos += tableBytes(flags);
    if (pos >= b.size()) return {};
    const int codeSize = b[pos++];
    if (codeSize < 2 || codeSize > 8) return {};

    const uint32_t count = 2u << (tableFlags & 7);
    std::array<uint32_t, 256> colours{};
    for (uint32_t i = 0; i < std::min(count, 256u); ++i)
        colours[i] = uint32_t(table[3 * i + 2]) | uint32_t(table[3 * i + 1]) << 8 | uint32_t(table[3 * i]) << 16;
    GifRead read;
    BitsBuffer bits;
    std::optional<GifRows> rows;
    try {
        bits = make(w, h);
        rows.emplace(bits, colours, interlaced);
    } catch (const std::bad_alloc&) {
        return {};
    } catch (const std::length_error&) {
        return {};
    }
    GifCodes codes(codeSize, uint64_t(w) * uint64_t(h));
    codes.watchColours(count);
    // The picture's data, its codes decoded and counted as they come; the
    // file's pages let go behind the read.
    size_t forgotten = 0;
    for (;;) {
        if (pos >= b.size()) return {Verdict::Unsound, {}};
        const size_t n = b[pos++];
        if (n == 0) break;
        if (b.size() - pos < n) return {Verdict::Unsound, {}};
        if (!codes.finished() && !codes.feed(&b[pos], n, &*rows)) return {Verdict::Unsound, {}};
        if (codes.overlong()) return {Verdict::Unsound, {}};
        pos += n;
        if (pos >= forgotten + 2 * kKeptBehind) {
            forgotten = pos - kKeptBehind;
            file.forgetBefore(b.data() + forgotten);
        }
    }
    if (!codes.whole()) return {Verdict::Unsound, {}};
    if (codes.pastColours()) return {Verdict::Sound, {}};
    read.verdict = Verdict::Decoded;
    read.pixels = std::move(bits);
    return read;
}

} // namespace tq
