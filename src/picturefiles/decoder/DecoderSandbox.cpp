#include "picturefiles/decoder/DecoderSandbox.h"

#include "picturefiles/decoder/DecoderMessages.h"
#include "picturefiles/decoder/DecoderProcess.h"
#include "picturefiles/decoder/SharedPixels.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <malloc.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

// A function marked [[gnu::noinline]] here makes a call the launcher may
// make at that function alone (launcherSites in
// cmake/CheckLauncherReads.cmake): kept out of line, the call stays in it.
namespace tq {

using decoders::kBudgetsADecodeNeeds;
using decoders::kHeapReserve;
using decoders::kLibrariesNeed;

namespace {

// ---- Memory ---------------------------------------------------------------

// Limits the address space to `most`, or to the limit the process was
// given where that is less; the limit set.
uint64_t limitAddressSpace(uint64_t most)
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's shadow memory takes terabytes of address space:
    // nothing is limited there.
    (void)most;
    return RLIM_INFINITY;
#else
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0) return RLIM_INFINITY;
    if (limit.rlim_cur != RLIM_INFINITY && most > limit.rlim_cur) most = limit.rlim_cur;
    limit.rlim_cur = limit.rlim_max = rlim_t(most);
    ::setrlimit(RLIMIT_AS, &limit);
    return most;
#endif
}

// Sets a limit, soft and hard, to `most` or to the hard limit the process
// was given where that is less (a limit cannot be raised past it).
void setLimit(int resource, uint64_t most)
{
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0) return;
    if (limit.rlim_max != RLIM_INFINITY && most > limit.rlim_max) most = limit.rlim_max;
    limit.rlim_cur = limit.rlim_max = rlim_t(most);
    ::setrlimit(resource, &limit);
}

// The processor time the decode may take: told at `first` (SIGXCPU, the
// soft limit, which the decoder settles later), killed kProcessorTimeGrace
// after `most` (the hard limit), or at the limits the process was given
// where those are less. At least a second: a limit of none would be no
// limit.
void limitProcessorTime(uint64_t first, uint64_t most)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_CPU, &limit) != 0) return;
    const uint64_t grace = uint64_t(decoders::kProcessorTimeGrace.count());
    most = std::clamp<uint64_t>(most, 1, uint64_t(RLIM_INFINITY - 1) - grace);
    first = std::clamp<uint64_t>(first, 1, most);
    const auto under = [&limit](uint64_t wanted) {
        return limit.rlim_max != RLIM_INFINITY && wanted > limit.rlim_max ? limit.rlim_max : rlim_t(wanted);
    };
    const rlimit processorTime{under(first), under(most + grace)};
    ::setrlimit(RLIMIT_CPU, &processorTime);
}

// The address space a decoder may hold for a request under the given
// picture budget with a file of fileBytes: what it held when ready plus what
// such a decode needs.
uint64_t decoderAddressSpaceFor(uint64_t readySpace, uint64_t budget, uint64_t fileBytes)
{
    const uint64_t most = UINT64_MAX;
    uint64_t space = readySpace;
    for (const uint64_t part : {kLibrariesNeed, fileBytes}) space = part > most - space ? most : space + part;
    if (budget > (most - space) / kBudgetsADecodeNeeds) return most;
    return space + kBudgetsADecodeNeeds * budget;
}

// The picture memory a decode has room for in an address space of `limit`
// bytes: what is left beside what the decoder held when ready, the
// libraries' room and the file, shared as a decode within the budget
// shares it. Unused under AddressSanitizer, which sets no address-space
// limit.
[[maybe_unused]] uint64_t pictureRoomWithin(uint64_t limit, uint64_t readySpace, uint64_t fileBytes)
{
    const uint64_t taken = readySpace + kLibrariesNeed + fileBytes;
    return limit > taken ? (limit - taken) / kBudgetsADecodeNeeds : 0;
}

} // namespace

uint64_t addressSpaceLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
    return uint64_t(limit.rlim_cur);
}

uint64_t decodeRoomUnder(uint64_t programLimit, uint64_t readySpace, uint64_t budget, uint64_t fileBytes)
{
#if defined(__SANITIZE_ADDRESS__)
    // No limit is set under AddressSanitizer (limitAddressSpace).
    (void)programLimit, (void)readySpace, (void)budget, (void)fileBytes;
    return 0;
#else
    const uint64_t space = decoderAddressSpaceFor(readySpace, budget, fileBytes);
    return programLimit < space ? std::max<uint64_t>(pictureRoomWithin(programLimit, readySpace, fileBytes), 1) : 0;
#endif
}

namespace {

// ---- Capabilities, Landlock -----------------------------------------------

// A decoder run by the superuser keeps no capability, so that no limit it
// was given can be raised.
[[gnu::noinline]] void dropCapabilities()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    ::syscall(SYS_capset, &header, none);
}

// The parts of Landlock this program knows, newer than some system headers.
constexpr uint64_t kLandlockTruncate = uint64_t(1) << 14;     // ABI 3
constexpr uint64_t kLandlockIoctlDev = uint64_t(1) << 15;     // ABI 5
constexpr uint64_t kLandlockTcpBind = uint64_t(1) << 0;       // ABI 4
constexpr uint64_t kLandlockTcpConnect = uint64_t(1) << 1;    // ABI 4
constexpr uint64_t kLandlockScopeAbstract = uint64_t(1) << 0; // ABI 6
constexpr uint64_t kLandlockScopeSignal = uint64_t(1) << 1;   // ABI 6

struct LandlockRules {
    uint64_t handledFs;
    uint64_t handledNet;
    uint64_t scoped;
};

// A ruleset of no access to the file system by name at all, and where the
// kernel knows them, no TCP and no abstract socket or signal outside the
// process; -1 where the kernel has no Landlock.
[[gnu::noinline]] int landlockRuleset()
{
#if defined(SYS_landlock_create_ruleset) && defined(SYS_landlock_restrict_self)
    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1) return -1;
    LandlockRules rules{};
    rules.handledFs = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1;   // every right of the first version
    if (abi >= 2) rules.handledFs |= LANDLOCK_ACCESS_FS_REFER;
    if (abi >= 3) rules.handledFs |= kLandlockTruncate;
    if (abi >= 5) rules.handledFs |= kLandlockIoctlDev;
    size_t size = sizeof rules.handledFs;
    if (abi >= 4) {
        rules.handledNet = kLandlockTcpBind | kLandlockTcpConnect;
        size = offsetof(LandlockRules, scoped);
    }
    if (abi >= 6) {
        rules.scoped = kLandlockScopeAbstract | kLandlockScopeSignal;
        size = sizeof rules;
    }
    const long ruleset = ::syscall(SYS_landlock_create_ruleset, &rules, size, 0);
    return ruleset < 0 ? -1 : int(ruleset);
#else
    return -1;
#endif
}

// ---- The system-call allow-list ---------------------------------------------

// The filter compiled into a memory file of its own and read back (empty
// when its rules could not all be added, or it could not be exported); the
// filter is released either way.
std::vector<sock_filter> exportedProgram(scmp_filter_ctx filter, bool ok)
{
    std::vector<sock_filter> program;
    const int out = ::memfd_create("tq-filter", MFD_CLOEXEC);
    if (ok && out >= 0 && seccomp_export_bpf(filter, out) == 0) {
        const off_t bytes = ::lseek(out, 0, SEEK_END);
        if (bytes > 0 && bytes % off_t(sizeof(sock_filter)) == 0) {
            program.resize(size_t(bytes) / sizeof(sock_filter));
            if (::pread(out, program.data(), size_t(bytes), 0) != ssize_t(bytes)) program.clear();
        }
    }
    if (out >= 0) ::close(out);
    seccomp_release(filter);
    return program;
}

// The allow-list, compiled for a decoder whose process id is self: the
// filter program the kernel runs (empty when it could not be made).
std::vector<sock_filter> compiledAllowList(pid_t self)
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
    if (!filter) return {};
    bool ok = true;
    auto allow = [&](int call, std::initializer_list<scmp_arg_cmp> args = {}) {
        if (call < 0) return;   // not a call of this architecture
        if (seccomp_rule_add_array(filter, SCMP_ACT_ALLOW, call, unsigned(args.size()), args.begin()) != 0)
            ok = false;
    };
    const auto channel = uint64_t(decoders::kChannel);

    // Reading what it holds: the file it was handed, its memory file.
    for (const int call : {SCMP_SYS(read), SCMP_SYS(readv), SCMP_SYS(pread64), SCMP_SYS(preadv), SCMP_SYS(lseek)})
        allow(call);
    // Writing: its one memory file, by its descriptor; a plain write to
    // any descriptor it holds is in the sanitizers' group below.
    const auto pixels = uint64_t(decoders::kPixelsFile);
    for (const int call : {SCMP_SYS(writev), SCMP_SYS(pwrite64), SCMP_SYS(ftruncate)})
        allow(call, {SCMP_A0(SCMP_CMP_EQ, pixels)});
    // Memory.
    for (const int call : {SCMP_SYS(mmap), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(mprotect),
                           SCMP_SYS(madvise), SCMP_SYS(brk)})
        allow(call);
    // The memory file the picture is handed over in (made before, the one
    // it may have): sealed, and its descriptors' own flags.
    for (const int command : {F_ADD_SEALS, F_GET_SEALS, F_GETFD, F_SETFD, F_GETFL})
        allow(SCMP_SYS(fcntl), {SCMP_A1(SCMP_CMP_EQ, uint64_t(command))});
    allow(SCMP_SYS(close));
    // Its channel to the program, and no other socket.
    allow(SCMP_SYS(sendmsg), {SCMP_A0(SCMP_CMP_EQ, channel)});
    allow(SCMP_SYS(recvmsg), {SCMP_A0(SCMP_CMP_EQ, channel)});
    // The clock, waiting, and threads of its own (a new process has no
    // CLONE_THREAD; clone3 hides its flags, so it is refused as unknown and
    // the C library falls back to clone).
    for (const int call : {SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres), SCMP_SYS(gettimeofday),
                           SCMP_SYS(clock_nanosleep), SCMP_SYS(nanosleep), SCMP_SYS(sched_yield),
                           SCMP_SYS(futex), SCMP_SYS(set_robust_list), SCMP_SYS(rseq), SCMP_SYS(gettid),
                           SCMP_SYS(getpid), SCMP_SYS(sched_getaffinity), SCMP_SYS(getrandom)})
        allow(call);
    allow(SCMP_SYS(clone), {SCMP_A0(SCMP_CMP_MASKED_EQ, uint64_t(CLONE_THREAD), uint64_t(CLONE_THREAD))});
    if (seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) != 0) ok = false;
    // Its limits, read only; and its processor time's, which it sets once,
    // when it has told what its header claims, to what that earns
    // (settleProcessorTime): then it loads the filter that refuses every
    // call that sets a limit (settledFilter), which this one lets it load.
    // A filter only ever takes calls away.
    allow(SCMP_SYS(prlimit64), {SCMP_A0(SCMP_CMP_EQ, 0), SCMP_A2(SCMP_CMP_EQ, 0)});
    allow(SCMP_SYS(prlimit64), {SCMP_A0(SCMP_CMP_EQ, 0), SCMP_A1(SCMP_CMP_EQ, uint64_t(RLIMIT_CPU))});
    allow(SCMP_SYS(setrlimit), {SCMP_A0(SCMP_CMP_EQ, uint64_t(RLIMIT_CPU))});
    allow(SCMP_SYS(getrlimit));
    allow(SCMP_SYS(seccomp), {SCMP_A0(SCMP_CMP_EQ, uint64_t(SECCOMP_SET_MODE_FILTER)),
                              SCMP_A1(SCMP_CMP_EQ, uint64_t(SECCOMP_FILTER_FLAG_TSYNC))});
    // Signals: its own handlers and mask, and a signal only to itself (an
    // abort, a sanitizer's report).
    for (const int call : {SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigreturn),
                           SCMP_SYS(sigaltstack)})
        allow(call);
    allow(SCMP_SYS(tgkill), {SCMP_A0(SCMP_CMP_EQ, uint64_t(self))});
    allow(SCMP_SYS(kill), {SCMP_A0(SCMP_CMP_EQ, uint64_t(self))});
    // The end.
    allow(SCMP_SYS(exit));
    allow(SCMP_SYS(exit_group));
    // What the sanitizers of the tests' builds need, granted in every build
    // so that the filter the tests run under is the one the program ships
    // (DecoderSandbox.h): a report's write to standard error, and the
    // undefined-behaviour checker's test of whether memory can be read,
    // which writes it into a pipe of its own. A plain write reaches nothing
    // a decoder could not reach already: what it holds is its channel (it
    // sends there anyway), its memory file (written anyway), the picture
    // file (opened read only, or sealed against writes) and /dev/null; a
    // pipe's two ends are its own. Only a plain pipe: no flag that makes
    // another kind (a notification pipe, a packet pipe).
    allow(SCMP_SYS(write));
    allow(SCMP_SYS(pipe));
    allow(SCMP_SYS(pipe2), {SCMP_A1(SCMP_CMP_EQ, 0)});
    allow(SCMP_SYS(pipe2), {SCMP_A1(SCMP_CMP_EQ, uint64_t(O_CLOEXEC))});

    // Compiled now: loaded later it costs the request nothing more than
    // the load.
    return exportedProgram(filter, ok);
}

// The filter a decoder adds once its processor time is settled: every call
// that sets a limit refused, every other left to the allow-list beneath it
// (the kernel runs both, and the stricter answer holds). Empty when it
// could not be made.
std::vector<sock_filter> settledFilter()
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (!filter) return {};
    const uint32_t refused = SCMP_ACT_ERRNO(EPERM);
    const bool ok = seccomp_rule_add(filter, refused, SCMP_SYS(setrlimit), 0) == 0 &&
              seccomp_rule_add(filter, refused, SCMP_SYS(prlimit64), 1, SCMP_A2(SCMP_CMP_NE, 0)) == 0;
    return exportedProgram(filter, ok);
}

// Adds filter to the allow-list of every thread of the process (a
// library's thread started in the header's step as well); false when the
// kernel would not.
[[gnu::noinline]] bool addFilterToEveryThread(const std::vector<sock_filter>& filter)
{
    sock_fprog program{static_cast<unsigned short>(filter.size()), const_cast<sock_filter*>(filter.data())};
    return ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &program) == 0;
}

// Two process ids that no process has (a process id is below 2^22), for the
// two compilations that find where a decoder's own id goes.
constexpr pid_t kFirstMark = 0x7f000001;
constexpr pid_t kSecondMark = 0x7f000002;

pid_t compiledBy = 0;

} // namespace

std::vector<sock_filter> compileAllowListFor(pid_t self) { return compiledAllowList(self); }

CompiledAllowList compileAllowList()
{
    // Compiled twice, for two ids: the instructions that differ, and only in
    // the value compared, are where the id goes, whatever libseccomp
    // makes of the rest.
    CompiledAllowList list;
    list.settled = settledFilter();
    if (list.settled.empty()) return list;
    std::vector<sock_filter> first = compiledAllowList(kFirstMark);
    const std::vector<sock_filter> second = compiledAllowList(kSecondMark);
    if (first.empty() || first.size() != second.size()) return list;
    for (size_t i = 0; i < first.size(); ++i) {
        const sock_filter& a = first[i];
        const sock_filter& b = second[i];
        if (a.code != b.code || a.jt != b.jt || a.jf != b.jf) return list;
        if (a.k == b.k) continue;
        if (a.k != uint32_t(kFirstMark) || b.k != uint32_t(kSecondMark)) return list;
        list.ownId.push_back(i);
    }
    if (list.ownId.empty()) return list;
    list.program = std::move(first);
    compiledBy = ::getpid();
    list.compiledBy = compiledBy;
    return list;
}

std::vector<sock_filter> allowListFor(const CompiledAllowList& list, pid_t self)
{
    std::vector<sock_filter> program = list.program;
    for (const size_t i : list.ownId) program[i].k = uint32_t(self);
    return program;
}

pid_t allowListCompiledBy() { return compiledBy; }

[[gnu::noinline]] uint64_t addressSpaceNow()
{
    std::FILE* f = std::fopen("/proc/self/statm", "re");
    if (!f) return 0;
    unsigned long pages = 0;
    const int read = std::fscanf(f, "%lu", &pages);
    std::fclose(f);
    return read == 1 ? uint64_t(pages) * uint64_t(::sysconf(_SC_PAGESIZE)) : 0;
}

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
#endif
}

void isolateLauncher()
{
    // Tried together, then apart: a system may allow one and not another.
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWIPC) == 0) return;
    if (::unshare(CLONE_NEWUSER) == 0) ::unshare(CLONE_NEWNET | CLONE_NEWIPC);
}

DecoderConfinement prepareConfinement(const CompiledAllowList& list)
{
    DecoderConfinement c;
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return c;
    dropCapabilities();
    c.landlock = landlockRuleset();
    c.filter = allowListFor(list, ::getpid());
    c.settled = list.settled;
    return c;
}

[[gnu::noinline]] bool confineDecoder(DecoderConfinement& confinement, uint64_t readySpace, uint64_t budget, uint64_t fileBytes,
                    uint64_t firstSeconds, uint64_t mostSeconds)
{
    // Under a limit of the program's own that is less than a decode within
    // the budget needs, the room left is what a picture is judged by.
    confinement.pictureRoom = decodeRoomUnder(addressSpaceLimit(), readySpace, budget, fileBytes);
    limitAddressSpace(decoderAddressSpaceFor(readySpace, budget, fileBytes));
    // The one memory file may hold the largest picture the budget allows,
    // and no more: a write or a size past it fails (and ends the decoder).
    setLimit(RLIMIT_FSIZE, mostPixelsFileBytes(budget));
    // No core file of a stranger's picture.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    limitProcessorTime(firstSeconds, mostSeconds);
    if (confinement.landlock >= 0) {
        ::syscall(SYS_landlock_restrict_self, confinement.landlock, 0);
        ::close(confinement.landlock);
        confinement.landlock = -1;
    }
    if (confinement.filter.empty()) return false;
    sock_fprog program{static_cast<unsigned short>(confinement.filter.size()), confinement.filter.data()};
    return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
}

bool settleProcessorTime(const DecoderConfinement& confinement, uint64_t seconds)
{
    // Lowered, the hard limit cannot be raised again by a process without a
    // capability; the soft one stays beneath it.
    rlimit limit{};
    if (::getrlimit(RLIMIT_CPU, &limit) != 0) return false;
    const uint64_t grace = uint64_t(decoders::kProcessorTimeGrace.count());
    const uint64_t soft = std::clamp<uint64_t>(seconds, 1, uint64_t(RLIM_INFINITY - 1) - grace);
    const auto under = [&limit](uint64_t wanted) {
        return limit.rlim_max != RLIM_INFINITY && wanted > limit.rlim_max ? limit.rlim_max : rlim_t(wanted);
    };
    const rlimit settled{under(soft), under(soft + grace)};
    if (::setrlimit(RLIMIT_CPU, &settled) != 0 || confinement.settled.empty()) return false;
    return addFilterToEveryThread(confinement.settled);
}

} // namespace tq
