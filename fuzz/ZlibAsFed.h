// zlib's own answer for a PNG's image data, fed as the PNG library feeds
// it: the reference the inflate of ZlibInflate.h is held to by its tests
// and its fuzz target. The output goes a row's room at a time, the input a chunk's
// data at a time in pieces of at most feeding.piece bytes; true when the
// stream gives exactly the rows and ends with its input. checkAdler false
// has zlib read the Adler-32 without comparing it.
#pragma once

#include "picturefiles/decodes/ZlibInflate.h"

#include <algorithm>
#include <vector>

#include <zlib.h>

namespace tq {

inline bool zlibTakesAsFed(const uint8_t* stream, const ZlibFeeding& feeding, bool checkAdler)
{
    std::vector<uint8_t> row(std::max<size_t>(feeding.rowBytes, 1));
    z_stream z{};
    if (inflateInit2(&z, 0) != Z_OK) return false;
    if (!checkAdler) inflateValidate(&z, 0);
    const std::span<const uint32_t> lengths = feeding.chunkLengths;
    size_t chunk = 0, leftInChunk = lengths.empty() ? 0 : lengths[0], fed = 0;
    const auto feed = [&] {
        if (z.avail_in > 0) return;
        while (leftInChunk == 0 && chunk + 1 < lengths.size()) leftInChunk = lengths[++chunk];
        const size_t take = std::min(leftInChunk, feeding.piece);
        z.next_in = const_cast<Bytef*>(stream + fed);   // zlib only reads it
        z.avail_in = uInt(take);
        fed += take;
        leftInChunk -= take;
    };
    int result = Z_OK;
    for (size_t y = 0; y < feeding.rows && result == Z_OK; ++y) {
        z.next_out = row.data();
        z.avail_out = uInt(feeding.rowBytes);
        while (z.avail_out > 0 && result == Z_OK) {
            feed();
            result = inflate(&z, Z_NO_FLUSH);
        }
    }
    // All rows made: the stream's end and its check come next, and nothing
    // more.
    while (result == Z_OK) {
        feed();
        uint8_t more = 0;
        z.next_out = &more;
        z.avail_out = 1;
        result = inflate(&z, Z_NO_FLUSH);
        if (z.avail_out == 0) result = Z_DATA_ERROR;
    }
    size_t n = 0;
    for (const uint32_t length : lengths) n += length;
    const bool taken = result == Z_STREAM_END && z.total_in == n && z.total_out == feeding.rowBytes * feeding.rows;
    inflateEnd(&z);
    return taken;
}

} // namespace tq
