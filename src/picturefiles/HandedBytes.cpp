/*
 * HandedBytes lists pieces in stream order, each pointing into the caller's file or into a vector
 * it owns, with the offset where the piece starts. Both keep and add grow the running size, and
 * read finds a piece by binary search on those starts.
 */
#include "picturefiles/HandedBytes.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tq {

HandedBytes HandedBytes::whole(ByteView bytes)
{
    HandedBytes h;
    h.keep(bytes);
    return h;
}

void HandedBytes::keep(ByteView piece)
{
    // Each listed piece has bytes, so every start is distinct and the search in read lands on a
    // piece that holds the offset.
    if (piece.empty()) return;
    if (!pieces_.empty()) {
        Piece& last = pieces_.back();
        // Merging example: the last piece at p with 10 bytes, then a piece at p+10 with 5 bytes,
        // gives one piece of 15 bytes.
        if (last.data + last.size == piece.data()) {
            last.size += piece.size();
            size_ += piece.size();
            return;
        }
    }
    pieces_.push_back({piece.data(), piece.size(), size_});
    size_ += piece.size();
}

void HandedBytes::add(std::vector<uint8_t> made)
{
    if (made.empty()) return;
    made_.push_back(std::move(made));
    const std::vector<uint8_t>& m = made_.back();
    pieces_.push_back({m.data(), m.size(), size_});
    size_ += m.size();
}

void HandedBytes::append(HandedBytes&& other)
{
    // Moving a made vector keeps its bytes where they are, so the pieces
    // that point into them stay good.
    for (std::vector<uint8_t>& m : other.made_) made_.push_back(std::move(m));
    // Pieces of other are listed again through keep, so they get new starts after this one's
    // bytes.
    for (const Piece& p : other.pieces_) keep(ByteView(p.data, p.size));
    other = HandedBytes();
}

size_t HandedBytes::read(uint64_t at, uint8_t* out, size_t n) const
{
    if (at >= size_ || n == 0) return 0;
    // The piece that holds at: the last one that starts at or before it.
    auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), at,
                                  [](uint64_t a, const Piece& p) { return a < p.start; });
    // The first piece starts at 0 and at is less than size_, so the result is never the first
    // piece. Example: starts 0, 10 and 25 with at 12 give the piece at 10, and from is 2.
    --piece;
    size_t copied = 0;
    for (; piece != pieces_.end() && copied < n; ++piece) {
        const size_t from = size_t(at + copied - piece->start);
        const size_t take = std::min(n - copied, piece->size - from);
        std::memcpy(out + copied, piece->data + from, take);
        copied += take;
    }
    return copied;
}

std::vector<uint8_t> HandedBytes::joined() const
{
    std::vector<uint8_t> out;
    out.reserve(size_t(size_));
    for (const Piece& p : pieces_) out.insert(out.end(), p.data, p.data + p.size);
    return out;
}

} // namespace tq
