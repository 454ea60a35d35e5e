// Reading and writing a whole file as bytes, for tests that compare or
// plant file contents.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace tq::testing {

// The file's bytes; none when it cannot be read. Read a block at a time:
// a byte at a time, a snapshot of some megabytes costs seconds under the
// sanitizers.
inline std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes;
    constexpr size_t kBlock = size_t(1) << 16;
    while (in) {
        const size_t had = bytes.size();
        bytes.resize(had + kBlock);
        in.read(reinterpret_cast<char*>(bytes.data() + had), std::streamsize(kBlock));
        bytes.resize(had + size_t(in.gcount()));
    }
    return bytes;
}

// Replaces the file's contents by bytes.
inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace tq::testing
