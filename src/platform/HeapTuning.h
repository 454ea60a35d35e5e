// Every filter returns a fresh picture-sized buffer. Left to its defaults the
// C library maps such blocks from the system one by one and unmaps them when
// they are freed, so each new one is faulted in page by page again, which on
// a large picture costs more than the filter itself (on a virtual machine a
// 48 MB block takes 12 000 faults, 0.2 to 1 s). Keeping freed large blocks in
// the heap lets the next buffer reuse memory that is already mapped.
//
// How: no block is given a mapping of its own (M_MMAP_MAX 0), and the heap
// keeps up to 1 GB of free memory at its top (M_TRIM_THRESHOLD). Raising
// M_MMAP_THRESHOLD to 1 GB does the same where the library takes the value
// (glibc 2.36 does), but its documented ceiling is 32 MB on 64-bit systems,
// and a version that holds to it keeps mapping a 4000 x 3000 picture
// afresh; turning the mappings off is taken by every version. Blocks freed
// in the middle of the heap are reused by later ones of the same size,
// which is what a picture editor allocates over and over. Worker threads'
// arenas still map a block larger than their heaps (64 MB) when they must.
// Picture buffers also ask for huge pages (BitsBuffer), which makes the
// first touch of heap memory not yet mapped cheaper.
#pragma once

#include <cstddef>

namespace tq::platform {

void keepLargeBlocksInHeap();

// Under the library's defaults a freed block of this size or more goes back
// to the system (its default mapping and trim thresholds).
inline constexpr size_t kLibraryGivesBackBytes = size_t(128) << 10;

// Gives the heap's free memory back to the system. For a large block freed
// that no picture buffer takes up again (the bytes a paste took from the
// clipboard, which another program encoded): kept, it would stay the
// program's memory beside the picture decoded from it, half as much again
// for a photo with grain. The blocks kept for the next picture buffers go
// too; the next one is mapped afresh.
void giveBackFreeHeap();

// While one lives, a large block the heap cannot make from free memory it
// holds already is given a mapping of its own, as the library's defaults
// do, and goes back to the system the moment it is freed, whoever frees it
// and whenever. For a block handed to code that frees it when it is done,
// at a time the program does not learn: the BMP file of a copy, which the
// toolkit holds while another program reads it. Kept in the heap, such a
// block would stay the program's memory for good. Made on the window's
// thread, one at a time; a block another thread asks for meanwhile may be
// mapped on its own too, which costs it only its first touch.
class LargeBlocksMapped {
public:
    LargeBlocksMapped();
    ~LargeBlocksMapped();
    LargeBlocksMapped(const LargeBlocksMapped&) = delete;
    LargeBlocksMapped& operator=(const LargeBlocksMapped&) = delete;
};

} // namespace tq::platform
