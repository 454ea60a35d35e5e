// A picture read by a name reached through dlsym, which the lists see only
// as dlsym: refused in the object that may look up the platform reader's
// entry too, in another function than that site.
// as: PlatformReaderModule.cpp.o
// names: dlsym\nin tq::decoders::readerByItsName(!looks a call up by its name
#include <dlfcn.h>
namespace tq::decoders {
void* readerByItsName() { return ::dlsym(RTLD_DEFAULT, "FreeImage_Load"); }
}
