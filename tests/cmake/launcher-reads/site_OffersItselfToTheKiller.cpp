// The launcher's start opens a file of its own before it forks a decoder.
#include <fcntl.h>
#include <unistd.h>
namespace tq {
void offerToTheOutOfMemoryKiller()
{
    const int fd = ::open("/proc/self/oom_score_adj", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    (void)!::write(fd, "1000", 4);
    ::close(fd);
}
}
