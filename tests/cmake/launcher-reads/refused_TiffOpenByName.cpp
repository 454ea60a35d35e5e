/*
 * True when libtiff opens the file at the path for reading; it is closed at once.
 */
#include <tiffio.h>
#include <string>
namespace tq {
bool tiffOpens(const std::string& path)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (tiff) TIFFClose(tiff);
    return tiff != nullptr;
}
}
