// names: takes the address of a call!pointer_ReaderHandedBack.cpp.o: uncompress\nits address loaded in code
#include <zlib.h>
using Uncompress = int (*)(Bytef*, uLongf*, const Bytef*, uLong);
Uncompress inflateForAnother() { return uncompress; }
