// names: takes the address of a call!pointer_TableOfReaders.cpp.o: FreeImage_LoadFromMemory\na pointer to it kept in .data.rel
#include <FreeImage.h>
// A table another folder could declare by hand and call through.
using FromMemory = FIBITMAP* (*)(FREE_IMAGE_FORMAT, FIMEMORY*, int);
extern const FromMemory tqReaders[];
const FromMemory tqReaders[] = {FreeImage_LoadFromMemory};
