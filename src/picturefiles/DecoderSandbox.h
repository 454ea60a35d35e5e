// What a decoder process may do: read the picture, and little else.
// - Its address space may grow only by what a decode of a picture within the
//   memory budget needs (the library's own picture, which may take twice
//   the budget for 16-bit samples, the file's bytes, the buffer handed over)
//   and what the libraries need beside it; a decode that wants more fails
//   its allocation, or dies, and refuses that one file.
// - Where the kernel offers a system-call filter (seccomp), the decoder may
//   not open a file for writing (nor make, remove, rename or change one),
//   make a network socket, or start a program: a library that is made to
//   run a stranger's code still cannot send the user's files anywhere nor
//   change them.
// Neither is undone once set, and neither touches the program itself.
#pragma once

#include <cstdint>

namespace tq {

// Reserves address space for the decoder's heap and asks for huge pages on
// it (a picture's bitmap in the library then costs a fault per 2 MB, not
// per 4 KB). Called once when the decoder starts, and again after its free
// memory has been handed back.
void reserveDecoderHeap();

// Limits the decoder's address space, for a request under the given budget
// (PictureMemory.h), to what it held when it was ready to serve plus what
// such a decode may need. Under AddressSanitizer, whose shadow memory takes
// terabytes of address space, nothing is limited.
void limitDecoderMemory(uint64_t budget);

// Installs the system-call filter; false where the kernel has none (the
// decoder then runs without it).
bool confineDecoder();

} // namespace tq
