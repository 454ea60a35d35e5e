// Where the PNG library's calls of zlib's inflate begin, and so how far back
// a match may reach as zlib judges it (ZlibInflate.h says why that hangs
// on the calls): a call begins at each row, and where a piece of input
// runs out. Kept by the inflate as it reads: the pieces it crosses, the
// stored blocks it copies, each match it makes.
#pragma once

#include "picturefiles/decodes/ZlibInflate.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

namespace tq::zlibcalls {

// Where the library's pieces of input end, in the stream's bytes, one at a
// time.
struct PieceEnds {
    std::span<const uint32_t> chunks;
    size_t piece;
    size_t chunk = 0, chunkStart = 0, fedOfChunk = 0;
    size_t end = 0;   // the present piece's; SIZE_MAX after the last

    void next()
    {
        while (chunk < chunks.size() && fedOfChunk == chunks[chunk]) {
            chunkStart += chunks[chunk++];
            fedOfChunk = 0;
        }
        if (chunk == chunks.size()) {
            end = std::numeric_limits<size_t>::max();
            return;
        }
        fedOfChunk += std::min<size_t>(piece, chunks[chunk] - fedOfChunk);
        end = chunkStart + fedOfChunk;
    }
};

class LibraryCalls {
public:
    explicit LibraryCalls(const ZlibFeeding& feeding)
        : pieces_{feeding.chunkLengths, std::max<size_t>(feeding.piece, 1)},
          rowBytes_(std::max<size_t>(feeding.rowBytes, 1))
    {
        pieces_.next();
    }

    // The window the stream's header names, in bytes.
    void setWindow(size_t bytes) { window_ = bytes; }
    size_t window() const { return window_; }
    size_t rowBytes() const { return rowBytes_; }
    // Where the present piece of input ends, in the stream's bytes.
    size_t pieceEnd() const { return pieces_.end; }

    // The reader has used `used` bits: each piece that ended before them
    // ended a call, which made what had been made before the item they
    // end in (made `before`).
    void crossPieces(size_t used, size_t before)
    {
        while (pieces_.end != std::numeric_limits<size_t>::max() && used > 8 * pieces_.end) {
            callStart_ = before;
            pieces_.next();
        }
    }

    // A stored block's `length` bytes from `data` on, the stream having
    // made `made` before them: a piece that runs out inside them leaves a
    // call that made as far as it reached.
    void crossStored(size_t data, size_t length, size_t made)
    {
        while (pieces_.end < data + length) {
            callStart_ = made + (pieces_.end > data ? pieces_.end - data : 0);
            pieces_.next();
        }
    }

    // Whether zlib finds what a match `distance` back at byte `at` copies:
    // in its window as it stood when the call began, or in what the call
    // made; and when the match runs into the next row, there, in a new
    // call, in the window alone. True only for a distance within `at`.
    bool reaches(size_t at, size_t distance, size_t length) const
    {
        const size_t rowStart = at - at % rowBytes_;
        const size_t start = std::max(rowStart, callStart_);
        if (distance > at - start + std::min(start, window_)) return false;
        const size_t nextRow = rowStart + rowBytes_;
        return nextRow >= at + length || distance <= std::min(nextRow, window_);
    }

private:
    PieceEnds pieces_;
    size_t rowBytes_;
    size_t window_ = 0;
    size_t callStart_ = 0;   // where the call after the last piece's end began
};

} // namespace tq::zlibcalls
