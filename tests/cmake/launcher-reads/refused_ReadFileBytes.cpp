#include <cstdint>
#include <string>
#include <vector>
namespace tq {
bool readFileBytes(const std::string& path, std::vector<uint8_t>& bytes) { bytes.assign(path.begin(), path.end()); return true; }
}
