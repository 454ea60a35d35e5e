// The launcher's start opens a file of its own before it forks a decoder,
// in a function kept out of line as the launcher's own is.
// as: DecoderLauncher.cpp.o
#include <fcntl.h>
#include <unistd.h>
namespace tq::decoders {
namespace {
[[gnu::noinline]] void offerToTheOutOfMemoryKiller()
{
    const int fd = ::open("/proc/self/oom_score_adj", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    (void)!::write(fd, "1000", 4);
    ::close(fd);
}
} // namespace
void runLauncher() { offerToTheOutOfMemoryKiller(); }
}
