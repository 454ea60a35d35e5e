// The budget's message box, apart from its texts: a decoder words a
// refusal with the texts, and shows no box (the decoders' launcher links no
// window).
#include "picturefiles/PictureBudget.h"

#include "core/PictureMemory.h"
#include "platform/Ports.h"

namespace tq {

void tellPictureTooLarge(int64_t w, int64_t h)
{
    platform::MsgBox(pictureTooLargeToMakeText(w, h), platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                     platform::kProgramName);
}

bool mayMakePicture(int64_t w, int64_t h)
{
    if (pictureFitsMemory(w, h)) return true;
    tellPictureTooLarge(w, h);
    return false;
}

} // namespace tq
