#include "picturefiles/decodes/PngRows.h"

#include "core/WideVectors.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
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

// Undoes and places rows in order, the rows undone taking turns in two
// buffers (a row needs the one above), a row of zeros above the first.
class RowsUndone {
public:
    RowsUndone(const uint8_t* stored, size_t rowBytes, int w, int bpp, uint8_t* placed, size_t placedStride,
               const uint8_t* table)
        : stored_(stored), rowBytes_(rowBytes), w_(w), bpp_(bpp), placed_(placed), placedStride_(placedStride),
          table_(table), rawBytes_(size_t(bpp) * size_t(w) + kRowSlack), buffers_(3 * rawBytes_, 0)
    {
    }

    // Rows from .. to - 1, those above already done; false for a filter
    // type PNG does not define.
    bool rows(int from, int to)
    {
        for (int y = from; y < to; ++y) {
            const uint8_t* prior = y == 0 ? buffers_.data() + 2 * rawBytes_ : buffer(y - 1);
            uint8_t* out = buffer(y);
            if (!unfilterPixels(stored_ + size_t(y) * rowBytes_, prior, out, 0, w_, bpp_)) return false;
            placePngRow(out, placed_ + size_t(y) * placedStride_, w_, bpp_, table_);
        }
        return true;
    }

private:
    uint8_t* buffer(int y) { return buffers_.data() + size_t(y % 2) * rawBytes_; }

    const uint8_t* stored_;
    size_t rowBytes_;
    int w_, bpp_;
    uint8_t* placed_;
    size_t placedStride_;
    const uint8_t* table_;
    size_t rawBytes_;
    std::vector<uint8_t> buffers_;
};

// The rows behind an inflate are taken in batches of at least this many
// bytes of stored rows: a wake costs tens of microseconds on a virtual
// machine, as long as undoing a row or two, so a thread woken for each row
// would spend its time waking.
constexpr size_t kBatchBytes = size_t(256) << 10;

} // namespace

// What the inflate and the thread behind it share, under the mutex: how
// many rows are stored, whether to stop.
struct PngRowsBehind::State {
    State(const uint8_t* stored, size_t rowBytes, int w, int h, int bpp, uint8_t* placed, size_t placedStride,
          const uint8_t* table)
        : undone(stored, rowBytes, w, bpp, placed, placedStride, table), rowCount(h),
          batch(int(std::max<size_t>(1, kBatchBytes / std::max<size_t>(rowBytes, 1))))
    {
    }

    // The thread's work: each batch as it comes.
    void follow()
    {
        int done = 0;
        while (done < rowCount) {
            int upTo = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                more.wait(lock, [&] { return stopped || ready > done; });
                if (stopped) return;
                upTo = ready;
            }
            if (!undone.rows(done, upTo)) {
                failed = true;
                return;
            }
            done = upTo;
        }
    }

    void stop()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopped = true;
        }
        more.notify_one();
        if (thread.joinable()) thread.join();
    }

    RowsUndone undone;
    const int rowCount;
    const int batch;   // rows a wake is worth
    int told = 0;      // rows the thread was told of (the inflate's alone)
    std::mutex mutex;
    std::condition_variable more;
    int ready = 0;   // rows stored whole
    bool stopped = false;
    std::thread thread;
    // Written by the thread, read once it has been joined.
    bool failed = false;
};

PngRowsBehind::PngRowsBehind(const uint8_t* stored, size_t rowBytes, int w, int h, int bpp, uint8_t* placed,
                             size_t placedStride, const uint8_t* table)
    : state_(std::make_unique<State>(stored, rowBytes, w, h, bpp, placed, placedStride, table))
{
    try {
        state_->thread = std::thread([state = state_.get()] { state->follow(); });
    } catch (const std::system_error&) {
        // finish() does the work.
    }
}

PngRowsBehind::~PngRowsBehind()
{
    if (state_) abandon();
}

void PngRowsBehind::storedRows(int rows)
{
    State& s = *state_;
    if (rows - s.told < s.batch && rows < s.rowCount) return;
    s.told = rows;
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        s.ready = rows;
    }
    s.more.notify_one();
}

bool PngRowsBehind::finish()
{
    State& s = *state_;
    storedRows(s.rowCount);
    if (!s.thread.joinable()) return s.undone.rows(0, s.rowCount);
    s.thread.join();
    return !s.failed;
}

void PngRowsBehind::abandon() { state_->stop(); }

bool unfilterPngRow(const uint8_t* stored, const uint8_t* prior, uint8_t* out, int w, int bpp)
{
    return unfilterPixels(stored, prior, out, 0, w, bpp);
}

bool unfilterPngBytes(const uint8_t* stored, const uint8_t* prior, uint8_t* out, size_t bytes, int bpp)
{
    return unfilterPlain(stored, prior, out, 0, bytes, size_t(bpp));
}

bool unfilterAndPlacePngRows(const uint8_t* stored, size_t rowBytes, int w, int h, int bpp, uint8_t* placed,
                             size_t placedStride, const uint8_t* table)
{
    return RowsUndone(stored, rowBytes, w, bpp, placed, placedStride, table).rows(0, h);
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
