// The program's side of a picture held in memory (PictureFile.h): the
// memory file it is written to and the descriptor a decoder is handed, in an
// object of their own, since they open a file by its name (the memory file
// again, read only, through /proc) and the decoders' launcher links no such
// call (cmake/CheckLauncherReads.cmake).
#include "picturefiles/PictureFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace tq {

std::shared_ptr<const PictureBytes> PictureBytes::hold(ByteView bytes)
{
    const int fd = ::memfd_create("tq-picture-bytes", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return nullptr;
    for (size_t at = 0; at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return nullptr;
        }
        at += size_t(n);
    }
    // No one changes them after: not the decoder that reads them, which
    // maps what it reads.
    if (::fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::shared_ptr<const PictureBytes>(new PictureBytes(fd, bytes.size()));
}

PictureBytes::~PictureBytes() { ::close(fd_); }

std::optional<PictureFile> PictureBytes::file(const std::string& name) const
{
    // Opened again, read only: a descriptor of the file's own, not a copy
    // of the one it was written through.
    int fd = ::open(("/proc/self/fd/" + std::to_string(fd_)).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    return PictureFile(fd, size_, name);
}

} // namespace tq
