// The bytes a picture library is handed: pieces of the file, in order, with
// pieces made here between them (a rewritten length, a directory without
// its metadata entries). Leaving a segment out of a file is then a matter
// of not listing it: nothing of the file is copied, and the library reads
// the pieces as one stream.
#pragma once

#include "picturefiles/PictureFile.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace tq {

class HandedBytes {
public:
    // Nothing: what a cut hands back for a file it refuses.
    HandedBytes() = default;
    // The whole of bytes as it is.
    static HandedBytes whole(ByteView bytes);
    HandedBytes(HandedBytes&&) = default;
    HandedBytes& operator=(HandedBytes&&) = default;
    // Its pieces point into its own made bytes.
    HandedBytes(const HandedBytes&) = delete;
    HandedBytes& operator=(const HandedBytes&) = delete;

    // Appends a piece of the file (which outlives this); a piece that
    // follows the last one in memory extends it.
    void keep(ByteView piece);
    // Appends bytes made here.
    void add(std::vector<uint8_t> made);
    // Appends the pieces of other, in order.
    void append(HandedBytes&& other);

    bool empty() const { return size_ == 0; }
    uint64_t size() const { return size_; }
    // Copies up to n bytes from offset at into out; the count copied (less
    // than n only at the end).
    size_t read(uint64_t at, uint8_t* out, size_t n) const;
    // The pieces joined in one copy.
    std::vector<uint8_t> joined() const;

private:
    struct Piece {
        const uint8_t* data;
        size_t size;
        uint64_t start;   // where it begins in the stream
    };
    std::vector<Piece> pieces_;
    std::deque<std::vector<uint8_t>> made_;   // a deque keeps them in place
    uint64_t size_ = 0;
};

} // namespace tq
