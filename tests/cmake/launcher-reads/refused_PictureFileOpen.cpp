// The program's opening of a picture file, as picturefiles/PictureFileOpen.cpp
// has it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <optional>
#include <string>
namespace tq {
// Holds an open read-only descriptor that the caller owns once open returns it.
class PictureFile {
public:
    static std::optional<PictureFile> open(const std::string& path);
    int fd = -1;
};
std::optional<PictureFile> PictureFile::open(const std::string& path)
{
    struct stat st {};
    // stat follows links, so a folder, a device or a missing path gives nullopt before any open.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    PictureFile file;
    // O_NONBLOCK keeps the open itself from waiting.
    file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file.fd < 0) return std::nullopt;
    return file;
}
}
