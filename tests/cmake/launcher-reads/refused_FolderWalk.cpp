/*
 * Lists each entry's full path, unsorted; an unreadable folder sets the error code and gives an
 * empty list.
 */
#include <filesystem>
#include <string>
#include <vector>
namespace tq {
std::vector<std::string> picturesBeside(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) names.push_back(entry.path().string());
    return names;
}
}
