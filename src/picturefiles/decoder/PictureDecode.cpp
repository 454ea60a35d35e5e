#include "picturefiles/decoder/PictureDecode.h"

#include "picturefiles/decodes/DevilGlue.h"
#include "picturefiles/decodes/FreeImageBridge.h"
#include "picturefiles/decodes/PictureLoader.h"
#include "picturefiles/formats/PictureFormats.h"

namespace tq {

void preparePictureLibraries()
{
    mFormat::InitFreeImage();
    initDevIL();
    preparePlatformLoader();
}

OpenedPixels decodePictureFile(const PictureRequest& request, const PictureFile& file, const PixelsMaker& make)
{
    return decodeByFormats(pictureFormats(), request, file, make ? make : PixelsMaker(heapPixels));
}

} // namespace tq
