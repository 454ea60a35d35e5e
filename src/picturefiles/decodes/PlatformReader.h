// The platform's picture reader (the toolkit's image reader and the format
// plugins it loads) behind plain calls, so that the code that judges and
// lays out what it reads (PictureLoader.cpp) names no toolkit type, and a
// process may hold the reader or not.
//
// Every executable of the program's links it (QtPlatformReader.cpp, pulled
// in through the program's folder). The decoders' launcher does not: the
// toolkit's GUI library and what it loads are most of what a launcher
// would load and relocate as it starts, and most of what a decoder forked
// from it would copy, for the few formats read through the platform's
// loader. The launcher loads the reader as a module of its own, shipped
// beside it (kPlatformReaderModule, OpenedPixels.h), when a read first needs it
// (decoder/PlatformReaderModule.h); a decoder forked before that loads it
// itself, before it confines itself, when its request needs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace tq {

class PlatformPictureReader {
public:
    struct Sides {
        int width = 0;
        int height = 0;
    };
    // A row of the decoded picture: `width` words 0xAARRGGBB, top row first.
    using Row = std::function<const uint32_t*(int y)>;
    // What takes the decoded picture: its sides, the bits per pixel the
    // reader decoded it in, and its rows (valid during the call only).
    using Take = std::function<void(int width, int height, int depth, const Row& row)>;

    // The size the picture's header claims as the reader reads it, the
    // format decided by the bytes; nothing when it cannot tell.
    virtual std::optional<Sides> size(const uint8_t* bytes, size_t count) = 0;

    // Reads the picture the bytes hold, its format decided by their
    // content, and hands it to take; false when it is refused or cannot be
    // read. Refused before it is decoded: a side the header claims over
    // mostSide, or a picture fits() refuses; after: a side over mostSide.
    // A bitmap's pixels that a run-length file skips are colour 0.
    virtual bool decode(const uint8_t* bytes, size_t count, int mostSide, const std::function<bool(int w, int h)>& fits,
                        const Take& take) = 0;

    // Reads bytes as the format named (the reader's own name, "xpm"), as
    // it reads them and nothing more, and hands the picture to take;
    // false when it cannot be read.
    virtual bool decodeAs(const uint8_t* bytes, size_t count, const char* format, const Take& take) = 0;

    // Loads now what the reader loads at its first read (its plugins): a
    // decoder confined before its first read could not open them.
    virtual void prepare() = 0;

protected:
    ~PlatformPictureReader() = default;
};

// The reader this process holds: the one linked in, or the one a module
// loaded (usePlatformReader); null when it holds none.
PlatformPictureReader* platformReader();
// Takes reader as this process's (a module's, once loaded).
void usePlatformReader(PlatformPictureReader* reader);

// The entry point of the module the launcher loads the reader from, beside
// its executable (kPlatformReaderModule, OpenedPixels.h), that hands it
// over: a module without it is not the program's.
inline constexpr const char* kPlatformReaderEntry = "tq_platform_picture_reader";

} // namespace tq

// The reader's entry point, in QtPlatformReader.cpp: defined in the
// program's executables and in the module, not in the launcher.
extern "C" tq::PlatformPictureReader* tq_platform_picture_reader();
