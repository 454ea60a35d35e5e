// What a read of a picture answers, whichever way it went: the picture as
// a document keeps it, or why not (a kind and numbers, and the message made
// from them). The decodes make these answers, the decoder process hands
// them back and readPicture (decoder/ReadPicture.h) gives them to the
// program.
#pragma once

#include "core/BitsBuffer.h"

#include <cstdint>
#include <string>

namespace tq {

// What a picture that cannot be read is reported with.
inline constexpr const char* kLoadErrorText = "Unexpected error loading image";
// What a read is reported with when no decoder process could be started
// for it (too many processes, no memory), or none could be confined.
inline constexpr const char* kNoDecoderText = "The picture could not be read: could not start a decoder.";
inline constexpr const char* kNotConfinedText =
    "The picture could not be read: its decoder could not be confined on this system.";
// The module the decoders' launcher loads the platform's picture reader
// from, beside its executable (decodes/PlatformReader.h): the part of the
// program a decoder may find missing (or not the program's), which a read
// that needs it names.
inline constexpr const char* kPlatformReaderModule = "talvex-quarlend-platform-reader.so";
// What a read is refused with when a part of the program it needs is
// missing, named.
std::string partMissingText(const std::string& part);
// What a picture is refused with when its decode needs more memory than
// the program may have (a limit it runs under), though the budget allows it.
inline constexpr const char* kOutOfMemoryText =
    "This picture is too large to open: it needs more memory than the program can have.";
// What a read is refused with when a limit on its time ended it, naming the
// limit: the file itself may be sound. Its decode took more processor time
// than a picture of its size is allowed ("... took longer than the 12
// seconds of processor time ..."), or a read nobody watched was not
// answered within its wall-clock limit.
std::string tookTooLongText(int64_t seconds);
std::string notAnsweredText(int64_t seconds);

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
        TookTooLong = 5,   // the decode took all the processor time it may
        NotAnswered = 6,   // a read nobody watched was not answered in time
        PartMissing = 7,   // the platform reader's module is missing, or not ours
    };
    Kind kind = Kind::Unreadable;
    int64_t width = 0;   // TooLarge, OutOfMemory: the size the file claims
    int64_t height = 0;
    // TookTooLong, NotAnswered: the limit, in seconds (the program's own
    // figure, never a decoder's).
    int64_t seconds = 0;

    static PictureRefusal tooLarge(int64_t w, int64_t h) { return {Kind::TooLarge, w, h}; }
    friend bool operator==(const PictureRefusal&, const PictureRefusal&) = default;
};

// The message of a refusal: kLoadErrorText, the budget's "too large"
// message with the size, kNoDecoderText, kNotConfinedText,
// kOutOfMemoryText, a time limit's message with its seconds, or the part
// missing.
std::string refusalText(const PictureRefusal& refusal);

// A picture read from a file as a document keeps it: bordered, margin and
// marker bytes 0, exactly the file's width and height, made straight from
// the decode; or, for a read that asked for a reduced picture
// (PictureRequest::fit), that picture reduced, with the sides it was
// reduced from.
struct OpenedPixels {
    bool ok = false;
    BitsBuffer pixels;
    // The sides of the picture the pixels are a reduction of; 0 x 0: they
    // are the picture whole.
    int32_t reducedFromWidth = 0;
    int32_t reducedFromHeight = 0;
    // The picture's sides whole.
    int32_t wholeWidth() const { return reducedFromWidth > 0 ? reducedFromWidth : pixels.width(); }
    int32_t wholeHeight() const { return reducedFromHeight > 0 ? reducedFromHeight : pixels.height(); }
    // The bits per pixel the file keeps its picture in, as the reader
    // decoded it (before any conversion).
    int16_t bitsPerPixel = 0;
    // Why not, when ok is false, and its message (refusalText).
    PictureRefusal refusal;
    std::string errorText;
};

} // namespace tq
