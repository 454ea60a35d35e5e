// The program's opening of a picture file by its name, in an object of its
// own: the decoders' launcher links what decodes, and a decoder reads only
// the descriptor it is handed (cmake/CheckLauncherReads.cmake refuses a
// launcher that links an object calling open).
#include "picturefiles/PictureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace tq {

std::optional<PictureFile> PictureFile::open(const std::string& path)
{
    // Looked at before it is opened: opening some devices does something.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // Without waiting, should a FIFO have taken the file's place since.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        ::close(fd);
        return std::nullopt;
    }
    return PictureFile(fd, uint64_t(st.st_size), path);
}

} // namespace tq
