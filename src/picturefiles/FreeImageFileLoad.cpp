#include "picturefiles/FreeImageFileLoad.h"

#include "picturefiles/ExifCheck.h"
#include "picturefiles/StructureCheck.h"

#include <FreeImage.h>

#include <cstdint>
#include <fstream>
#include <vector>

namespace tq {

namespace {

// A JPEG's segments before its first scan, where its EXIF blocks lie, fit
// in the first bytes of almost any file: the rest is read only when they do
// not, or when a block is to be left out.
constexpr std::streamsize kJpegHeadBytes = 256 * 1024;

// Up to limit bytes from the start of the file.
bool readFileStart(const std::string& path, std::streamsize limit, std::vector<uint8_t>& bytes)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    bytes.resize(size_t(limit));
    f.read(reinterpret_cast<char*>(bytes.data()), limit);
    bytes.resize(size_t(f.gcount()));
    return !f.bad();
}

// How the library is to read the file: itself, from the bytes handed back
// (the file without the blocks it must not parse), or not at all (the file
// could not be read to tell).
enum class LibraryRead { File, Bytes, Refused };

LibraryRead libraryRead(FREE_IMAGE_FORMAT fif, const std::string& path, std::vector<uint8_t>& bytes)
{
    if (fif == FIF_JPEG) {
        if (!readFileStart(path, kJpegHeadBytes, bytes)) return LibraryRead::Refused;
        bool reachedScan = false;
        const bool unsound = jpegHasUnsoundExif(bytes, &reachedScan);
        const bool wholeFile = bytes.size() < size_t(kJpegHeadBytes);
        if (!unsound && (reachedScan || wholeFile)) return LibraryRead::File;
        if (!wholeFile && !readFileBytes(path, bytes)) return LibraryRead::Refused;
        bytes = jpegWithoutUnsoundExif(bytes);
    } else if (fif == FIF_JNG || fif == FIF_MNG) {
        if (!readFileBytes(path, bytes)) return LibraryRead::Refused;
        bytes = jngWithoutUnsoundExif(bytes);
    } else {
        return LibraryRead::File;
    }
    return bytes.empty() ? LibraryRead::File : LibraryRead::Bytes;
}

} // namespace

FIBITMAP* freeImageLoadFile(int format, const std::string& path, int flags)
{
    const auto fif = FREE_IMAGE_FORMAT(format);
    std::vector<uint8_t> bytes;
    const LibraryRead read = libraryRead(fif, path, bytes);
    if (read == LibraryRead::File) return FreeImage_Load(fif, path.c_str(), flags);
    if (read == LibraryRead::Refused || bytes.size() > UINT32_MAX) return nullptr;
    FIMEMORY* memory = FreeImage_OpenMemory(bytes.data(), DWORD(bytes.size()));
    if (!memory) return nullptr;
    FIBITMAP* dib = FreeImage_LoadFromMemory(fif, memory, flags);
    FreeImage_CloseMemory(memory);
    return dib;
}

} // namespace tq
