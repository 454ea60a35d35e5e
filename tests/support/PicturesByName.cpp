#include "support/PicturesByName.h"

#include "picturefiles/checks/PsdCheck.h"
#include "picturefiles/decoder/PictureDecode.h"
#include "picturefiles/decodes/GifPicture.h"
#include "picturefiles/decodes/PictureLoader.h"
#include "platform/PictureFiles.h"

#include <new>

namespace tq {

std::optional<DibRecord> loadPlatformPicture(const std::string& path, int* depth)
{
    const std::optional<BitsBuffer> pixels = loadPlatformPixels(path, depth, heapPixels);
    return pixels ? std::optional<DibRecord>(DibRecord::fromPixels(*pixels)) : std::nullopt;
}

std::optional<BitsBuffer> loadPlatformPixels(const std::string& path, int* depth, const PixelsMaker& make)
{
    const std::optional<PictureFile> file = PictureFile::open(path);
    return file ? loadPlatformPixels(file->bytes(), depth, make) : std::nullopt;
}

std::optional<PictureSize> platformPictureSize(const std::string& path)
{
    const std::optional<PictureFile> file = PictureFile::open(path);
    return file ? platformPictureSize(file->bytes()) : std::nullopt;
}

std::optional<DibRecord> loadThroughPlatformLoader(const std::string& path, int* depth, PictureRefusal* refusal)
{
    const std::optional<PictureFile> file = PictureFile::open(path);
    const OpenedPixels opened = file ? decodeThroughPlatformLoader(file->bytes(), heapPixels) : refusedPicture();
    if (refusal) *refusal = opened.refusal;
    if (!opened.ok) return std::nullopt;
    if (depth) *depth = opened.bitsPerPixel;
    return DibRecord::fromPixels(opened.pixels);
}

std::optional<DibRecord> loadGifPicture(const std::string& path)
{
    const std::optional<PictureFile> file = PictureFile::open(path);
    const std::optional<BitsBuffer> pixels = file ? loadGifPixels(file->bytes(), heapPixels) : std::nullopt;
    return pixels ? std::optional<DibRecord>(DibRecord::fromPixels(*pixels)) : std::nullopt;
}

bool psdFileStructureSound(const std::string& path)
{
    std::vector<uint8_t> bytes;
    return readFileBytes(path, bytes) && psdStructureSound(bytes);
}

bool readFileBytes(const std::string& path, std::vector<uint8_t>& bytes)
{
    // In one read: the JPEG and bitmap checks see large files. Only a
    // regular file is read, and a FIFO is refused without waiting on it.
    try {
        return readRegularFile(path, bytes, SIZE_MAX);
    } catch (const std::bad_alloc&) {
        bytes.clear();
        return false;
    }
}

OpenedPixels decodePictureHere(const PictureRequest& request, const PixelsMaker& make)
{
    const std::optional<PictureFile> file = PictureFile::open(request.path);
    if (!file) return refusedPicture();
    return decodePictureFile(request, *file, make);
}

} // namespace tq
