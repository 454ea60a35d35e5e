// A file opened through syscall's number, at the site that may open a
// process descriptor: the number is judged, not only the site.
// as: DecoderLauncher.cpp.o
// names: syscall(SYS_openat)\nin tq::decoders::processHandle(
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>
namespace tq::decoders {
int processHandle(pid_t pid)
{
    static const char path[] = "/proc/self/status";
    const long fd = ::syscall(SYS_openat, AT_FDCWD, pid > 0 ? path : path + 1, O_RDONLY | O_CLOEXEC);
    return fd >= 0 ? int(fd) : -1;
}
}
