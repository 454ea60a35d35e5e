#include "picturefiles/PictureFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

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

PictureFile::PictureFile(int fd, uint64_t size, std::string path) : fd_(fd), size_(size), path_(std::move(path)) {}

PictureFile::~PictureFile() { release(); }

PictureFile::PictureFile(PictureFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)), path_(std::move(other.path_)),
      mapped_(std::exchange(other.mapped_, nullptr)), tried_(std::exchange(other.tried_, false))
{
}

PictureFile& PictureFile::operator=(PictureFile&& other) noexcept
{
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        size_ = std::exchange(other.size_, 0);
        path_ = std::move(other.path_);
        mapped_ = std::exchange(other.mapped_, nullptr);
        tried_ = std::exchange(other.tried_, false);
    }
    return *this;
}

void PictureFile::release()
{
    if (mapped_) ::munmap(const_cast<uint8_t*>(mapped_), size_t(size_));
    mapped_ = nullptr;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

ByteView PictureFile::bytes() const
{
    if (!tried_) {
        tried_ = true;
        if (fd_ >= 0 && size_ > 0 && size_ <= uint64_t(SIZE_MAX)) {
            void* m = ::mmap(nullptr, size_t(size_), PROT_READ, MAP_PRIVATE, fd_, 0);
            if (m != MAP_FAILED) mapped_ = static_cast<const uint8_t*>(m);
        }
    }
    return mapped_ ? ByteView(mapped_, size_t(size_)) : ByteView();
}

} // namespace tq
