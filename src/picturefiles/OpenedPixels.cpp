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
    case PictureRefusal::Kind::TookTooLong: return tookTooLongText(refusal.seconds);
    case PictureRefusal::Kind::NotAnswered: return notAnsweredText(refusal.seconds);
    case PictureRefusal::Kind::PartMissing: return partMissingText(kPlatformReaderModule);
    case PictureRefusal::Kind::Unreadable: break;
    }
    return kLoadErrorText;
}

std::string tookTooLongText(int64_t seconds)
{
    return "The picture could not be read: decoding it took longer than the " + std::to_string(seconds) +
           " seconds of processor time a picture of its size may take. The file itself may be sound.";
}

std::string partMissingText(const std::string& part)
{
    return "The picture could not be read: a part of the program is missing: " + part;
}

std::string notAnsweredText(int64_t seconds)
{
    return "The picture could not be read: its decoder did not answer within " + std::to_string(seconds) +
           " seconds. The file itself may be sound.";
}

} // namespace tq
