// names: looks a call up by its name!refused_DlvsymOfAnInflate.cpp.o: dlvsym
#include <dlfcn.h>
using Uncompress = int (*)(unsigned char*, unsigned long*, const unsigned char*, unsigned long);
int inflatedByItsName(unsigned char* out, unsigned long* room, const unsigned char* in, unsigned long n)
{
    const auto inflate = reinterpret_cast<Uncompress>(::dlvsym(RTLD_DEFAULT, "uncompress", "ZLIB_1.2.0"));
    return inflate ? inflate(out, room, in, n) : -1;
}
