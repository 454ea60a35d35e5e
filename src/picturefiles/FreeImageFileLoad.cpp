#include "picturefiles/FreeImageFileLoad.h"

#include "picturefiles/MetadataStrip.h"
#include "picturefiles/StructureCheck.h"

#include <FreeImage.h>

#include <cstdint>
#include <vector>

namespace tq {

FIBITMAP* freeImageLoadFile(int format, const std::string& path, int flags)
{
    const auto fif = FREE_IMAGE_FORMAT(format);
    if (!carriesMetadata(format)) return FreeImage_Load(fif, path.c_str(), flags);
    std::vector<uint8_t> bytes;
    if (!readFileBytes(path, bytes)) return nullptr;
    bytes = withoutMetadata(format, std::move(bytes));
    if (bytes.empty() || bytes.size() > UINT32_MAX) return nullptr;
    FIMEMORY* memory = FreeImage_OpenMemory(bytes.data(), DWORD(bytes.size()));
    if (!memory) return nullptr;
    FIBITMAP* dib = FreeImage_LoadFromMemory(fif, memory, flags);
    FreeImage_CloseMemory(memory);
    return dib;
}

} // namespace tq
