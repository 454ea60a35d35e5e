/*
 * True when giflib opens the file at the path for decoding; it is closed at once.
 */
#include <gif_lib.h>
#include <string>
namespace tq {
bool gifOpens(const std::string& path)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif) DGifCloseFile(gif, &error);
    return gif != nullptr;
}
}
