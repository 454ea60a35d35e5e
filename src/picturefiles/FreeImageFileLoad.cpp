#include "picturefiles/FreeImageFileLoad.h"

#include <FreeImage.h>

namespace tq {

FIBITMAP* freeImageLoad(int format, const std::string& path, const std::vector<uint8_t>& bytes, int flags)
{
    const auto fif = FREE_IMAGE_FORMAT(format);
    if (bytes.empty()) return FreeImage_Load(fif, path.c_str(), flags);
    if (bytes.size() > UINT32_MAX) return nullptr;
    FIMEMORY* memory = FreeImage_OpenMemory(const_cast<BYTE*>(bytes.data()), DWORD(bytes.size()));
    if (!memory) return nullptr;
    FIBITMAP* dib = FreeImage_LoadFromMemory(fif, memory, flags);
    FreeImage_CloseMemory(memory);
    return dib;
}

} // namespace tq
