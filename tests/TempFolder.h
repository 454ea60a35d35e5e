// A folder of the test's own inside the system's temporary folder (TMPDIR,
// or /tmp), removed with everything in it when the object goes, so also
// when an assertion ends the test half-way. Links inside it are removed,
// never followed. Beside it, what a test looks at in the folders it made.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>

namespace tq::testing {

class TempFolder {
public:
    // The folder's name is stem followed by six random characters.
    explicit TempFolder(const std::string& stem = "tq-test") : TempFolder(stem, systemTemporaryFolder()) {}
    // The same in `base` (a temporary folder of the system's that a test
    // needs for a reason of its own).
    TempFolder(const std::string& stem, const std::filesystem::path& base)
    {
        std::string pattern = (base / (stem + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder in " + base.string());
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // A name inside the folder.
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // TMPDIR, or /tmp.
    static std::filesystem::path systemTemporaryFolder()
    {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        return ec ? std::filesystem::path("/tmp") : base;
    }

private:
    std::filesystem::path path_;
};

// The permission bits of p itself (a link's own); 0 when it is not there.
inline mode_t modeOf(const std::filesystem::path& p)
{
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The names in folder, sorted; none when it cannot be read.
inline std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace tq::testing
