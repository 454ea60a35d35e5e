#include <optional>
#include <string>
namespace tq {
class PictureFile {
public:
    static std::optional<PictureFile> open(const std::string& path);
};
std::optional<PictureFile> PictureFile::open(const std::string& path) { return path.empty() ? std::nullopt : std::optional<PictureFile>(PictureFile{}); }
}
