// The one way a picture file comes into the program: readPicture. Every
// reader of a picture file (opening, the recent list, the open dialog's
// preview, the thumbnail browser, the image properties, stamps, texture
// sources, the optimised save's read-back of what it wrote) goes through
// it, and so does the clipboard's picture, from its bytes; it decodes in a
// decoder process of the program's own
// (DecoderProcess.h): the picture libraries are old C code fed with
// strangers' files, and a decode that dies, overruns its limits or hangs
// there costs that one file ("Unexpected error loading image"), never the
// session. The pixels come back in memory the decoder shares with the
// program, as the bordered buffer a document keeps.
#pragma once

#include "core/BitsBuffer.h"
#include "picturefiles/PictureRoutes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tq {

// What a picture that cannot be read is reported with.
inline constexpr const char* kLoadErrorText = "Unexpected error loading image";
// What a read is reported with when no decoder process could be started
// for it (too many processes, no memory), or none could be confined.
inline constexpr const char* kNoDecoderText = "The picture could not be read: could not start a decoder.";
inline constexpr const char* kNotConfinedText =
    "The picture could not be read: its decoder could not be confined on this system.";
// What a picture is refused with when its decode needs more memory than
// the program may have (a limit it runs under), though the budget allows it.
inline constexpr const char* kOutOfMemoryText =
    "This picture is too large to open: it needs more memory than the program can have.";

// Why a picture was not read: a kind, and the numbers its message names.
// A decoder process hands this back, never a text of its own; the text the
// user reads is made in the program (refusalText).
struct PictureRefusal {
    enum class Kind : int32_t {
        Unreadable = 0,    // damaged, not a picture, or the decode failed
        TooLarge = 1,      // the size the file claims is over the budget
        NoDecoder = 2,     // no decoder process could be started
        NotConfined = 3,   // the decoder could not be confined
        OutOfMemory = 4,   // the decode needs more memory than it may have
    };
    Kind kind = Kind::Unreadable;
    int64_t width = 0;   // TooLarge: the size the file claims
    int64_t height = 0;

    static PictureRefusal tooLarge(int64_t w, int64_t h) { return {Kind::TooLarge, w, h}; }
    friend bool operator==(const PictureRefusal&, const PictureRefusal&) = default;
};

// The message of a refusal: kLoadErrorText, the budget's "too large"
// message with the size, kNoDecoderText, kNotConfinedText or
// kOutOfMemoryText.
std::string refusalText(const PictureRefusal& refusal);

// A picture read from a file as a document keeps it: bordered, margin and
// marker bytes 0, exactly the file's width and height, made straight from
// the decode.
struct OpenedPixels {
    bool ok = false;
    BitsBuffer pixels;
    // The bits per pixel the file keeps its picture in, as the reader
    // decoded it (before any conversion).
    int16_t bitsPerPixel = 0;
    // Why not, when ok is false, and its message (refusalText).
    PictureRefusal refusal;
    std::string errorText;
};

class PictureBytes;

// What to read: the file at path, by the reader its extension ext names
// (in any letter case), or by the reader given; held to the picture memory
// budget, or to the share of it given (reads that run side by side share
// the budget). Or, with bytes given, those bytes, which path then only
// names (pictureBytesRequest).
struct PictureRequest {
    std::string path;
    std::string ext;
    std::optional<mBitmap::ReadRoute> reader;
    uint64_t budget = 0;   // 0: the whole budget (PictureMemory.h)
    std::shared_ptr<const PictureBytes> bytes = nullptr;
};

// A request for the picture in bytes the program holds (another program's
// encoding of it, from the clipboard), read by the reader ext names as a
// file's would be: a decoder reads them as it reads a file, never the
// program. A request that cannot hold them (no memory) is refused.
PictureRequest pictureBytesRequest(std::span<const uint8_t> bytes, const std::string& ext);

// The picture in the file, checked before any library sees it (a file that
// is not a regular file, a damaged structure, a picture too large for the
// memory budget are refused) and decoded, with the depth the file keeps it
// in; or not ok, with the text that tells the user why.
OpenedPixels readPicture(const PictureRequest& request);

// readPicture in two halves: the read is asked for when this is made and
// taken later, so that the caller works while a decoder process decodes
// (the browser reads the files it shows next so). One not taken is ended
// with its decoder when it goes.
class PictureReading {
public:
    explicit PictureReading(const PictureRequest& request);
    ~PictureReading();
    PictureReading(PictureReading&& other) noexcept;
    PictureReading& operator=(PictureReading&& other) noexcept;

    // True once take() would not wait: the decoder has answered, or has
    // ended. A window that must keep answering asks this (on a timer)
    // rather than waiting in take().
    bool answered();

    // What readPicture would have answered (once; then not ok). Letting
    // the reading go untaken ends its decoder: that is how a wait is
    // cancelled.
    OpenedPixels take();

private:
    struct Sent;
    std::unique_ptr<Sent> sent_;
};

// The most readings one asker has under way side by side: the thumbnail
// browser's, the file it shows and those it reads ahead. The decoders'
// pool counts on no more when it sends a read to another decoder
// (DecoderProcess.h, kMostSendings): with more, a read could be told no
// decoder can be had when every decoder went at once.
inline constexpr size_t kMostReadsSideBySide = 4;

// The decoders' part of the program's start (program/ProgramStart.h), each
// called once:
// - first thing, while the process is one thread: when the process was
//   started as a launcher of decoders (the launcher's executable, or a test
//   program for the decodes it names), runs it and does not return;
//   otherwise returns 2 (the launcher's executable is not a command to run
//   by hand);
int runDecodersLauncher(int argc, char** argv);
// - then, once the program's threads are kept: starts the program's
//   launcher, so that the first read finds a decoder ready.
void startPictureDecoders();

} // namespace tq
