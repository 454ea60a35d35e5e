#include <string>
namespace tq {
struct PictureRequest { std::string path; };
struct OpenedPixels { bool ok = false; };
OpenedPixels decodePictureHere(const PictureRequest& request) { return {!request.path.empty()}; }
}
