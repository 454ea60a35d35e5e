/*
 * Writes a FreeImage image through stdio callbacks so that every write, the flush and the close
 * are each checked. saveFreeImageSafely runs that writer on the temporary path that
 * replaceFileSafely hands it.
 */
#include "picturefiles/decodes/FreeImageSave.h"

#include "platform/PictureFiles.h"

#include <FreeImage.h>

#include <cstdio>

namespace tq {

namespace {

unsigned DLL_CALLCONV writeToStream(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    return static_cast<unsigned>(std::fwrite(buffer, size, count, static_cast<FILE*>(handle)));
}
unsigned DLL_CALLCONV readFromStream(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    return static_cast<unsigned>(std::fread(buffer, size, count, static_cast<FILE*>(handle)));
}
// fseek gives 0 on success and nonzero on failure, which is passed on to the library unchanged.
int DLL_CALLCONV seekStream(fi_handle handle, long offset, int origin)
{
    return std::fseek(static_cast<FILE*>(handle), offset, origin);
}
long DLL_CALLCONV tellStream(fi_handle handle) { return std::ftell(static_cast<FILE*>(handle)); }

} // namespace

bool saveFreeImageToFile(int fif, FIBITMAP* image, const std::string& path, int flags)
{
    if (!image) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    FreeImageIO io{readFromStream, writeToStream, seekStream, tellStream};
    const bool written = FreeImage_SaveToHandle(FREE_IMAGE_FORMAT(fif), image, &io, static_cast<fi_handle>(f), flags) != FALSE;
    // The error flag is read before fclose, because the stream may not be queried once it is
    // closed.
    const bool flushed = std::fflush(f) == 0 && std::ferror(f) == 0;
    // Close runs even after a failed save, so the handle is released; its own result counts as
    // well.
    const bool closed = std::fclose(f) == 0;
    return written && flushed && closed;
}

bool saveFreeImageSafely(int fif, FIBITMAP* image, const std::string& path, int flags)
{
    if (!image) return false;
    // The lambda's result tells replaceFileSafely whether the temporary file may replace path.
    return replaceFileSafely(path, [&](const std::string& temp) {
        return saveFreeImageToFile(fif, image, temp, flags);
    });
}

} // namespace tq
