// A picture read and an inflate reached through dlsym and dlvsym by name,
// which the lists see only as the lookup: refused in the object that may
// look up the platform reader's entry too, in other functions than that
// site.
// as: PlatformReaderModule.cpp.o
// names: dlsym\nin tq::decoders::readerByItsName(!dlvsym\nin tq::decoders::inflateByItsName(!looks a call up by its name
#include <dlfcn.h>
namespace tq::decoders {
void* readerByItsName() { return ::dlsym(RTLD_DEFAULT, "FreeImage_Load"); }
void* inflateByItsName() { return ::dlvsym(RTLD_DEFAULT, "uncompress", "ZLIB_1.2.0"); }
}
