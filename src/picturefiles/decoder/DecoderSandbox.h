// What a decoder process may do: decode the one file it was handed, and
// nothing else. The picture libraries are old C code, and a file made to
// take one over must still reach nothing: no other file, no socket but the
// decoder's channel, no signal but to itself, no new process, no other
// process's memory or descriptors, and no more memory than its decode.
//
// A decoder sets it all up on itself before it reads a byte of the file:
// what does not depend on the request while it waits for one
// (prepareConfinement), the rest once the request has come
// (confineDecoder). None of it can be undone:
// - Time: a soft limit on its processor time, told at its end (SIGXCPU):
//   first the header's small allowance, beneath a hard limit, the most any
//   picture within the request's budget earns and a little more, where the
//   system kills it. Once it has read the sides its header claims, and
//   before it tells them, it settles its time for good
//   (settleProcessorTime): its soft limit to what those sides earn
//   (ReadLimits.h), its hard limit lowered to that and a little more, and
//   from then on no call that sets a limit is allowed (a filter added to
//   the allow-list). A hard limit is never raised without a capability it
//   does not have. A decoder taken over in the header's step, which never
//   settles, could raise its soft limit to its hard one: the pool ends a
//   decoder whose processor time, as the system counts it, passes what
//   it has earned by what it told (PoolRead.cpp), and believes it took too
//   long only by that count (ReplyJudge.h).
// - Memory: its address space, soft and hard limit alike, is what it held
//   when it was ready plus what one decode within the request's picture
//   budget needs (the file's bytes, kBudgetsADecodeNeeds budgets for the
//   library's picture and the block handed over) and the libraries' own
//   room (kLibrariesNeed; the limits are in DecoderProcess.h), or the
//   limit the program runs under where that is less (a picture is then
//   judged by the room it leaves: PictureDecode.h, setDecodeRoom). Shared
//   memory it maps counts there too. Its one memory file (made before,
//   SharedPixels.h) may grow to the largest block the budget allows and no
//   further (a file-size limit). Its descriptors are those it was given:
//   no call that makes one is allowed but a plain pipe of its own (for the
//   sanitizers, below; each holds a pipe's buffer at most, as many as its
//   descriptor limit lets it hold), and a limit on their number would do
//   harm instead: the kernel holds the descriptors a user has in flight on
//   sockets to the sender's limit, so handing the pixels over would fail
//   at random. A hard limit cannot be raised without a capability it
//   does not have.
// - System calls: an allow-list (seccomp), compiled once by the launcher
//   and loaded by each decoder it forks (libseccomp's compile and its
//   probes of the kernel run in the launcher only). It may read, map and
//   unmap memory and what it was handed, write, size and seal the one
//   memory file of its picture (no new memory file), talk on its channel,
//   read the clock, start threads of its own, signal itself, set its own
//   processor time's limits once (beneath its hard limit) and end. The
//   allow-list is the same in every build: what the sanitizers of the
//   tests' builds need (a plain write, to whatever descriptor it holds,
//   and a pipe of its own) is granted everywhere, as a group of its own
//   whose source says why it reaches nothing. Everything else fails with
//   EPERM: opening anything by name, sockets, io_uring, new processes,
//   exec, ptrace, other processes' memory or descriptors, file modes and
//   owners, limits.
// - Where the kernel has them: no new privileges, and Landlock with no
//   file system access at all and, where it can, no abstract socket and no
//   signal outside the decoder. The launcher that starts decoders has
//   already put them in namespaces of their own (no network, no IPC), where
//   the system lets it.
// A decoder that cannot install the allow-list does not decode.
//
// What the tests' AddressSanitizer build does not confine: a decoder there
// has no address-space limit (the sanitizer's shadow memory takes terabytes
// of address space, so limitAddressSpace sets none, and a refusal for want
// of room is never believed: decodeRoomUnder), and its heap keeps no
// reserve. Its memory file's size limit, the allow-list, Landlock, the
// namespaces and the processor-time limit hold there as everywhere.
#pragma once

#include <cstdint>
#include <vector>

#include <linux/filter.h>
#include <sys/types.h>

namespace tq {

// The address space the calling process holds now; 0 when it cannot be read.
// It opens /proc/self/statm by its name, so a decoder asks it only before it
// confines itself (cmake/CheckLauncherReads.cmake allows its call here alone).
uint64_t addressSpaceNow();
// The limit on the address space the calling process runs under (its soft
// limit: a user's `ulimit -v`); UINT64_MAX for none.
uint64_t addressSpaceLimit();
// The picture memory (as the budget counts it) a decoder has room for under
// a limit of programLimit bytes that it was started under, for a request
// under budget with a file of fileBytes, when it held readySpace as it said
// it was ready: 0 when that limit leaves it all a decode within the budget
// needs. Both the decoder (which refuses a larger picture as needing more
// memory) and the program (which believes that only where it is so) judge
// by it.
uint64_t decodeRoomUnder(uint64_t programLimit, uint64_t readySpace, uint64_t budget, uint64_t fileBytes);

// Reserves address space for the decoder's heap (kHeapReserve) and asks for
// huge pages on it (a picture's bitmap in the library then costs a fault
// per huge page, not per small page). Called once when a decoder starts.
void reserveDecoderHeap();

// Puts the launcher (and so every decoder it starts) in namespaces of its
// own where the system lets it: a network with no interface, its own IPC.
// Nothing changes where it cannot.
void isolateLauncher();

// The allow-list compiled for every decoder a launcher forks: the filter
// program, and the instructions where a decoder's own process id goes (a
// signal only to itself). Empty when it could not be compiled.
struct CompiledAllowList {
    std::vector<sock_filter> program;
    std::vector<size_t> ownId;
    // The filter added once the processor time is settled: no call that
    // sets a limit.
    std::vector<sock_filter> settled;
    pid_t compiledBy = 0;   // the process that compiled it
};
// Compiles it: once, in the launcher, before it forks any decoder.
CompiledAllowList compileAllowList();
// The filter a decoder whose process id is self loads: the list with its id.
std::vector<sock_filter> allowListFor(const CompiledAllowList& list, pid_t self);
// The allow-list compiled for self alone, as libseccomp makes it (the tests
// hold allowListFor to it).
std::vector<sock_filter> compileAllowListFor(pid_t self);
// The process that compiled the allow-list this process image holds (for a
// decoder, its launcher); 0 when none has.
pid_t allowListCompiledBy();

// What a decoder sets up on itself while it waits for a request, none of it
// depending on the request: no new privileges, no capabilities, Landlock's
// ruleset made and the launcher's allow-list given this process's id, so
// that the request waits only for their loading. The filter is empty when
// the allow-list could not be made.
struct DecoderConfinement {
    std::vector<sock_filter> filter;
    std::vector<sock_filter> settled;   // settleProcessorTime's
    int landlock = -1;
    // Set once confined: the picture memory (as the budget counts it) the
    // decoder's address space has room for, when a limit the program runs
    // under leaves less than the budget; 0 when the budget is the limit.
    uint64_t pictureRoom = 0;
};
DecoderConfinement prepareConfinement(const CompiledAllowList& list);

// Confines the calling decoder for good, for a request under the given
// budget with a file of fileBytes, that may take firstSeconds of processor
// time until it settles that limit (settleProcessorTime) and mostSeconds
// whatever it does: its memory and time limits, then Landlock and the
// allow-list. False when the allow-list could not be installed: the
// decoder must not decode then.
bool confineDecoder(DecoderConfinement& confinement, uint64_t readySpace, uint64_t budget, uint64_t fileBytes,
                    uint64_t firstSeconds, uint64_t mostSeconds);

// Settles the confined decoder's processor time for good: seconds in all
// before it is told its time is up (its soft limit), killed
// kProcessorTimeGrace after (its hard limit, lowered: never past the one
// it had), and no limit set again (the confinement's settled filter, on
// every thread). False when that could not be done: the decoder must not
// decode then.
bool settleProcessorTime(const DecoderConfinement& confinement, uint64_t seconds);

} // namespace tq
