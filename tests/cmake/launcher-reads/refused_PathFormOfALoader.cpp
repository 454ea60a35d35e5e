#include <optional>
#include <string>
namespace tq {
struct DibRecord {};
std::optional<DibRecord> loadPlatformPicture(const std::string& path, int*) { return path.empty() ? std::nullopt : std::optional<DibRecord>(DibRecord{}); }
}
