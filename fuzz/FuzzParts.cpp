/*
 * Holds what the fuzz targets share: libraries loaded once, blocks made as a decoder makes them,
 * bytes written to a folder of the run's own or held in memory, and a decode run twice and
 * compared. decodedTwiceAsADecoder calls preparedLibraries, then decodes into decoderBlocks(0x00)
 * and decoderBlocks(0xFF).
 */
#include "FuzzParts.h"

#include "picturefiles/PictureBudget.h"
#include "picturefiles/decoder/PictureDecode.h"
#include "picturefiles/decoder/SharedPixels.h"
#include "picturefiles/formats/FormatDecodes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <stdexcept>

#include <unistd.h>

namespace tq::fuzzing {

void preparedLibraries()
{
    // A function-local static runs the preparation once per process, however often targets call
    // this.
    static const bool prepared = [] {
        preparePictureLibraries();
        return true;
    }();
    (void)prepared;
}

PixelsMaker decoderBlocks(uint8_t fill)
{
    // One memory file serves every block this process makes, whatever the fill.
    static const int pixelsFile = makePixelsFile();
    return [fill](int w, int h) {
        // The size is refused before makeSharedPixels is called, so a refused size makes no block.
        if (pictureSizeRefusal(w, h)) throw std::length_error("picture over the budget");
        std::optional<BitsBuffer> block = makeSharedPixels(pixelsFile, w, h);
        if (!block) throw std::bad_alloc();
        std::memset(block->data(), fill, block->byteSize());
        return std::move(*block);
    };
}

std::filesystem::path asFile(ByteView b, const std::string& name)
{
    struct RunFolder {
        std::filesystem::path path;
        RunFolder()
        {
            std::error_code ec;
            std::filesystem::path base = std::filesystem::temp_directory_path(ec);
            if (ec) base = "/tmp";
            std::string pattern = (base / "tq-fuzz-XXXXXX").string();
            // mkdtemp fills in the XXXXXX in place; without a folder no file could be written, so
            // the run stops.
            if (!::mkdtemp(pattern.data())) std::abort();
            path = pattern;
        }
        ~RunFolder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    // Made at the first call and removed by its destructor at exit; a name used again is truncated
    // and rewritten.
    static const RunFolder folder;
    const std::filesystem::path file = folder.path / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return file;
}

std::optional<PictureFile> asPictureFile(ByteView b, const std::string& name)
{
    return PictureFile::open(asFile(b, name).string());
}

std::optional<PictureFile> heldAsFile(ByteView b, const std::string& name)
{
    const std::shared_ptr<const PictureBytes> held = PictureBytes::hold(b);
    if (!held) return std::nullopt;
    return held->file(name);
}

FuzzOutcome decodedTwiceAsADecoder(const PictureRequest& request, const PictureFile& file, FileDecodeCall decode,
                         OpenedPixels& decoded)
{
    preparedLibraries();
    OpenedPixels first = decode(request, file, decoderBlocks(0x00));
    // The first picture is copied out and its block released before the second block is made on
    // the same memory file.
    decoded = first;
    first = {};
    const OpenedPixels second = decode(request, file, decoderBlocks(0xFF));
    if (decoded.ok != second.ok || decoded.bitsPerPixel != second.bitsPerPixel || decoded.refusal != second.refusal)
        return broken("the same file decoded twice with two answers");
    if (decoded.ok && !(decoded.pixels == second.pixels)) return broken("a decode left bytes of its block unwritten");
    return {decoded.ok, {}};
}

std::optional<std::pair<std::string, ByteView>> namedFile(ByteView b)
{
    // Only the first eight bytes are searched: "png\nDATA" gives "png" and the file from byte 4;
    // no line feed there gives nothing.
    const auto end = std::find(b.begin(), std::min(b.end(), b.begin() + 8), uint8_t('\n'));
    if (end == b.end() || end == b.begin() + 8) return std::nullopt;
    return std::pair{std::string(b.begin(), end), b.subspan(size_t(end - b.begin()) + 1)};
}

} // namespace tq::fuzzing
