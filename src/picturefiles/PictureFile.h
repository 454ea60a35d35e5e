// A picture file as a decode reads it: a descriptor opened for reading, its
// size, and its name. The name only tells the extension and what to call
// the file; the decode never opens anything by name. The program opens the
// file (only a regular one, never waiting on a FIFO or a device) and a
// decoder process is handed the descriptor, so that a decoder taken over by
// a hostile file has nothing to open.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tq {

// Bytes read from a file, not owned.
using ByteView = std::span<const uint8_t>;

class PictureFile {
public:
    // The regular file at path, opened for reading; nothing for anything
    // else (a FIFO, a device or a folder is refused without waiting on it).
    static std::optional<PictureFile> open(const std::string& path);
    // Takes descriptor fd (read only), of a file of size bytes, named path.
    PictureFile(int fd, uint64_t size, std::string path);
    ~PictureFile();
    PictureFile(PictureFile&& other) noexcept;
    PictureFile& operator=(PictureFile&& other) noexcept;
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    const std::string& path() const { return path_; }
    int descriptor() const { return fd_; }
    uint64_t size() const { return size_; }

    // The whole file, mapped read-only the first time it is asked for (the
    // pages come in as they are read; nothing is copied). Empty for an
    // empty file or one that cannot be mapped. A file shortened under the
    // mapping ends the process at the next read past its end: a decoder
    // costs that one file.
    ByteView bytes() const;
    // Lets go of the pages of the mapping that lie wholly before p, when p
    // points into it (a reader that has read them, in order): they stay in
    // the system's cache, and come in again if read again, but are no longer
    // this process's memory. Nothing for any other p.
    void forgetBefore(const uint8_t* p) const;
    // Lets go of every page of the mapping: a check that walked the whole
    // file is done with it, and the decode that follows reads it again in
    // order.
    void forgetAll() const;

private:
    void release();

    int fd_ = -1;
    uint64_t size_ = 0;
    std::string path_;
    mutable const uint8_t* mapped_ = nullptr;
    mutable size_t forgotten_ = 0;   // bytes of the mapping let go, from its start
    mutable bool tried_ = false;
};

// Bytes of a picture held in memory rather than in a file (the clipboard's
// picture, as another program encoded it): a memory file sealed against any
// change, handed to a decoder as a file is, by a read-only descriptor of
// its own.
class PictureBytes {
public:
    // The bytes in such a memory file; nothing when none can be made.
    static std::shared_ptr<const PictureBytes> hold(ByteView bytes);
    ~PictureBytes();
    PictureBytes(const PictureBytes&) = delete;
    PictureBytes& operator=(const PictureBytes&) = delete;

    // The bytes as a picture file named name; nothing when no descriptor
    // can be had.
    std::optional<PictureFile> file(const std::string& name) const;

private:
    PictureBytes(int fd, uint64_t size) : fd_(fd), size_(size) {}
    int fd_;
    uint64_t size_;
};

} // namespace tq
