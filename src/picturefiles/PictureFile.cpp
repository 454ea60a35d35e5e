#include "picturefiles/PictureFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

namespace tq {

PictureFile::PictureFile(int fd, uint64_t size, std::string path) : fd_(fd), size_(size), path_(std::move(path)) {}

PictureFile::~PictureFile() { release(); }

PictureFile::PictureFile(PictureFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)), path_(std::move(other.path_)),
      mapped_(std::exchange(other.mapped_, nullptr)), forgotten_(std::exchange(other.forgotten_, 0)),
      tried_(std::exchange(other.tried_, false))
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
        forgotten_ = std::exchange(other.forgotten_, 0);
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

void PictureFile::forgetAll() const
{
    if (mapped_) ::madvise(const_cast<uint8_t*>(mapped_), size_t(size_), MADV_DONTNEED);
    forgotten_ = 0;
}

void PictureFile::forgetBefore(const uint8_t* p) const
{
    if (!mapped_ || p < mapped_ || p > mapped_ + size_) return;
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const size_t upTo = size_t(p - mapped_) / page * page;
    if (upTo <= forgotten_) return;
    ::madvise(const_cast<uint8_t*>(mapped_) + forgotten_, upTo - forgotten_, MADV_DONTNEED);
    forgotten_ = upTo;
}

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
