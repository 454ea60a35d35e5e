// The platform reader's module loaded by its path, and its one entry
// looked up by its name, at their site.
// as: PlatformReaderModule.cpp.o
#include <dlfcn.h>
namespace tq::decoders {
[[gnu::noinline]] void* holdPlatformReader(const char* modulePath)
{
    void* module = ::dlopen(modulePath, RTLD_NOW | RTLD_LOCAL);
    return module ? ::dlsym(module, "tq_platform_picture_reader") : nullptr;
}
}
