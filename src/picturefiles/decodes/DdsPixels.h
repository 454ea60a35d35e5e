// The 8-bit luminance DirectDraw surfaces (uncompressed, one grey byte a
// pixel), whose pixels the program reads itself because DevIL takes the
// pixel format's colour masks for where the grey lies: a surface whose
// masks are empty comes out black, and one whose masks are 0xFF000000
// shows every pixel three pixels ahead. A luminance byte is the grey
// level, whatever the masks say. One that also announces alpha (4 bits of
// luminance and 4 of alpha in the byte) is refused: no reader here takes
// it right.
//
// What is read is the top level of the first picture (the first face of a
// cube, the first slice of a volume): its rows follow the header one after
// the other, width bytes each. The header's other promises (the levels,
// faces and pitch it announces) are DevilCheck's to judge.
//
// Plain C++: the caller reads the file and hands its bytes over.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tq {

// The bytes planDdsLuminance reads from the start of a file: the mark and
// the header.
inline constexpr std::size_t kDdsHeaderBytes = 4 + 124;

struct DdsLuminancePlan {
    enum class Reader {
        Library,    // not an 8-bit luminance surface: DevIL's
        Own,        // read here (decodeDdsLuminance)
        Refused,    // an 8-bit luminance surface not read here
    };
    Reader reader = Reader::Library;
    int width = 0;
    int height = 0;
};

// How the file that starts with head (n bytes: kDdsHeaderBytes, or the whole
// file when shorter) is read. Nothing in the plan is checked against the
// file's length; decodeDdsLuminance does that.
DdsLuminancePlan planDdsLuminance(const uint8_t* head, std::size_t n);

// Copies the grey levels of an Own plan out of the file's bytes (size of
// them, from its start): row y of the picture (top-down) to top + y *
// pitch, width bytes. False when the plan is not Own, its sides lie outside
// 1..kMaxPictureSide or the file does not hold its pixels.
bool decodeDdsLuminance(const DdsLuminancePlan& plan, const uint8_t* file, std::size_t size, uint8_t* top,
                        std::ptrdiff_t pitch);

} // namespace tq
