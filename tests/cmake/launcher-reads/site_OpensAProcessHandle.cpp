// A system call glibc has no wrapper for, at its site with its own number.
// as: DecoderLauncher.cpp.o
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>
namespace tq::decoders {
int processHandle(pid_t pid)
{
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    return fd >= 0 ? int(fd) : -1;
}
}
