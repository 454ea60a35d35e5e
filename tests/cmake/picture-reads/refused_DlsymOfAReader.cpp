// names: looks a call up by its name!refused_DlsymOfAReader.cpp.o: dlsym
#include <dlfcn.h>
using Load = void* (*)(int, const char*, int);
void* readByItsName(const char* path)
{
    const auto load = reinterpret_cast<Load>(::dlsym(RTLD_DEFAULT, "FreeImage_Load"));
    return load ? load(13, path, 0) : nullptr;
}
