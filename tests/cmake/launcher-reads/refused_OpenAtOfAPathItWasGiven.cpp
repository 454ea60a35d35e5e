/*
 * True when the name opens for reading relative to the folder descriptor; the descriptor is closed
 * straight away.
 */
#include <fcntl.h>
#include <unistd.h>
#include <string>
namespace tq {
bool pictureExists(int folder, const std::string& name)
{
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
}
}
