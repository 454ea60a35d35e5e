// Picture buffers in memory shared between processes: a decoder process
// decodes a picture into such a buffer and hands the program the file
// descriptor, and the program maps the same pages as the buffer a document
// keeps, so the pixels cross the process boundary without a copy.
//
// The block is a memory file (memfd). Shared memory is not given huge pages
// by default, and on a virtual machine the first touch of every 4 KB page of
// a picture costs more than decoding it; so a block of 2 MB or more is
// collapsed into 2 MB pages as soon as it is made, and mapped at a 2 MB
// boundary on both sides, and every mapping of a block, in the decoder and
// in the program, takes in its pages in one call. Where the system cannot
// collapse it the block works as well, only slower to touch.
//
// The decoder unmaps the block and seals it against every write and every
// change of size before handing it over, and the program refuses a block
// not sealed so: no other process can then change a document's pixels
// (the kernel seals a file against writes only when no one has it mapped
// for writing), and a file shortened under a mapping would stop the program
// the next time it read a pixel. The program maps it copy-on-write: what a
// document changes in place becomes the program's own pages.
#pragma once

#include "core/BitsBuffer.h"

#include <optional>

namespace tq {

// A W x H bordered buffer on a fresh memory file of its own, bytes as the
// system gave them (zero); fd receives the file's descriptor, which the
// buffer does not own. Nothing when the memory cannot be had or the size
// is out of range.
std::optional<BitsBuffer> makeSharedPixels(int w, int h, int& fd);

// Seals the memory file fd against writes and changes of size (for handing
// over, once no mapping of it is left to write through); false when it
// cannot be sealed.
bool sealSharedPixels(int fd);

// The W x H bordered buffer held by the sealed memory file fd that another
// process made, mapped here copy-on-write; the descriptor is left to the
// caller (the mapping does not need it). Nothing when fd is not a memory
// file sealed against writes and changes of size, of at least the
// buffer's size, or cannot be mapped.
std::optional<BitsBuffer> mapSharedPixels(int fd, int w, int h);

} // namespace tq
