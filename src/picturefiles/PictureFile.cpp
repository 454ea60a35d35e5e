#include "picturefiles/PictureFile.h"

#include <sys/mman.h>
#include <unistd.h>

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

} // namespace tq
