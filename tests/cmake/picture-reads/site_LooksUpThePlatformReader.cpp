// as: PlatformReaderModule.cpp.o
#include <dlfcn.h>
// The loading of the platform reader's module, which looks up its entry.
void* platformReaderEntry(const char* modulePath)
{
    void* module = ::dlopen(modulePath, RTLD_NOW | RTLD_LOCAL);
    return module ? ::dlsym(module, "tq_platform_picture_reader") : nullptr;
}
