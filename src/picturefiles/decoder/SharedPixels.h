// Picture buffers in memory shared between processes: a decoder process
// decodes a picture into such a buffer and hands the program the file
// descriptor, and the program maps the same pages as the buffer a document
// keeps, so the pixels cross the process boundary without a copy.
//
// The block is a memory file (memfd). Shared memory is not given huge pages
// by default, and on a virtual machine the first touch of every small page
// of a large picture costs more than decoding it; so a block of kLargeBlock
// or more (DecoderProcess.h, with the other limits) is collapsed into huge
// pages as it is made, and mapped at a huge page's boundary on both sides;
// a smaller block takes in its pages in one call. Made, written and read
// so, a block costs 0.3 to 0.4 of the processor time of one whose pages
// come in as written, from 1 to 48 megapixels (bench_block_pages; a 16 x 16
// one costs the same either way). Its first huge page is collapsed before
// the decode starts and the rest on a thread beside it, from the start on,
// ahead of the decode's writes, so that the clearing of the pages does not
// hold the decode up; the thread ends before the block is handed over. A
// collapse that only begins once the decode has written pages copies them,
// and costs as much as the faults. The program's mapping of a block of kPopulatedWhole or more takes
// in its pages in one call, and of a smaller one (a thumbnail's picture,
// read only in part) as they are read. Where the system cannot collapse it
// the block works as well, only slower to touch.
//
// The decoder unmaps the block and seals its size before handing it over,
// and the program refuses a block not sealed so: a file shortened under a
// mapping would stop the program the next time it read a pixel. No process
// but the program may write a document's pixels once they are handed over:
// - A block of small pages (under kLargeBlock: a small picture, such as a
//   thumbnail's) is sealed against writes as well, which the kernel grants
//   only once no writable mapping of it is left anywhere and which no one
//   can take off: its bytes are fixed for good. The program maps it privately, so that
//   its own changes go to copies of the pages they touch, at once: it does
//   not wait for the decoder's end.
// - A larger block is not sealed against writes: a private mapping would
//   copy each page the document changes with a small page's fault and
//   hold the picture twice. It is mapped shared, and handed on only once
//   the decoder, the one other process that held it, has ended
//   (DecoderPool); the wait is small beside the decode of such a picture.
// A decoder that keeps a writable mapping of a small block cannot seal it
// against writes, and is waited for as for a large one.
#pragma once

#include "core/BitsBuffer.h"

#include <optional>

namespace tq {

// A memory file for a picture's block, empty, whose size may be sealed
// later; -1 when none can be made. A decoder makes its one before it
// confines itself, and may make no other after.
int makePixelsFile();

// A W x H bordered buffer on the memory file fd (from makePixelsFile),
// sized anew for it (what it held before is gone, and a buffer made on it
// before must not be written again), bytes as the system gave them (zero).
// Nothing when the memory cannot be had or the size is out of range.
// Its pages are taken in (collapsed into huge pages) as it is made.
std::optional<BitsBuffer> makeSharedPixels(int fd, int w, int h);

// The bytes of the largest memory file a picture within a picture memory
// budget of `budget` bytes takes (its margins and the rounding of its size
// included): the most a decoder may write into one.
uint64_t mostPixelsFileBytes(uint64_t budget);

// Seals the memory file fd for handing over: its size, and, for a block of
// small pages that no mapping can write any more, every write. False when
// it cannot be sealed.
bool sealSharedPixels(int fd);

// Whether the memory file fd is sealed against every write (a small
// block's seals, sealSharedPixels): no process can change its bytes.
bool sealedAgainstWrites(int fd);

// A block another process handed over, mapped here.
struct HandedPixels {
    BitsBuffer pixels;
    // Sealed against writes: no process can change these pixels but
    // through this mapping. Otherwise they are the program's alone only
    // once the process that made them has ended.
    bool unwritable = false;
};

// The W x H bordered buffer held by the sealed memory file fd that another
// process made, mapped here; the descriptor is left to the caller (the
// mapping does not need it). Nothing when fd is not a memory file whose
// size is sealed and is the block such a buffer takes (neither shorter nor
// longer), when a large block is sealed against writes, or when it cannot
// be mapped.
std::optional<HandedPixels> mapSharedPixels(int fd, int w, int h);

} // namespace tq
