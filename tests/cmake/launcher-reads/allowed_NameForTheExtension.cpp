// A file's name handed beside its bytes only tells the extension.
#include <cstdint>
#include <span>
#include <string>
namespace tq {
struct OpenedPixels { bool ok = false; };
OpenedPixels decodePictureFile(const std::string& ext, std::span<const uint8_t> file) { return {!ext.empty() && !file.empty()}; }
}
