#include "picturefiles/DecoderSandbox.h"

#include <fcntl.h>
#include <malloc.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace tq {

namespace {

constexpr uint64_t kMB = uint64_t(1) << 20;
// Address space the heap keeps ready with huge pages: room for the file's
// bytes and the library's picture of a large photograph. Untouched, it
// takes no memory.
constexpr uint64_t kHeapReserve = 1024 * kMB;
// What the libraries take beside the picture: their tables, the readers'
// own buffers, a decompressor's window.
constexpr uint64_t kLibrariesNeed = 512 * kMB;
// The largest decode within the budget holds the file's bytes, the
// library's picture at up to 8 bytes a pixel (twice what the budget counts)
// and the buffer handed over, with a converted copy of the library's
// picture on some paths.
constexpr uint64_t kBudgetsADecodeNeeds = 6;

#if !defined(__SANITIZE_ADDRESS__)
// The address space the process holds now, in bytes; 0 when it cannot be read.
uint64_t addressSpaceNow()
{
    std::FILE* f = std::fopen("/proc/self/statm", "re");
    if (!f) return 0;
    unsigned long pages = 0;
    const int read = std::fscanf(f, "%lu", &pages);
    std::fclose(f);
    return read == 1 ? uint64_t(pages) * uint64_t(::sysconf(_SC_PAGESIZE)) : 0;
}

uint64_t readyAddressSpace = 0;
#endif

} // namespace

void reserveDecoderHeap()
{
#if !defined(__SANITIZE_ADDRESS__)
    // The heap keeps large freed blocks (HeapTuning.h): a block taken from
    // its top and freed again stays in it as room, and the advice stays on
    // the pages it spans. (The sanitizer's allocator keeps a heap of its
    // own, where this would only mark a gigabyte of shadow memory.)
    void* room = std::malloc(size_t(kHeapReserve));
    if (!room) return;
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t start = (uintptr_t(room) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(room) + kHeapReserve) & ~(page - 1);
    if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    std::free(room);
    if (!readyAddressSpace) readyAddressSpace = addressSpaceNow();
#endif
}

void limitDecoderMemory(uint64_t budget)
{
#if defined(__SANITIZE_ADDRESS__)
    (void)budget;
#else
    if (!readyAddressSpace) readyAddressSpace = addressSpaceNow();
    if (!readyAddressSpace) return;
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0) return;
    uint64_t most = readyAddressSpace + kLibrariesNeed;
    // A budget so large that the sum overflows leaves the space unlimited.
    if (budget > (UINT64_MAX - most) / kBudgetsADecodeNeeds) return;
    most += kBudgetsADecodeNeeds * budget;
    if (limit.rlim_max != RLIM_INFINITY && most > limit.rlim_max) most = limit.rlim_max;
    limit.rlim_cur = rlim_t(most);
    ::setrlimit(RLIMIT_AS, &limit);
#endif
}

bool confineDecoder()
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (!filter) return false;
    const uint32_t refuse = SCMP_ACT_ERRNO(EACCES);
    bool ok = true;
    auto rule = [&](int call, unsigned count, const scmp_arg_cmp* args) {
        if (call < 0) return;   // not a call of this architecture
        if (seccomp_rule_add_array(filter, refuse, call, count, args) != 0) ok = false;
    };
    auto always = [&](int call) { rule(call, 0, nullptr); };

    // Network sockets: only the local kind the decoder talks to the program
    // with.
    const scmp_arg_cmp notLocal = SCMP_A0(SCMP_CMP_NE, AF_UNIX);
    rule(SCMP_SYS(socket), 1, &notLocal);
    rule(SCMP_SYS(socketpair), 1, &notLocal);
    // Programs.
    always(SCMP_SYS(execve));
    always(SCMP_SYS(execveat));
    // Opening for writing, by any of the flags that write or make a file.
    for (const int flag : {O_WRONLY, O_RDWR, O_CREAT, O_TRUNC, O_APPEND}) {
        const scmp_arg_cmp openFlag = SCMP_A1(SCMP_CMP_MASKED_EQ, uint64_t(flag), uint64_t(flag));
        const scmp_arg_cmp openatFlag = SCMP_A2(SCMP_CMP_MASKED_EQ, uint64_t(flag), uint64_t(flag));
        rule(SCMP_SYS(open), 1, &openFlag);
        rule(SCMP_SYS(openat), 1, &openatFlag);
    }
    // The newer open hands its flags in a structure the filter cannot read:
    // refused as unknown, so the C library falls back to openat.
    if (seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(openat2), 0) != 0) ok = false;
    // Making, removing, renaming and changing files by name.
    for (const int call : {SCMP_SYS(creat), SCMP_SYS(truncate), SCMP_SYS(unlink), SCMP_SYS(unlinkat),
                           SCMP_SYS(rename), SCMP_SYS(renameat), SCMP_SYS(renameat2), SCMP_SYS(mkdir),
                           SCMP_SYS(mkdirat), SCMP_SYS(rmdir), SCMP_SYS(link), SCMP_SYS(linkat),
                           SCMP_SYS(symlink), SCMP_SYS(symlinkat), SCMP_SYS(chmod), SCMP_SYS(fchmodat),
                           SCMP_SYS(chown), SCMP_SYS(lchown), SCMP_SYS(fchownat), SCMP_SYS(mknod),
                           SCMP_SYS(mknodat), SCMP_SYS(utimensat), SCMP_SYS(ptrace),
                           SCMP_SYS(process_vm_writev)})
        always(call);
    ok = ok && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return ok;
}

} // namespace tq
