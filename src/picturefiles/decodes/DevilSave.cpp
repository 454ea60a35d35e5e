// The save through DevIL, in an object of its own: it writes files by
// their names, and the decoders' launcher, which links the load beside it,
// links no call that opens a file by a name (cmake/CheckLauncherReads.cmake).
#include "picturefiles/decodes/DevilGlue.h"

#include "picturefiles/decodes/FreeImageSave.h"
#include "platform/PictureFiles.h"

#include <FreeImage.h>
#include <IL/il.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace tq {

namespace {

// DevIL writes through file calls of ours as well: its writers do not look
// at what the file calls return, so only these calls see a short write or a
// failed flush or close. The flag is DevIL's one writer's (UI thread only).
bool devilWriteFailed = false;
ILHANDLE ILAPIENTRY devilOpenWrite(ILconst_string name)
{
    FILE* f = std::fopen(name, "wb");
    if (!f) devilWriteFailed = true;
    return f;
}
void ILAPIENTRY devilCloseWrite(ILHANDLE handle)
{
    FILE* f = static_cast<FILE*>(handle);
    if (!f) return;
    if (std::fflush(f) != 0 || std::ferror(f) != 0) devilWriteFailed = true;
    if (std::fclose(f) != 0) devilWriteFailed = true;
}
ILint ILAPIENTRY devilPutc(ILubyte c, ILHANDLE handle)
{
    const int r = std::fputc(c, static_cast<FILE*>(handle));
    if (r == EOF) devilWriteFailed = true;
    return r;
}
ILint ILAPIENTRY devilSeekWrite(ILHANDLE handle, ILint offset, ILint origin)
{
    return std::fseek(static_cast<FILE*>(handle), offset, origin);
}
ILint ILAPIENTRY devilTellWrite(ILHANDLE handle) { return ILint(std::ftell(static_cast<FILE*>(handle))); }
ILint ILAPIENTRY devilWrite(const void* buffer, ILuint size, ILuint count, ILHANDLE handle)
{
    // The library writes empty blocks (a bitmap with no palette) with a
    // null buffer: nothing to write, and fwrite may not be given null.
    if (size == 0 || count == 0) return 0;
    if (!buffer) {
        devilWriteFailed = true;
        return 0;
    }
    const size_t n = std::fwrite(buffer, size, count, static_cast<FILE*>(handle));
    if (n < count) devilWriteFailed = true;
    return ILint(n);
}

bool saveThroughDevILFiles(uint32_t devilType, const std::string& path)
{
    devilWriteFailed = false;
    ilSetWrite(devilOpenWrite, devilCloseWrite, devilPutc, devilSeekWrite, devilTellWrite, devilWrite);
    const bool written = ilSave(ILenum(devilType), path.c_str()) == IL_TRUE;
    ilResetWrite();
    return written && !devilWriteFailed;
}

} // namespace

namespace mBitmap {

// The FreeImage image through DevIL to path, in DevIL's image type.
bool SaveThroughDevIL(FIBITMAP* dib, const std::string& path, uint32_t devilType)
{
    const std::string temp = uniquePictureTempName(kDevilSaveTempName);
    if (temp.empty()) return false;
    bool ok = false;
    // The reason of a failed write, kept past the clearing up.
    int error = 0;
    // A cut-short temporary file would hand DevIL a damaged picture.
    if (saveFreeImageSafely(FIF_BMP, dib, temp, 0)) {
        initDevIL();
        ILuint name = 0;
        ilGenImages(1, &name);
        ilBindImage(name);
        if (ilLoad(IL_BMP, temp.c_str()) == IL_TRUE) {
            ok = replaceFileSafely(path, [&](const std::string& target) {
                return saveThroughDevILFiles(devilType, target);
            });
            if (!ok) error = errno;
        }
        ilBindImage(0);
        ilDeleteImages(1, &name);
        drainDevILErrors();
    } else {
        error = errno;
    }
    removeFileQuietly(temp);
    errno = error;
    return ok;
}

} // namespace mBitmap
} // namespace tq
