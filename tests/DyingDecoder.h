// Picture decoders that die, or hang, on the files whose name says so, in
// the place of the program's own: for the tests that every reader of a
// picture file refuses such a file as a decode that died ("Unexpected error
// loading image") and goes on with the next, and that no window waits on a
// decoder that hangs. And decoders held until the test lets them go, for
// what the user does while a read is awaited.
//
// A file that dies or hangs is a sound picture: a reader that decoded it
// without a decoder process would show it, which is what those tests look
// for.
#pragma once

#include "picturefiles/decoder/DecoderProcess.h"
#include "picturefiles/decoder/PictureDecode.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

namespace tq::testing {

// The first step of a double whose picture is not the file's (it tells what
// it found as a picture of its own): it reads no header, as a decoder reads
// none of a format it has no reader of, so that the picture it hands over
// is judged by the read's budget alone, not by the file's sides.
inline std::optional<PictureSize> noSidesTold(const PictureFile&, const PictureRequest&) { return std::nullopt; }

// The word that makes a file's decode die, looked for in its name only, so
// that no temporary folder's name can carry it in.
inline constexpr const char* kDyingWord = "dies";

inline bool decodeDiesOn(const std::string& path)
{
    return std::filesystem::path(path).filename().string().find(kDyingWord) != std::string::npos;
}

// Dies on a file that says so, whatever reader is asked for (by the
// extension, by the file's content, or one the caller names); decodes any
// other file as the program does. A plain abort, not a fault, so that a
// sanitizer does not take the decoder's end for a fault of the program.
inline OpenedPixels dyingDecode(const PictureRequest& request, const PictureFile& file, const PixelsMaker& make)
{
    if (decodeDiesOn(request.path)) std::abort();
    return decodePictureFile(request, file, make);
}
// Named before main, so that the decoders' launcher finds it too.
inline const NamedPictureDecode dyingDecodeName{"dying", &dyingDecode};

// For its lifetime, every read of a picture file meets decoders that run
// the decode named (a registered double), with the limits given (zero: the
// program's).
class PlacedDecoders {
public:
    explicit PlacedDecoders(const char* decode, std::chrono::seconds processorTime = {},
                            std::chrono::milliseconds unwatchedLimit = {})
        : pool_(options(decode, processorTime, unwatchedLimit)), placed_(pool_)
    {
    }
    DecoderPool& pool() { return pool_; }

private:
    static DecoderPool::Options options(const char* decode, std::chrono::seconds processorTime,
                                        std::chrono::milliseconds unwatchedLimit)
    {
        DecoderPool::Options o;
        o.decode = decode;
        o.processorTime = processorTime;
        o.unwatchedLimit = unwatchedLimit;
        return o;
    }

    DecoderPool pool_;
    ScopedPictureDecoders placed_;
};

// The word that makes a file's decode hang, looked for in its name only.
inline constexpr const char* kHangingWord = "hangs";

inline bool decodeHangsOn(const std::string& path)
{
    return std::filesystem::path(path).filename().string().find(kHangingWord) != std::string::npos;
}

// Hangs on a file that says so until the decoder is ended (by its reader,
// the wall-clock limit of a read nobody watches or from outside), asleep,
// taking no processor time; decodes any other file as the program does.
inline OpenedPixels hangingDecode(const PictureRequest& request, const PictureFile& file, const PixelsMaker& make)
{
    if (decodeHangsOn(request.path))
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    return decodePictureFile(request, file, make);
}
inline const NamedPictureDecode hangingDecodeName{"hanging", &hangingDecode};

// The word that holds a file's decode until the test lets it go, looked
// for in its name only.
inline constexpr const char* kHeldWord = "held";

inline bool decodeHeldOn(const std::string& path)
{
    return std::filesystem::path(path).filename().string().find(kHeldWord) != std::string::npos;
}

// Holds a file that says so, asleep, until the file has grown past the
// size it had when it was opened (letGoHeldDecode), then decodes it as it
// was; decodes any other file at once. The decoder has only the descriptor
// it was handed, so the file's growth is the one sign that can reach it:
// a test ends such a read when it chooses, with the picture read.
inline OpenedPixels heldDecode(const PictureRequest& request, const PictureFile& file, const PixelsMaker& make)
{
    if (decodeHeldOn(request.path)) {
        uint8_t past = 0;
        while (::pread(file.descriptor(), &past, 1, off_t(file.size())) != 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return decodePictureFile(request, file, make);
}
inline const NamedPictureDecode heldDecodeName{"held", &heldDecode};

// Lets the held decode of the file at path go on: one byte past its end,
// which no reader of its picture looks at.
inline void letGoHeldDecode(const std::string& path)
{
    std::ofstream(path, std::ios::binary | std::ios::app) << '\0';
}

// Every read meets decoders that die on the files that say so ...
struct DyingDecoders : PlacedDecoders {
    DyingDecoders() : PlacedDecoders("dying") {}
};

// ... or that hang on them.
struct HangingDecoders : PlacedDecoders {
    HangingDecoders() : PlacedDecoders("hanging") {}
};

// ... or that hold them until the test lets them go.
struct HeldDecoders : PlacedDecoders {
    HeldDecoders() : PlacedDecoders("held") {}
};

} // namespace tq::testing
