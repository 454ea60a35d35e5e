// A decode of a request's path, reached through FreeImage's by-name reader.
#include <FreeImage.h>
#include <string>
namespace tq {
struct PictureRequest {
    std::string path;
};
bool decodePictureHere(const PictureRequest& request)
{
    FIBITMAP* dib = FreeImage_Load(FreeImage_GetFIFFromFilename(request.path.c_str()), request.path.c_str(), 0);
    if (dib) FreeImage_Unload(dib);
    return dib != nullptr;
}
}
