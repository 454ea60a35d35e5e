// The window's side of the special effects: handing its picture out
// without the margin (the effect itself: effects/EffectApply.h).
#include "documentwindow/fImage.h"

#include <new>

namespace tq {

const DibRecord& fImage::ExtractBitmap()
{
    tSrc = DibRecord{};
    try {
        tSrc = Doc_.PictureRecord();
    } catch (const std::bad_alloc&) {
        tSrc = DibRecord{};
    }
    return tSrc;
}

} // namespace tq
