/*
 * Reads every byte at the path; returns true whenever the file opened, since reading through the
 * stream buffer leaves the stream's state unchanged.
 */
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
namespace tq {
bool readFileBytes(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bool(in) || in.eof();
}
}
