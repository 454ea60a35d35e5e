#include "picturefiles/decoder/PlatformReaderModule.h"

#include "picturefiles/OpenedPixels.h"
#include "picturefiles/decodes/PictureLoader.h"
#include "picturefiles/decodes/PlatformReader.h"
#include "picturefiles/formats/PictureFormats.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

// A function marked [[gnu::noinline]] here makes a call the launcher may
// make at that function alone (launcherSites in
// cmake/CheckLauncherReads.cmake): kept out of line, the call stays in it.
namespace tq::decoders {

namespace {

std::string& modulePath()
{
    static std::string path;
    return path;
}

} // namespace

void findPlatformReaderModule()
{
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return;
    const std::string exe(self, size_t(n));
    modulePath() = exe.substr(0, exe.rfind('/') + 1) + kPlatformReaderModule;
}

bool needsPlatformReader(const PictureRequest& request) { return mayDecodeThroughPlatformLoader(pictureFormats(), request); }

[[gnu::noinline]] bool holdPlatformReader()
{
    if (platformReader()) return true;
    if (modulePath().empty()) return false;
    // Bound now, every call of it and of what it loads, so that nothing is
    // looked up in a decoder once it is confined.
    void* module = ::dlopen(modulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return false;
    using Entry = PlatformPictureReader* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(module, kPlatformReaderEntry));
    PlatformPictureReader* reader = entry ? entry() : nullptr;
    if (!reader) return false;
    // Kept for the process's life: the module is never closed.
    usePlatformReader(reader);
    preparePlatformLoader();
    return true;
}

} // namespace tq::decoders
