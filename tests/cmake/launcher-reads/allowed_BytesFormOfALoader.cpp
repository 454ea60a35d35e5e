/*
 * Gives an empty record for any non-empty byte span, and nothing for an empty one.
 */
#include <cstdint>
#include <optional>
#include <span>
namespace tq {
struct DibRecord {};
std::optional<DibRecord> loadPlatformPicture(std::span<const uint8_t> file, int*) { return file.empty() ? std::nullopt : std::optional<DibRecord>(DibRecord{}); }
}
