#include "picturefiles/PictureRequest.h"

namespace tq {

int reductionFor(int64_t w, int64_t h, FitBox box)
{
    if (!box.any() || w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX) return 1;
    // The fitted sides are w k and h k, k = min(1, box.width / w,
    // box.height / h), so a reduced side r is at least twice its fitted
    // side, with a pixel to spare, when r - 1 >= 2 w, or r - 1 >= 2
    // box.width, or (r - 1) h >= 2 w box.height (and the same across): in
    // whole numbers, as the decoder and the program must agree to the pixel.
    const int64_t bw = box.width, bh = box.height;
    const auto holds = [&](int by) {
        const int64_t rw = reducedSide(w, by) - 1, rh = reducedSide(h, by) - 1;
        return (rw >= 2 * w || rw >= 2 * bw || rw * h >= 2 * w * bh) &&
               (rh >= 2 * h || rh * w >= 2 * h * bw || rh >= 2 * bh);
    };
    for (const int by : {8, 4, 2})
        if (holds(by)) return by;
    return 1;
}

} // namespace tq
