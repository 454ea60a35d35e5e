#include "picturefiles/decodes/PngRows.h"

#include "core/WideVectors.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

namespace tq {

namespace {

// ---- Plain rows ---------------------------------------------------------------

// The predictor that lies nearest to left + up - upLeft, ties going to
// left, then up.
inline uint8_t paeth(int left, int up, int upLeft)
{
    const int p = left + up - upLeft;
    const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
    if (pa <= pb && pa <= pc) return uint8_t(left);
    return uint8_t(pb <= pc ? up : upLeft);
}

// The bytes [from, to) of a row, those before from already undone.
bool unfilterPlain(const uint8_t* stored, const uint8_t* prior, uint8_t* out, size_t from, size_t to, size_t bpp)
{
    const uint8_t* s = stored + 1;
    switch (stored[0]) {
    case 0:
        std::memcpy(out + from, s + from, to - from);
        return true;
    case 1:
        for (size_t i = from; i < to; ++i) out[i] = uint8_t(s[i] + (i >= bpp ? out[i - bpp] : 0));
        return true;
    case 2:
        for (size_t i = from; i < to; ++i) out[i] = uint8_t(s[i] + prior[i]);
        return true;
    case 3:
        for (size_t i = from; i < to; ++i) out[i] = uint8_t(s[i] + (((i >= bpp ? out[i - bpp] : 0) + prior[i]) >> 1));
        return true;
    case 4:
        for (size_t i = from; i < to; ++i)
            out[i] = uint8_t(s[i] + (i >= bpp ? paeth(out[i - bpp], prior[i], prior[i - bpp]) : prior[i]));
        return true;
    default:
        return false;
    }
}

void placePlain(const uint8_t* raw, uint8_t* dest, int from, int w, int bpp, const uint8_t* table)
{
    for (int x = from; x < w; ++x) {
        const uint8_t* p = raw + size_t(bpp) * x;
        uint8_t* d = dest + 4 * size_t(x);
        d[0] = table ? table[p[2]] : p[2];
        d[1] = table ? table[p[1]] : p[1];
        d[2] = table ? table[p[0]] : p[0];
        d[3] = 0;
    }
}

#if defined(TQ_WIDE_VECTORS)
TQ_WIDE_CODE_BEGIN

// ---- Rows on the vector unit every x86-64 processor has -----------------------
//
// Sub, average and Paeth depend on the pixel just undone, so they go a pixel
// at a time, the pixel's samples side by side in one register (for 3-byte
// pixels a fourth lane rides along: what it computes lands on the next
// pixel's first byte, which that pixel's store then writes, or in the slack
// behind the row). Up has no such chain and goes 16 bytes at a time.

inline __m128i load4(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

inline void store4(uint8_t* p, __m128i v)
{
    const int32_t x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, 4);
}

inline __m128i select(__m128i mask, __m128i ifSet, __m128i otherwise)
{
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, otherwise));
}

inline __m128i abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

// The bytes [from, to) of a row, those before from already undone: a range
// that starts inside the row takes the pixel before it from memory.
bool unfilterWide(const uint8_t* stored, const uint8_t* prior, uint8_t* out, size_t from, size_t to, size_t bpp)
{
    const uint8_t* s = stored + 1;
    const __m128i zero = _mm_setzero_si128();
    const auto before = [from, bpp, zero](const uint8_t* row) { return from ? load4(row + from - bpp) : zero; };
    switch (stored[0]) {
    case 0:
        std::memcpy(out + from, s + from, to - from);
        return true;
    case 1: {
        __m128i left = before(out);
        for (size_t i = from; i < to; i += bpp) {
            left = _mm_add_epi8(left, load4(s + i));
            store4(out + i, left);
        }
        return true;
    }
    case 2:
        for (size_t i = from; i < to; i += 16) {
            const __m128i v = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(prior + i)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
        }
        return true;
    case 3: {
        // The byte average rounds up; the filter's rounds down, one less
        // where the two sums are odd.
        const __m128i one = _mm_set1_epi8(1);
        __m128i left = before(out);
        for (size_t i = from; i < to; i += bpp) {
            const __m128i up = load4(prior + i);
            const __m128i mean =
                _mm_sub_epi8(_mm_avg_epu8(left, up), _mm_and_si128(_mm_xor_si128(left, up), one));
            left = _mm_add_epi8(load4(s + i), mean);
            store4(out + i, left);
        }
        return true;
    }
    case 4: {
        // In 16-bit lanes: p - left = up - upLeft, p - up = left - upLeft,
        // p - upLeft the sum of the two.
        __m128i left = _mm_unpacklo_epi8(before(out), zero), upLeft = _mm_unpacklo_epi8(before(prior), zero);
        for (size_t i = from; i < to; i += bpp) {
            const __m128i up = _mm_unpacklo_epi8(load4(prior + i), zero);
            const __m128i toLeft = _mm_sub_epi16(up, upLeft);
            const __m128i toUp = _mm_sub_epi16(left, upLeft);
            const __m128i pc = abs16(_mm_add_epi16(toLeft, toUp));
            const __m128i pa = abs16(toLeft);
            const __m128i pb = abs16(toUp);
            const __m128i least = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
            const __m128i nearest =
                select(_mm_cmpeq_epi16(least, pa), left, select(_mm_cmpeq_epi16(least, pb), up, upLeft));
            // The high byte of each lane stays 0: a byte add does not carry.
            left = _mm_add_epi8(_mm_unpacklo_epi8(load4(s + i), zero), nearest);
            store4(out + i, _mm_packus_epi16(left, left));
            upLeft = up;
        }
        return true;
    }
    default:
        return false;
    }
}

// Four pixels at a time by one byte shuffle; the last few of a row go
// plain, so nothing is written past the row.
TQ_TARGET_SHUFFLE int placeShuffled(const uint8_t* raw, uint8_t* dest, int w, int bpp)
{
    const __m128i order = bpp == 3 ? _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1)
                                   : _mm_setr_epi8(2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1);
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + size_t(bpp) * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + 4 * size_t(x)), _mm_shuffle_epi8(v, order));
    }
    return x;
}

TQ_WIDE_CODE_END
#endif

// The pixels [from, to) of a row of bpp-byte pixels.
bool unfilterPixels(const uint8_t* stored, const uint8_t* prior, uint8_t* out, int from, int to, int bpp)
{
    const size_t b = size_t(bpp);
#if defined(TQ_WIDE_VECTORS)
    if (wideVectorsAllowed()) return unfilterWide(stored, prior, out, b * size_t(from), b * size_t(to), b);
#endif
    return unfilterPlain(stored, prior, out, b * size_t(from), b * size_t(to), b);
}

// Rows of this many bytes or more are undone on two threads at once.
constexpr size_t kTwoThreadsLeast = size_t(1) << 20;
// A row is undone a piece of this many pixels at a time, after each of
// which the thread of the row below may go as far.
constexpr int kPiece = 256;
// A row's piece reads the row above up to this many pixels past its end
// (the 16-byte reads of the up filter, the fourth lane of 3-byte pixels).
constexpr int kReadAhead = 8;

// Undoes and places the rows on one thread (threads 1) or on two, each
// taking every other row: Paeth, average and sub go a pixel at a time, so
// one row's pace is the processor's, but a row needs of the row above
// only its pixels up to a little past where it is, so the row below
// follows a piece behind. Each thread says how far it has come in its
// present row (row y, pixel x as y (w + 1) + x, only ever growing); a row's
// piece waits for the other thread to have come far enough in the row
// above. The rows undone take turns in three buffers: a row's buffer is
// written again three rows on, by the thread that undid the row that
// read it, once that row is done.
class RowsUndone {
public:
    RowsUndone(const uint8_t* stored, size_t rowBytes, int w, int h, int bpp, uint8_t* placed, size_t placedStride,
               const uint8_t* table)
        : stored_(stored), rowBytes_(rowBytes), w_(w), h_(h), bpp_(bpp), placed_(placed), placedStride_(placedStride),
          table_(table), rawBytes_(size_t(bpp) * size_t(w) + kRowSlack), buffers_(4 * rawBytes_, 0)
    {
    }

    bool run(int threads)
    {
        threads_ = threads;
        if (threads_ == 2) {
            try {
                std::thread other([this] { rows(1); });
                rows(0);
                other.join();
                return !failed_.load();
            } catch (const std::system_error&) {
                threads_ = 1;
            }
        }
        rows(0);
        return !failed_.load();
    }

private:
    int64_t mark(int y, int x) const { return int64_t(y) * (w_ + 1) + x; }

    void say(int t, int64_t at)
    {
        progress_[t].store(at, std::memory_order_release);
        progress_[t].notify_one();
    }

    // Waits until the other thread has come to mark `needed`; false once
    // either has failed.
    bool waitFor(int other, int64_t needed)
    {
        for (int spins = 0;; ++spins) {
            const int64_t at = progress_[other].load(std::memory_order_acquire);
            if (failed_.load(std::memory_order_relaxed)) return false;
            if (at >= needed) return true;
            if (spins > 1000) progress_[other].wait(at, std::memory_order_acquire);
        }
    }

    void rows(int t)
    {
        const int other = 1 - t;
        for (int y = t; y < h_; y += threads_) {
            const uint8_t* prior = y == 0 ? zeros() : buffer(y - 1);
            uint8_t* out = buffer(y);
            const uint8_t* stored = stored_ + size_t(y) * rowBytes_;
            for (int x = 0, end = 0; x < w_; x = end) {
                end = std::min(w_, x + kPiece);
                if (threads_ == 2 && y > 0 && !waitFor(other, mark(y - 1, std::min(w_, end + kReadAhead)))) return;
                if (!unfilterPixels(stored, prior, out, x, end, bpp_)) {
                    fail(t);
                    return;
                }
                if (threads_ == 2) say(t, mark(y, end));
            }
            placePngRow(out, placed_ + size_t(y) * placedStride_, w_, bpp_, table_);
        }
    }

    void fail(int t)
    {
        failed_.store(true);
        say(t, std::numeric_limits<int64_t>::max());
    }

    uint8_t* buffer(int y) { return buffers_.data() + size_t(y % 3) * rawBytes_; }
    const uint8_t* zeros() const { return buffers_.data() + 3 * rawBytes_; }

    const uint8_t* stored_;
    size_t rowBytes_;
    int w_, h_, bpp_;
    uint8_t* placed_;
    size_t placedStride_;
    const uint8_t* table_;
    size_t rawBytes_;
    std::vector<uint8_t> buffers_;   // three rows' turns, then a row of zeros
    int threads_ = 1;
    std::atomic<int64_t> progress_[2] = {0, 0};
    std::atomic<bool> failed_{false};
};

} // namespace

bool unfilterPngRow(const uint8_t* stored, const uint8_t* prior, uint8_t* out, int w, int bpp)
{
    return unfilterPixels(stored, prior, out, 0, w, bpp);
}

bool unfilterAndPlacePngRows(const uint8_t* stored, size_t rowBytes, int w, int h, int bpp, uint8_t* placed,
                             size_t placedStride, const uint8_t* table)
{
    RowsUndone rows(stored, rowBytes, w, h, bpp, placed, placedStride, table);
    return rows.run(rowBytes * size_t(h) >= kTwoThreadsLeast && h > 1 ? 2 : 1);
}

void placePngRow(const uint8_t* raw, uint8_t* dest, int w, int bpp, const uint8_t* table)
{
    int done = 0;
#if defined(TQ_WIDE_VECTORS)
    if (!table && wideRowsFor(WideSet::Shuffle)) done = placeShuffled(raw, dest, w, bpp);
#endif
    placePlain(raw, dest, done, w, bpp, table);
}

} // namespace tq
