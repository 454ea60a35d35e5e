#include "picturefiles/decodes/DevilGlue.h"

#include "core/BitsBuffer.h"
#include "core/PictureMemory.h"
#include "picturefiles/decodes/FreeImageFileLoad.h"
#include "picturefiles/decodes/DecodedPixels.h"

#include <FreeImage.h>
#include <IL/il.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

// A function marked [[gnu::noinline]] here makes a call the launcher may
// make at that function alone (launcherSites in
// cmake/CheckLauncherReads.cmake): kept out of line, the call stays in it.
namespace tq {

// DevIL is started once; it overwrites its output files (the temporary file
// it writes to already exists).
void initDevIL()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ilInit();
        ilEnable(IL_FILE_OVERWRITE);
    });
}

// DevIL keeps a stack of errors; empty it so old errors never pile up.
void drainDevILErrors()
{
    for (int i = 0; i < 64 && ilGetError() != IL_NO_ERROR; ++i) {
    }
}

namespace {

// DevIL reads through file calls of ours: every file it opens to read is
// the bytes it was handed, whatever the name, so that its by-name loader
// (which chooses the reader by the extension, or the content) never
// reaches the file system (which is why cmake/CheckLauncherReads.cmake lets
// loadThroughDevIL call ilLoadImage). One set of bytes at a time (DevIL's state
// is one of its own anyway).
ByteView devilInput;
struct DevilCursor {
    size_t at = 0;
};
ILHANDLE ILAPIENTRY devilOpenRead(ILconst_string) { return new DevilCursor; }
void ILAPIENTRY devilCloseRead(ILHANDLE handle) { delete static_cast<DevilCursor*>(handle); }
ILboolean ILAPIENTRY devilEof(ILHANDLE handle)
{
    return static_cast<DevilCursor*>(handle)->at >= devilInput.size() ? IL_TRUE : IL_FALSE;
}
ILint ILAPIENTRY devilGetc(ILHANDLE handle)
{
    auto* c = static_cast<DevilCursor*>(handle);
    if (c->at >= devilInput.size()) return IL_EOF;
    return devilInput[c->at++];
}
ILint ILAPIENTRY devilRead(void* buffer, ILuint size, ILuint count, ILHANDLE handle)
{
    auto* c = static_cast<DevilCursor*>(handle);
    if (size == 0 || count == 0 || c->at >= devilInput.size()) return 0;
    const size_t whole = std::min<size_t>(count, (devilInput.size() - c->at) / size);
    std::memcpy(buffer, devilInput.data() + c->at, whole * size);
    c->at += whole * size;
    return ILint(whole);
}
ILint ILAPIENTRY devilSeekRead(ILHANDLE handle, ILint offset, ILint origin)
{
    auto* c = static_cast<DevilCursor*>(handle);
    const int64_t from = origin == SEEK_CUR ? int64_t(c->at) : origin == SEEK_END ? int64_t(devilInput.size()) : 0;
    const int64_t to = from + offset;
    if (to < 0) return -1;
    c->at = size_t(to);
    return 0;
}
ILint ILAPIENTRY devilTellRead(ILHANDLE handle) { return ILint(static_cast<DevilCursor*>(handle)->at); }

} // namespace

// Reads the bytes through DevIL and hands them to FreeImage as a BMP, made
// in memory: the decoder process that runs this may not write files.
[[gnu::noinline]] FIBITMAP* loadThroughDevIL(ByteView file, const std::string& fileName, PictureRefusal& refusal)
{
    initDevIL();
    FIBITMAP* dib = nullptr;
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    devilInput = file;
    ilSetRead(devilOpenRead, devilCloseRead, devilEof, devilGetc, devilRead, devilSeekRead, devilTellRead);
    const bool loaded = ilLoadImage(fileName.c_str()) == IL_TRUE;
    ilResetRead();
    devilInput = {};
    const long w = loaded ? ilGetInteger(IL_IMAGE_WIDTH) : 0;
    const long h = w ? ilGetInteger(IL_IMAGE_HEIGHT) : 0;
    const std::optional<PictureRefusal> why = pictureSizeRefusal(w, h);
    const bool allowed = w >= 1 && h >= 1 && !why;
    if (why && w >= 1 && h >= 1) refusal = *why;
    if (allowed) {
        // The most a BMP of the picture takes: its headers, a palette of
        // 256 colours and rows of 4 bytes a pixel.
        const uint64_t most = 14 + 124 + 1024 + 4 * uint64_t(w) * uint64_t(h);
        std::vector<uint8_t> bmp;
        if (most <= UINT32_MAX) {
            try {
                bmp.resize(size_t(most));
            } catch (const std::bad_alloc&) {
                bmp.clear();
            }
        }
        const ILuint written = bmp.empty() ? 0 : ilSaveL(IL_BMP, bmp.data(), ILuint(bmp.size()));
        ilBindImage(0);
        ilDeleteImages(1, &name);
        name = 0;
        if (written > 0 && written <= bmp.size()) dib = freeImageLoadBytes(FIF_BMP, ByteView(bmp.data(), written), 0);
    }
    if (name) {
        ilBindImage(0);
        ilDeleteImages(1, &name);
    }
    drainDevILErrors();
    return dib;
}

} // namespace tq
