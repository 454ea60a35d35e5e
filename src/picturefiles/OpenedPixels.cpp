#include "picturefiles/OpenedPixels.h"

#include "picturefiles/PictureBudget.h"

namespace tq {

std::string refusalText(const PictureRefusal& refusal)
{
    switch (refusal.kind) {
    case PictureRefusal::Kind::TooLarge:
        if (refusal.width >= 1 && refusal.height >= 1) return pictureTooLargeToOpenText(refusal.width, refusal.height);
        break;
    case PictureRefusal::Kind::NoDecoder: return kNoDecoderText;
    case PictureRefusal::Kind::NotConfined: return kNotConfinedText;
    case PictureRefusal::Kind::OutOfMemory: return kOutOfMemoryText;
    case PictureRefusal::Kind::Unreadable: break;
    }
    return kLoadErrorText;
}

} // namespace tq
