// What runs the engine's walks, apart from any walk's shape: functions that
// may fail, the threads that share a walk's rows in bands, the stores that
// bypass the caches for large results, and the choice between plain rows
// and rows built for the processor's wide vector instructions (whose sets
// are set up in core/WideVectors.h). The walks (filters/PixelWalks.h) are
// written on top of it; a member never calls it directly.
#pragma once

#include "core/WideVectors.h"
#include "filters/PixelFormulas.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace tq {

// Results from this size on (16 MB unless changed) are streamed past the
// caches when their rows are shared among threads; tests lower it to cover
// the streamed rows on small pictures.
size_t streamedResultBytes();
void setStreamedResultBytes(size_t bytes);

namespace walkdetail {

// ---- Failures, bands of rows on threads, streamed stores -------------------

template <class Fn, class... Args>
inline constexpr bool returnsBool = std::is_same_v<std::invoke_result_t<Fn&, Args...>, bool>;

// Calls fn; a function returning nothing never fails.
template <class Fn, class... Args>
inline bool succeeds(Fn& fn, Args&&... args)
{
    if constexpr (returnsBool<Fn, Args...>) {
        return fn(std::forward<Args>(args)...);
    } else {
        fn(std::forward<Args>(args)...);
        return true;
    }
}

// A borrowed reference to a callable, valid while the callable lives.
template <class Signature>
class FunctionRef;
template <class R, class... A>
class FunctionRef<R(A...)> {
public:
    template <class F>
    FunctionRef(F& f)
        : object_(static_cast<void*>(&f)), call_([](void* o, A... a) -> R { return (*static_cast<F*>(o))(a...); })
    {
    }
    R operator()(A... a) const { return call_(object_, a...); }

private:
    void* object_;
    R (*call_)(void*, A...);
};

inline constexpr int32_t kNoFailure = INT32_MAX;

// The cores of the machine.
int hardwareThreads();

// Rows per band when `threads` threads share `rows` rows of about rowPixels
// pixels each; 0 when the rows are too few or too small to be worth sharing,
// and the calling thread walks them in order.
int32_t bandRows(int threads, int32_t rows, int64_t rowPixels);

// Runs work(y0, y1) for bands of bandRows rows covering first..last on up to
// `threads` threads, the calling thread among them; work returns the first
// of its rows that failed, or kNoFailure. On the calling thread, in
// increasing order, tick(y) for every row y once it and every row before it
// are done, up to the first row that failed. False when a row failed.
bool runBands(int threads, int32_t first, int32_t last, int32_t bandRows, FunctionRef<int32_t(int32_t, int32_t)> work,
              FunctionRef<void(int32_t)> tick);

// Copies n bytes to dst past the caches (the result of a whole picture is
// far larger than they are and is not read again soon). Such stores reach
// other threads only after streamFence() on the thread that made them:
// every band ends with one, and so does a walk on the calling thread.
void streamBytes(uint8_t* dst, const uint8_t* src, size_t n);
void streamFence();
// Is a result of `bytes` bytes, made in `rows` rows of about rowPixels
// pixels each on up to `threads` threads, to be streamed? Only when its
// rows are shared: on one thread plain stores are faster.
inline bool streamsResult(int threads, int32_t rows, int64_t rowPixels, size_t bytes)
{
    return bandRows(threads, rows, rowPixels) != 0 && bytes >= streamedResultBytes();
}
// A row of at least n bytes of the calling thread's own, for a result row
// under construction.
uint8_t* scratchRow(size_t n);

// ---- Whole-pixel rows, plain or on the wide vector instructions ------------

// n pixels through a word function, the marker byte carried through (the
// fourth byte of p where keep has bits, else 0); the loop is written for
// the compiler to vectorise.
template <class WordFn>
inline __attribute__((always_inline)) void wordRun(const uint8_t* __restrict s, uint8_t* __restrict d, int32_t n,
                                                   WordFn& fn, uint32_t keep = kMarkerByte)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t p = loadPixel(s + 4 * i);
        storePixel(d + 4 * i, (fn(p) & kColourBytes) | (p & keep));
    }
}
#if defined(TQ_WIDE_VECTORS)
template <class WordFn>
TQ_TARGET_AVX512_WORDS void wordRunWide(const uint8_t* s, uint8_t* d, int32_t n, WordFn& fn,
                                        uint32_t keep = kMarkerByte)
{
    wordRun(s, d, n, fn, keep);
}
#endif
// Are wordRunWide's rows to be used?
inline bool wideWords() { return wideRowsFor(WideSet::Avx512); }

// n pixels from d on replaced by fn(pixel), in place.
template <class WordFn>
inline __attribute__((always_inline)) void wordsInPlaceRun(uint8_t* d, int32_t n, WordFn& fn)
{
    for (int32_t i = 0; i < n; ++i) storePixel(d + 4 * i, fn(loadPixel(d + 4 * i)));
}
#if defined(TQ_WIDE_VECTORS)
template <class WordFn>
TQ_TARGET_AVX512_WORDS void wordsInPlaceWide(uint8_t* d, int32_t n, WordFn& fn)
{
    wordsInPlaceRun(d, n, fn);
}
#endif
template <class WordFn>
void wordsInPlace(uint8_t* d, int32_t n, WordFn&& fn)
{
#if defined(TQ_WIDE_VECTORS)
    if (wideWords()) return wordsInPlaceWide(d, n, fn);
#endif
    wordsInPlaceRun(d, n, fn);
}

} // namespace walkdetail

} // namespace tq
