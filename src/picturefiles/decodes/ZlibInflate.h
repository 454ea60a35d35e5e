// A PNG's image data inflated as zlib inflates it when the PNG library
// feeds it (zlibInflate, the inflate of StraightPngWhole.cpp): it takes
// exactly the streams zlib would take, and makes zlib's bytes. A faster
// inflate, libdeflate, takes streams zlib refuses, and wants its input
// whole.
//
// The library feeds zlib a row's room of output at a time, and the input a
// chunk's data at a time in pieces of at most `piece` bytes (never across a
// chunk). zlib looks back over the window its stream's header names and
// over what the present call has made, so whether a distance reaches too
// far hangs on where the calls begin: at a call's start the window holds
// the lesser of what was made so far and its size; within the call, what
// the call made counts too. The inflate follows the calls: a call begins
// at each row and where a piece of input runs out.
//
// Judged as zlib judges: the header (check bits, method, window size, no
// preset dictionary), block types, a stored block's length and its
// complement, a dynamic block's counts, its code-length repeats and its
// three codes (over-subscribed codes refused; of the incomplete, only a
// literal/length or distance code of one length-1 code, and a distance code
// of no codes at all, taken, and the missing code refused when it comes),
// the end-of-block code present, the fixed codes' symbols 286 and 287 and
// distance codes 30 and 31 refused, every distance against the window as
// the calls fall; then exactly rows x rowBytes bytes made, the stream
// ended, four bytes of check holding the Adler-32 of what was made, and
// nothing after them.
//
// tests/picturefiles/decodes/ZlibInflateTest.cpp holds it to zlib rule by
// rule, and the zlib-inflate fuzz target stream by stream, zlib fed as the
// library feeds it beside it (fuzz/ZlibAsFed.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace tq {

struct ZlibFeeding {
    std::span<const uint32_t> chunkLengths;   // the stream's bytes in each chunk, in order
    size_t rowBytes = 0;                      // output room of each call
    size_t rows = 0;
    size_t piece = 8192;                      // the most input handed in one piece
};

// Where an inflate takes a stream from, a piece at a time (a PNG's chunks).
class ZlibInput {
public:
    virtual ~ZlibInput() = default;
    // Up to most bytes of the stream, the next ones; 0 when they cannot be
    // had (the stream is then refused). Never asked for bytes past the
    // stream's length.
    virtual size_t read(uint8_t* into, size_t most) = 0;
};

// The stream (n bytes, the chunks' data end to end) read from input and
// inflated into out, which holds exactly rows x rowBytes bytes: true when
// zlib, fed so, would take the stream, and these are the bytes it makes;
// false as soon as it would not (out then holds anything, and nothing past
// its rows is written).
//
// rowsMade(k) is called as the first k rows come out whole and are done
// with, k only growing: the inflate copies its matches out of what it
// made, and sums what it made for the check, so only rows the stream can no
// longer reach back to, and already summed, are told. From then on the
// caller may write over them (the whole-stream PNG decode places pixels
// there); the rest are the caller's once this returns.
bool zlibInflate(ZlibInput& input, size_t n, const ZlibFeeding& feeding, uint8_t* out,
                 const std::function<void(size_t)>& rowsMade);

} // namespace tq
