// Row bands on several threads for the kernels whose every output item (a
// row, a column band, a ring) is computed from the source alone: the result
// is the same whatever the number of threads, so the split is free to
// follow the machine. Kernels that draw random numbers or carry state from
// pixel to pixel never use it.
//
// The bands are the engine's (shareItems, filters/PixelWalks.h): its
// threads, its rule for when a job is worth sharing, and the program's one
// thread count. These name them in the kernels' own terms: half-open ranges
// of items, and costs in eighths of a plain pixel.
#pragma once

#include "filters/PixelWalks.h"

#include <cstdint>
#include <mutex>

namespace tq::effects {

// Calls fn(first, last) for bands of [0, count) that together cover it once,
// on the engine's threads, the calling thread among them. costPerItem is an
// item's cost in eighths of a plain pixel's (8 w for a row of w pixels of
// light work): a small job runs on the calling thread. Whatever fn throws
// (say, too little memory for a band's working row) comes back to the
// caller once every band has ended; the bands after it are skipped.
template <class Fn> void forBands(int32_t count, int64_t costPerItem, Fn&& fn)
{
    shareItems(0, count - 1, (costPerItem + 7) / 8, [&](int32_t first, int32_t last) { fn(first, last + 1); });
}

// A value gathered over [0, count) in bands as above: part(first, last, v)
// adds the items first..last-1 to v, a band's own value that starts as
// `start`; merge(total, v) joins a band's value into the total (which also
// starts as `start`). The bands are joined in whatever order they end, so
// the merge must not depend on it: whole-number sums, counts, extremes.
template <class Value, class Part, class Merge>
Value reduceBands(int32_t count, int64_t costPerItem, const Value& start, Part&& part, Merge&& merge)
{
    Value total = start;
    std::mutex guard;
    forBands(count, costPerItem, [&](int32_t first, int32_t last) {
        Value v = start;
        part(first, last, v);
        const std::lock_guard<std::mutex> lock(guard);
        merge(total, v);
    });
    return total;
}

// fn(y) for every row y of [0, count), in bands as above.
template <class Fn> void forRows(int32_t count, int64_t costPerRow, Fn&& fn)
{
    forBands(count, costPerRow, [&](int32_t first, int32_t last) {
        for (int32_t y = first; y < last; ++y) fn(y);
    });
}

} // namespace tq::effects
