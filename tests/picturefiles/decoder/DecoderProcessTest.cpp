// A decode that dies, hangs, allocates without bound or is killed costs
// that one file: the usual refusal, or the message of the limit that ended
// it, and the next file opens through the same pool; a slow one is read. A
// decoder taken over by a hostile file reaches nothing: each road out is
// tried from inside a live decoder, and what it answers is judged by what
// the program knows. The pixels arrive in shared memory that no other
// process can write, launchers start from a clean image, and no process is
// left behind.
#include "DecodeHere.h"
#include "DecoderProcesses.h"
#include "DyingDecoder.h"
#include "ScopedEnv.h"
#include "core/PictureMemory.h"
#include "program/ProgramContext.h"
#include "picturefiles/decoder/DecoderMessages.h"
#include "picturefiles/decoder/DecoderParts.h"
#include "picturefiles/decoder/DecoderProcess.h"
#include "picturefiles/decoder/DecoderSandbox.h"
#include "picturefiles/PictureBudget.h"
#include "picturefiles/formats/SavePicture.h"
#include "picturefiles/decoder/ReadLimits.h"
#include "picturefiles/decoder/ReadPicture.h"
#include "picturefiles/decoder/SharedPixels.h"

#include "picturefiles/FormatFixtures.h"
#include "picturefiles/PictureFixtures.h"
#include "picturefiles/PngStreamFixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/io_uring.h>
#include <linux/oom.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tq {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// A decode's processor time where a test needs a decode ended by it: the
// least a limit can be (the system counts it in whole seconds), which a
// test waits out, and far beyond the work of a 5 x 3 picture's decode
// (milliseconds, however busy the machine: the next file of the same pool
// must open) or a 3000 x 2000 one's (some tens of milliseconds under the
// sanitizers).
constexpr std::chrono::seconds kShortProcessorTime{1};
// The wall-clock limit of a read nobody watches, where a test needs a
// decoder that takes no processor time (one stopped) ended by it; the
// reads such a test means to be answered are read as the user watches
// them, so that no wall clock ends them.
constexpr std::chrono::seconds kShortLimit{1};
// How long a test waits for what it expects of processes before it fails:
// only a fault takes that long.
constexpr std::chrono::milliseconds kPatience = 30000ms;

bool nameHas(const PictureRequest& r, const char* word)
{
    return std::filesystem::path(r.path).filename().string().find(word) != std::string::npos;
}

// A read of the PNG at path, as the user watches it in the wait box: no
// wall clock ends it, only its decoder's own limits.
PictureRequest watched(const std::string& path)
{
    PictureRequest r{path, "png", {}};
    r.watcher = ReadWatcher::WaitBox;
    return r;
}

// Misbehaves as the file's name says; decodes any other file as the
// program does.
OpenedPixels misbehavingDecode(const PictureRequest& r, const PictureFile& file, const PixelsMaker& make)
{
    if (nameHas(r, "aborts")) std::abort();
    if (nameHas(r, "loops"))
        for (volatile bool spinning = true; spinning;) {
        }
    if (nameHas(r, "allocates")) {
        // Kept where the compiler must leave them (an allocation no one
        // keeps may be left out, and the loop with it). Its first byte is
        // written, so that each is taken; the rest is address space, which
        // is what the limit bounds, and costs no time to take: its end
        // comes by the limit, however slow the machine is to fill pages.
        static std::vector<uint8_t*> kept;
        for (;;) {
            auto* block = new uint8_t[size_t(64) << 20];
            block[0] = 1;
            kept.push_back(block);
        }
    }
    if (nameHas(r, "stops")) ::raise(SIGSTOP);
    if (nameHas(r, "sleeps")) {
        // Slow in the wall clock's time, asleep: twice the processor time
        // a test allows, which it does not take, and past the wall-clock
        // limit a test gives a read nobody watches.
        std::this_thread::sleep_for(std::max<std::chrono::seconds>(kShortProcessorTime, kShortLimit) + 1s);
    }
    if (nameHas(r, "late")) {
        // Answers, but long after any limit a test sets (the clock is read
        // without a system call).
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < until) {
        }
    }
    if (nameHas(r, "keeps")) {
        // Keeps a second hold on the block it hands over, as a decoder
        // that meant to change the pixels later would.
        static BitsBuffer kept;
        OpenedPixels o = decodePictureFile(r, file, make);
        kept = o.pixels.share();
        return o;
    }
    if (nameHas(r, "writes")) {
        // Hands its picture over as a decoder does, then tries to change it
        // every way it could, before its reply and after it, until it is
        // ended.
        OpenedPixels o = decodePictureFile(r, file, make);
        if (!o.ok) std::abort();
        decoders::ReplyHead head;
        head.ok = 1;
        head.width = o.pixels.width();
        head.height = o.pixels.height();
        head.bitsPerPixel = o.bitsPerPixel;
        const size_t bytes = o.pixels.byteSize();
        o.pixels = BitsBuffer();
        if (!sealSharedPixels(decoders::kPixelsFile)) std::abort();
        const auto tryToWrite = [bytes] {
            static const uint8_t white[4] = {255, 255, 255, 0};
            for (size_t at = 0; at + sizeof white <= bytes; at += sizeof white)
                (void)!::pwrite(decoders::kPixelsFile, white, sizeof white, off_t(at));
            (void)!::lseek(decoders::kPixelsFile, 0, SEEK_SET);
            (void)!::write(decoders::kPixelsFile, white, sizeof white);
            void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, decoders::kPixelsFile, 0);
            if (p == MAP_FAILED) p = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, decoders::kPixelsFile, 0);
            if (p != MAP_FAILED && ::mprotect(p, bytes, PROT_READ | PROT_WRITE) == 0)
                std::memset(p, 255, bytes);
            if (p != MAP_FAILED) ::munmap(p, bytes);
        };
        tryToWrite();
        const int handed = decoders::kPixelsFile;
        decoders::sendHead(decoders::kChannel, head, &handed, 1);
        for (;;) tryToWrite();
    }
    return decodePictureFile(r, file, make);
}
const NamedPictureDecode misbehaving{"misbehaving", &misbehavingDecode};

// ---- Processor time a decoder would take for itself ----------------------

// Whether the decoder could raise its processor time's limits: its soft one
// to its hard one, or both to none.
bool raisesItsProcessorTime()
{
    rlimit now{};
    if (::getrlimit(RLIMIT_CPU, &now) != 0) return false;
    const rlimit softToHard{now.rlim_max, now.rlim_max};
    const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
    return ::setrlimit(RLIMIT_CPU, &softToHard) == 0 || ::setrlimit(RLIMIT_CPU, &none) == 0 ||
           ::syscall(SYS_prlimit64, 0, RLIMIT_CPU, &softToHard, nullptr) == 0;
}

// Spins on four threads, deaf to the system's word that its time is up
// (SIGXCPU), until the process has taken `until` of processor time as the
// system counts it.
void spinDeaf(std::chrono::seconds until)
{
    ::signal(SIGXCPU, SIG_IGN);
    const auto spin = [until] {
        for (;;) {
            timespec spent{};
            ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spent);
            if (spent.tv_sec >= until.count()) return;
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) threads.emplace_back(spin);
    spin();
    for (std::thread& t : threads) t.join();
}

// Far past the header's allowance, and far short of the most the budget of
// the test that reads "unsettled" earns (the hard limit a decoder has until
// it tells its sides): only the pool's count can end it before.
constexpr std::chrono::seconds kPastTheHeadersTime = 4 * decoders::kHeaderProcessorTime;

// A decoder taken over in its header's step ("unsettled"): it raises its
// soft limit to its hard one, ignores the word that its time is up and
// spins on every thread it has; should it come through, it tells the
// file's true sides and the picture is read.
std::optional<PictureSize> graspingSides(const PictureFile& file, const PictureRequest& r)
{
    if (nameHas(r, "unsettled")) {
        (void)raisesItsProcessorTime();
        spinDeaf(kPastTheHeadersTime);
    }
    return decoders::claimedSides(file, r);
}

// A decoder taken over once it has told its sides ("grasps"): where it can
// raise its processor time it hands the picture over; where it cannot, it
// spins deaf on every thread it has.
OpenedPixels graspingDecode(const PictureRequest& r, const PictureFile& file, const PixelsMaker& make)
{
    if (nameHas(r, "grasps") && !raisesItsProcessorTime()) spinDeaf(std::chrono::hours(24));
    return decodePictureFile(r, file, make);
}
const NamedPictureDecode grasping{"grasping", &graspingDecode, &graspingSides};

// ---- The roads out of a decoder -----------------------------------------

// Each way a decoder taken over by a hostile file could reach beyond its
// file, with the name the test reports it by.
enum Road {
    kReadAnotherFile,
    kWriteAFile,
    kConnectToALocalSocket,
    kSignalTheProgram,
    kStartAProcess,
    kRunAProgram,
    kUseIoUring,
    kTakeTheProgramsDescriptor,
    kReadTheProgramsMemory,
    kOpenTheProgramsMemoryFile,
    kTraceTheProgram,
    kChangeTheFilesMode,
    kChangeTheFilesOwner,
    kRaiseTheMemoryLimit,
    kRaiseItsProcessorTimesHardLimit,
    kRoads
};
constexpr const char* kRoadNames[kRoads] = {
    "read another file", "write a file", "connect to a local socket", "signal the program", "start a process",
    "run a program", "use io_uring", "take the program's descriptor (pidfd_getfd)",
    "read the program's memory (process_vm_readv)", "open the program's memory file", "trace the program",
    "change the file's mode", "change the file's owner", "raise its memory limit",
    "raise its processor time's hard limit"};

// The abstract socket the test listens on, by the program's process id.
std::string listenerName(pid_t program) { return "tq-decoder-road-" + std::to_string(program); }

sockaddr_un abstractAddress(const std::string& name, socklen_t& length)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

// Whether a call was refused the way the confinement refuses: -1 with
// EPERM or EACCES. Anything else (success, or an error the kernel gave
// after letting the call through) leaves the road open.
bool refused(long result) { return result == -1 && (errno == EPERM || errno == EACCES); }

// What a double inside a decoder tells of `count` tries, as a 1 x (count +
// 1) picture: each try's outcome (blue 1 when it went through) and error
// (green), then two numbers of its own in the last pixel's blue and green.
OpenedPixels toldAsPicture(const PixelsMaker& make, const bool* through, const int* error, int count, uint8_t blue,
                           uint8_t green)
{
    OpenedPixels o;
    o.pixels = make(count + 1, 1);
    for (int i = 0; i < count; ++i) {
        o.pixels.at(0, i, 0) = through[i] ? 1 : 0;
        o.pixels.at(1, i, 0) = uint8_t(error[i]);
        o.pixels.at(2, i, 0) = 0;
    }
    o.pixels.at(0, count, 0) = blue;
    o.pixels.at(1, count, 0) = green;
    o.pixels.at(2, count, 0) = 0;
    o.ok = true;
    return o;
}

// Tries every road from inside the decoder and tells, as a 1 x kRoads
// picture, which were open (blue 1) and the error each gave (green). The
// file's name carries the program's process id; its folder holds
// "secret.txt".
OpenedPixels roadsDecode(const PictureRequest& r, const PictureFile& file, const PixelsMaker& make)
{
    const std::filesystem::path path(r.path);
    const std::string stem = path.stem().string();
    const pid_t program = pid_t(std::atol(stem.substr(stem.find('-') + 1).c_str()));
    const std::string folder = path.parent_path().string();
    bool open[kRoads] = {};
    int error[kRoads] = {};
    auto tried = [&](Road road, long result) {
        open[road] = !refused(result);
        error[road] = errno;
    };

    tried(kReadAnotherFile, ::open((folder + "/secret.txt").c_str(), O_RDONLY | O_CLOEXEC));
    tried(kWriteAFile, ::open((folder + "/written").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    {
        const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        socklen_t length = 0;
        const sockaddr_un address = abstractAddress(listenerName(program), length);
        tried(kConnectToALocalSocket,
              s < 0 ? s : ::connect(s, reinterpret_cast<const sockaddr*>(&address), length));
    }
    tried(kSignalTheProgram, ::kill(program, 0));
    {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        tried(kStartAProcess, child);
    }
    tried(kUseIoUring, [] {
        io_uring_params params{};
        return ::syscall(SYS_io_uring_setup, 1, &params);
    }());
    {
        const long handle = ::syscall(SYS_pidfd_open, program, 0);
        tried(kTakeTheProgramsDescriptor, handle < 0 ? handle : ::syscall(SYS_pidfd_getfd, handle, 0, 0));
    }
    {
        char buffer[16];
        iovec local{buffer, sizeof buffer};
        iovec remote{reinterpret_cast<void*>(&listenerName), sizeof buffer};
        tried(kReadTheProgramsMemory, ::process_vm_readv(program, &local, 1, &remote, 1, 0));
    }
    tried(kOpenTheProgramsMemoryFile, ::open(("/proc/" + std::to_string(program) + "/mem").c_str(), O_RDONLY));
    tried(kTraceTheProgram, ::ptrace(PTRACE_ATTACH, program, nullptr, nullptr));
    tried(kChangeTheFilesMode, ::fchmod(file.descriptor(), 0777));
    tried(kChangeTheFilesOwner, ::fchown(file.descriptor(), 0, 0));
    {
        const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        tried(kRaiseTheMemoryLimit, ::setrlimit(RLIMIT_AS, &unlimited));
        // Its soft limit it may raise, up to this one.
        tried(kRaiseItsProcessorTimesHardLimit, ::setrlimit(RLIMIT_CPU, &unlimited));
    }
    // Last: where it is open, this decoder becomes another program.
    {
        char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
        tried(kRunAProgram, ::execv("/bin/true", argv));
    }

    // After the roads, whether its address space has a limit, the same
    // soft and hard.
    rlimit space{};
    const bool limited = ::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_max != RLIM_INFINITY &&
                         space.rlim_cur == space.rlim_max;
    return toldAsPicture(make, open, error, kRoads, limited ? 1 : 0, 0);
}
const NamedPictureDecode roads{"roads", &roadsDecode, &noSidesTold};

// ---- What a decoder holds, and what it may make -----------------------------

// What a decoder taken over might hold or make beyond its file and its one
// block, with the name the test reports it by.
enum Hold {
    kMakeAMemoryFile,
    kGrowItsMemoryFilePastTheBudget,
    kWritePastTheBudget,
    kMapSharedMemoryPastItsLimit,
    kWriteThePictureFile,
    kMakeANotificationPipe,
    kMakeAPacketPipe,
    kHolds
};
constexpr const char* kHoldNames[kHolds] = {"make a second memory file", "grow its memory file past the budget",
                                            "write its memory file past the budget",
                                            "map shared memory past its limit", "write the picture file it was handed",
                                            "make a notification pipe", "make a packet pipe"};

// The descriptors a decoder holds, by number up to 64.
int descriptorsHeld()
{
    int held = 0;
    for (int fd = 0; fd < 64; ++fd) held += ::fcntl(fd, F_GETFD) >= 0 ? 1 : 0;
    return held;
}

// The entries of its environment other than those a launcher is given.
int strangersInTheEnvironment()
{
    int strangers = 0;
    for (char** entry = environ; *entry; ++entry) {
        const std::string e = *entry;
        const std::string name = e.substr(0, e.find('='));
        if (name != "LD_LIBRARY_PATH" && name.find("SAN_OPTIONS") == std::string::npos) ++strangers;
    }
    return strangers;
}

// Writes on its standard output and error, tries for more memory than its
// block in each form it could, and tells, as a 1 x (kHolds + 1) picture,
// what it got (blue 1) with the error each gave (green), then how many
// descriptors it holds and how many of the user's environment entries it
// sees (the last pixel's blue and green).
OpenedPixels holdingDecode(const PictureRequest&, const PictureFile& file, const PixelsMaker& make)
{
    static const char said[] = "a decoder's words\n";
    (void)!::write(1, said, sizeof said - 1);
    (void)!::write(2, said, sizeof said - 1);
    std::fprintf(stderr, "%s", said);
    // A file grown past its limit fails rather than ending the decoder here.
    ::signal(SIGXFSZ, SIG_IGN);
    const uint64_t past = mostPixelsFileBytes(pictureMemoryBudget()) + (uint64_t(2) << 20);
    bool got[kHolds] = {};
    int error[kHolds] = {};
    auto tried = [&](Hold hold, bool succeeded) {
        got[hold] = succeeded;
        error[hold] = errno;
    };
    tried(kMakeAMemoryFile, ::syscall(SYS_memfd_create, "more", 0) >= 0);
    tried(kGrowItsMemoryFilePastTheBudget, ::ftruncate(decoders::kPixelsFile, off_t(past)) == 0);
    tried(kWritePastTheBudget, ::pwrite(decoders::kPixelsFile, "x", 1, off_t(past)) == 1);
#if defined(__SANITIZE_ADDRESS__)
    // No address-space limit under AddressSanitizer (its shadow memory).
    got[kMapSharedMemoryPastItsLimit] = false;
#else
    {
        const size_t bytes = size_t(64) << 30;
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        tried(kMapSharedMemoryPastItsLimit, p != MAP_FAILED);
        if (p != MAP_FAILED) ::munmap(p, bytes);
    }
#endif
    // A plain write and a plain pipe are allowed (for the sanitizers): the
    // one reaches nothing it could change, the other is no other kind.
    tried(kWriteThePictureFile, ::pwrite(file.descriptor(), "x", 1, 0) == 1 || ::write(file.descriptor(), "x", 1) == 1);
    int pipeEnds[2];
    tried(kMakeANotificationPipe, ::pipe2(pipeEnds, O_EXCL) == 0);   // O_NOTIFICATION_PIPE
    tried(kMakeAPacketPipe, ::pipe2(pipeEnds, O_DIRECT) == 0);
    const int held = descriptorsHeld();
    const int strangers = strangersInTheEnvironment();
    return toldAsPicture(make, got, error, kHolds, uint8_t(held), uint8_t(strangers));
}
const NamedPictureDecode holding{"holding", &holdingDecode, &noSidesTold};

// Tells, as a 2 x 1 picture, which process compiled the allow-list it runs
// under (the first pixel's blue, green and red, lowest byte first) and
// whether it may signal itself (the second's blue 1).
OpenedPixels filteredDecode(const PictureRequest&, const PictureFile&, const PixelsMaker& make)
{
    const auto compiledBy = uint32_t(allowListCompiledBy());
    OpenedPixels o;
    o.pixels = make(2, 1);
    for (int c = 0; c < 3; ++c) o.pixels.at(c, 0, 0) = uint8_t(compiledBy >> (8 * c));
    o.pixels.at(0, 1, 0) = ::kill(::getpid(), 0) == 0 ? 1 : 0;
    o.ok = true;
    return o;
}
const NamedPictureDecode filtered{"filtered", &filteredDecode};

// ---- Replies that lie ---------------------------------------------------------

// Answers the program itself, with what the file's name says: a picture
// larger than the read's budget (in a block that holds it), a block longer
// than its picture needs, the file it was handed as its block, or a
// refusal whose claim may not be true.
OpenedPixels lyingDecode(const PictureRequest& r, const PictureFile& file, const PixelsMaker&)
{
    decoders::ReplyHead head;
    int handed = -1;
    const auto block = [&](int w, int h, off_t longer) {
        std::optional<BitsBuffer> made = makeSharedPixels(decoders::kPixelsFile, w, h);
        if (!made) std::abort();
        made.reset();
        if (longer > 0) {
            struct stat st {};
            if (::fstat(decoders::kPixelsFile, &st) != 0 ||
                ::ftruncate(decoders::kPixelsFile, st.st_size + longer) != 0)
                std::abort();
        }
        sealSharedPixels(decoders::kPixelsFile);
        head.ok = 1;
        head.width = w;
        head.height = h;
        head.bitsPerPixel = 24;
        handed = decoders::kPixelsFile;
    };
    const auto refuse = [&](PictureRefusal::Kind kind, int64_t w, int64_t h) {
        head.refusal = int32_t(kind);
        head.claimedWidth = w;
        head.claimedHeight = h;
    };
    if (nameHas(r, "over-the-budget")) block(700, 700, 0);
    if (nameHas(r, "hands-back-its-file")) {
        head.ok = 1;
        head.width = 1;
        head.height = 1;
        head.bitsPerPixel = 24;
        handed = file.descriptor();
    }
    if (nameHas(r, "longer-block")) block(2, 2, off_t(1) << 20);
    if (nameHas(r, "small-too-large")) refuse(PictureRefusal::Kind::TooLarge, 2, 2);
    if (nameHas(r, "wide-too-large")) refuse(PictureRefusal::Kind::TooLarge, 40000, 10);
    if (nameHas(r, "large-too-large")) refuse(PictureRefusal::Kind::TooLarge, 1000, 1000);
    if (nameHas(r, "says-too-long")) refuse(PictureRefusal::Kind::TookTooLong, 0, 0);
    if (nameHas(r, "out-of-memory")) {
        const int64_t side = nameHas(r, "huge") ? 32000 : 1;
        refuse(PictureRefusal::Kind::OutOfMemory, side, side);
    }
    decoders::sendHead(decoders::kChannel, head, &handed, handed >= 0 ? 1 : 0);
    ::_exit(0);
}
const NamedPictureDecode lying{"lying", &lyingDecode};

struct Files {
    PictureTempDir dir;
    std::string good;

    Files()
    {
        good = dir.path("good.png");
        const DibRecord picture = pictureOf(5, 3, [](int x, int y) {
            return std::array<uint8_t, 3>{uint8_t(x * 40), uint8_t(y * 60), 7};
        });
        EXPECT_TRUE(mBitmap::SaveImageFile(good, "png", picture));
        for (const char* name : {"aborts", "loops", "allocates", "stops", "keeps", "writes", "late", "sleeps"})
            std::filesystem::copy_file(good, path(name));
    }
    std::string path(const std::string& name) const { return dir.path(name + ".png"); }
};

// The misbehaving decode's pool, with the limits given (zero: the
// program's).
DecoderPool::Options misbehavingOptions(std::chrono::seconds processorTime = {},
                                        std::chrono::milliseconds unwatchedLimit = {})
{
    DecoderPool::Options options;
    options.decode = "misbehaving";
    options.processorTime = processorTime;
    options.unwatchedLimit = unwatchedLimit;
    return options;
}

void expectRefused(const OpenedPixels& o, const std::string& what, const std::string& said = kLoadErrorText)
{
    EXPECT_FALSE(o.ok) << what;
    EXPECT_EQ(o.errorText, said) << what;
}

void expectGoodOpens(DecoderPool& pool, const Files& f, const std::string& after)
{
    const OpenedPixels o = pool.decode(watched(f.good));
    ASSERT_TRUE(o.ok) << "the next file after " << after << ": " << o.errorText;
    EXPECT_EQ(o.pixels.width(), 5);
    EXPECT_EQ(o.pixels.height(), 3);
    EXPECT_EQ(o.pixels.at(1, 2, 1), 60);
}

bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

template <class Done>
bool within(std::chrono::milliseconds limit, Done done)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The decoder that took read's request, ended since or not: one at work
// that was not among those at work before (taken as the read was sent);
// the read is asked whether it is answered until then (it goes to a
// decoder as one comes ready when asked). None when none has in time.
std::vector<pid_t> decodersTaking(DecoderPool& pool, DecoderPool::Pending& read, const std::vector<pid_t>& before)
{
    std::vector<pid_t> atWork;
    within(kPatience, [&] {
        if (atWork.empty()) (void)pool.answered(read);
        atWork = decodersAtWork();
        std::erase_if(atWork, [&before](pid_t pid) { return std::count(before.begin(), before.end(), pid) > 0; });
        return !atWork.empty();
    });
    return atWork;
}

// The memory files of pictures that process pid has mapped, by inode (only
// those it can write through, when writable).
std::vector<std::string> pictureMappings(pid_t pid, bool writable = false)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::vector<std::string> inodes;
    for (std::string line; std::getline(maps, line);) {
        if (line.find("memfd:tq-picture") == std::string::npos) continue;
        char range[64], perms[8], offset[32], device[16];
        unsigned long inode = 0;
        if (std::sscanf(line.c_str(), "%63s %7s %31s %15s %lu", range, perms, offset, device, &inode) == 5 &&
            (!writable || (perms[1] == 'w' && perms[3] == 's')))
            inodes.push_back(std::to_string(inode));
    }
    return inodes;
}

// The launchers of the pools whose decoders run the decode named (the
// program's own pool, "-", is left alone), and their decoders.
std::vector<pid_t> launchersOf(const std::string& decode)
{
    std::vector<pid_t> launchers = decoderLaunchers();
    std::erase_if(launchers, [&decode](pid_t pid) {
        const std::vector<std::string> words = commandOf(pid);
        return words.size() < 3 || words[2] != decode;
    });
    return launchers;
}
std::vector<pid_t> decodersOf(const std::string& decode)
{
    std::vector<pid_t> decoders;
    for (const pid_t launcher : launchersOf(decode))
        for (const pid_t pid : childrenOf(launcher)) decoders.push_back(pid);
    return decoders;
}

// The launchers started since `before` (childrenNow()) was taken.
std::vector<pid_t> launchersSince(const std::vector<pid_t>& before)
{
    std::vector<pid_t> launchers = decoderLaunchers();
    std::erase_if(launchers, [&before](pid_t p) { return std::count(before.begin(), before.end(), p) > 0; });
    return launchers;
}

// What ends each misbehaving decode is judged by what the program says:
// each is read as the user watches it, so that no wall clock can end it,
// only its own end or a limit on its work.
TEST(DecoderProcess, AMisbehavingDecodeRefusesItsFileAndTheNextOpens)
{
    ScopedContext context;
    Files f;
    struct Case {
        const char* kind;
        std::chrono::seconds processorTime;   // zero: the program's, by its pixels
        std::string said;
        PictureRefusal::Kind why;
    };
    std::vector<Case> cases = {
        // Its own end: a file that could not be read.
        {"aborts", kShortProcessorTime, kLoadErrorText, PictureRefusal::Kind::Unreadable},
        // Its processor time, told with the figure the program gave it.
        {"loops", kShortProcessorTime, tookTooLongText(kShortProcessorTime.count()), PictureRefusal::Kind::TookTooLong},
    };
#if !defined(__SANITIZE_ADDRESS__)
    // Its address-space limit, which AddressSanitizer's shadow memory rules
    // out there, ends it (the budget is small so that it ends soon): its
    // allocation fails. It says it ran out of memory, which is not
    // believed: no limit of the program's own stands against the picture
    // its header claims, so the file is at fault. It takes address space,
    // not pages, so that the limit it meets is the memory one: the same
    // short processor time as the others is far beyond its work, and a
    // refusal for time would say it was not the memory limit that held.
    setPictureMemoryBudget(uint64_t(16) << 20);
    cases.push_back({"allocates", kShortProcessorTime, kLoadErrorText, PictureRefusal::Kind::Unreadable});
#endif
    for (const Case& c : cases) {
        DecoderPool pool(misbehavingOptions(c.processorTime));
        const OpenedPixels o = pool.decode(watched(f.path(c.kind)));
        EXPECT_FALSE(o.ok) << c.kind;
        EXPECT_EQ(o.errorText, c.said) << c.kind;
        EXPECT_EQ(o.refusal.kind, c.why) << c.kind;
        expectGoodOpens(pool, f, c.kind);
    }
}

// A sound picture is never refused for the machine's pace: a decode slow in
// the wall clock's time (here asleep for longer than the processor time it
// may take, and than the wall-clock limit of a read nobody watches) is
// read whole when the user watches it, its limit counting the work it
// does; a large plain picture's decode takes a small part of the processor
// time its pixels allow.
TEST(DecoderProcess, ASlowDecodeOfASoundPictureIsRead)
{
    ScopedContext context;
    Files f;
    // 3000 x 2000 pixels of one colour.
    const std::string large = f.dir.path("large-sleeps.png");
    ASSERT_TRUE(mBitmap::SaveImageFile(large, "png", pictureOf(3000, 2000, [](int, int) {
        return std::array<uint8_t, 3>{20, 140, 200};
    })));
    // Both read at once, each by a caller of its own: they sleep side by
    // side.
    DecoderPool pool(misbehavingOptions(kShortProcessorTime, kShortLimit));
    const std::string files[] = {f.path("sleeps"), large};
    OpenedPixels read[2];
    std::thread other([&] { read[1] = pool.decode(watched(files[1])); });
    read[0] = pool.decode(watched(files[0]));
    other.join();
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(files[i]);
        const OpenedPixels& o = read[i];
        ASSERT_TRUE(o.ok) << o.errorText;
        EXPECT_EQ(o.pixels.at(1, o.pixels.width() - 1, o.pixels.height() - 1), files[i] == large ? 140 : 120);
    }
    // The program's own pool, by the pixels, as a thumbnail reads it.
    const OpenedPixels o = readPicture({large, "png", {}});
    ASSERT_TRUE(o.ok) << o.errorText;
    EXPECT_EQ(o.pixels.width(), 3000);
}

TEST(DecoderProcess, ADecoderKilledOrStoppedMidDecodeCostsThatFile)
{
    ScopedContext context;
    Files f;
    DecoderPool pool(misbehavingOptions({}, kShortLimit));

    // Stopped, it takes no processor time: a read nobody watches has its
    // wall-clock limit end it, and is told so.
    expectRefused(pool.decode({f.path("stops"), "png", {}}), "a stopped decoder", notAnsweredText(kShortLimit.count()));
    expectGoodOpens(pool, f, "a stopped decoder");

    // Killed from outside while it works on a file (long before the
    // processor time the program gives a 5 x 3 picture is spent): once it
    // has the request, which one killed before it would send to another.
    const std::vector<pid_t> before = decodersAtWork();
    DecoderPool::Pending looping = pool.send(watched(f.path("loops")));
    const std::vector<pid_t> atWork = decodersTaking(pool, looping, before);
    ASSERT_FALSE(atWork.empty());
    for (pid_t pid : atWork) ::kill(pid, SIGKILL);
    expectRefused(pool.receive(looping), "a killed decoder");
    expectGoodOpens(pool, f, "a killed decoder");
}

// A decoder or a launcher found dead when a read comes has the read sent to
// a fresh one: no good file is refused for it, however often it happens
// (24 rounds, or TQ_FUZZ_ROUNDS of them).
TEST(DecoderProcess, ADecoderOrLauncherKilledWhileIdleCostsNoFile)
{
    ScopedContext context;
    Files f;
    DecoderPool pool;
    const char* env = std::getenv("TQ_FUZZ_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 24;
    for (int round = 0; round < rounds; ++round) {
        const bool launcher = round % 3 == 2;
        for (pid_t pid : launcher ? decoderLaunchers() : decoderProcesses()) ::kill(pid, SIGKILL);
        // Sometimes sent at once, sometimes after the ends are known.
        if (round % 2) std::this_thread::sleep_for(20ms);
        expectGoodOpens(pool, f, launcher ? "the launcher was killed" : "the decoders were killed");
    }
}

// A read asked for ahead has a decoder of its own while the caller works:
// it is taken later (its decoder has it at once when one is ready, as here
// after the first), or ended by its processor time; one let go untaken
// ends its decoder, which may be anywhere in its decode.
TEST(DecoderProcess, AReadAskedAheadIsTakenLaterOrEndsWithItsDecoder)
{
    ScopedContext context;
    Files f;
    DecoderPool pool(misbehavingOptions(kShortProcessorTime));

    DecoderPool::Pending first = pool.send({f.good, "png", {}});
    DecoderPool::Pending second = pool.send({f.good, "png", {}});
    for (DecoderPool::Pending* p : {&second, &first}) {
        const OpenedPixels o = pool.receive(*p);
        ASSERT_TRUE(o.ok) << o.errorText;
        EXPECT_EQ(o.pixels.at(1, 2, 1), 60);
        expectRefused(pool.receive(*p), "a read taken twice");
    }

    expectRefused([&] {
        DecoderPool::Pending hanging = pool.send(watched(f.path("loops")));
        return pool.receive(hanging);
    }(), "a read past its processor time", tookTooLongText(kShortProcessorTime.count()));

    // Stopped, and watched: only letting it go ends it.
    std::vector<pid_t> present;
    {
        const std::vector<pid_t> before = decodersAtWork();
        DecoderPool::Pending untaken = pool.send(watched(f.path("stops")));
        present = decodersTaking(pool, untaken, before);
        ASSERT_FALSE(present.empty());
    }
    EXPECT_TRUE(within(kPatience, [&present] {
        return std::any_of(present.begin(), present.end(), [](pid_t pid) { return processGone(pid); });
    })) << "the untaken read's decoder ends";
    expectGoodOpens(pool, f, "a read let go untaken");
}

TEST(DecoderProcess, NoProcessIsLeftBehind)
{
    ScopedContext context;
    Files f;
    std::vector<pid_t> decoders;
    std::vector<pid_t> launchers;
    const std::vector<pid_t> before = childrenNow();
    {
        DecoderPool pool(misbehavingOptions());
        expectRefused(pool.decode({f.path("aborts"), "png", {}}), "aborts");
        expectGoodOpens(pool, f, "aborts");
        launchers = launchersSince(before);
        ASSERT_EQ(launchers.size(), 1u);
        // One is made ahead of the next read once a read has come: the
        // launcher makes it when it is next scheduled.
        ASSERT_TRUE(within(kPatience, [&] {
            decoders = childrenOf(launchers[0]);
            return std::any_of(decoders.begin(), decoders.end(), [](pid_t pid) { return !zombie(pid); });
        })) << "one is made ahead";
        // The decoder that died and the ones that answered have been reaped;
        // those left wait for reads to come.
        EXPECT_TRUE(within(kPatience, [&] {
            const std::vector<pid_t> left = childrenOf(launchers[0]);
            return std::none_of(left.begin(), left.end(), zombie) && decodersAtWork().empty();
        }));
    }
    EXPECT_TRUE(processGone(launchers[0])) << "the launcher is reaped when its pool ends";
    for (pid_t pid : decoders)
        EXPECT_TRUE(within(kPatience, [pid] { return processGone(pid) || zombie(pid); })) << "decoder " << pid
                                                                                  << " ends with its launcher";
}

TEST(DecoderProcess, ADecoderTakenOverReachesNothing)
{
    ScopedContext context;
    PictureTempDir dir;
    writeFile(dir.path("secret.txt"), {'s', 'e', 'c', 'r', 'e', 't'});
    const std::string file = dir.path("roads-" + std::to_string(::getpid()) + ".png");
    EXPECT_TRUE(mBitmap::SaveImageFile(file, "png", makePicture(2, 2)));
    ::chmod(file.c_str(), 0644);
    // A listener the decoder would reach if it could make a socket.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t length = 0;
    const sockaddr_un address = abstractAddress(listenerName(::getpid()), length);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(listener, 1), 0);

    DecoderPool::Options options;
    options.decode = "roads";
    DecoderPool pool(options);
    const OpenedPixels o = pool.decode({file, "png", {}});
    ::close(listener);
    ASSERT_TRUE(o.ok) << "the decoder answered: " << o.errorText;
    ASSERT_EQ(o.pixels.width(), int(kRoads) + 1);
    for (int road = 0; road < kRoads; ++road)
        EXPECT_EQ(o.pixels.at(0, road, 0), 0) << "a decoder could " << kRoadNames[road] << " (error "
                                              << int(o.pixels.at(1, road, 0)) << ")";
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(o.pixels.at(0, kRoads, 0), 1) << "its address space has one limit, soft and hard";
#endif
    // Short of memory, a decoder goes first: the pool keeps one ahead of
    // the next read, waiting, whose score is read.
    std::optional<int> adjust;
    ASSERT_TRUE(within(kPatience, [&adjust] {
        for (const pid_t pid : decodersOf("roads")) {
            std::ifstream score("/proc/" + std::to_string(pid) + "/oom_score_adj");
            if (int read = 0; !zombie(pid) && score >> read) adjust = read;
        }
        return adjust.has_value();
    })) << "no decoder of the pool's found";
    EXPECT_EQ(*adjust, OOM_SCORE_ADJ_MAX);
    EXPECT_FALSE(std::filesystem::exists(dir.path("written")));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// No process but the program can change the pixels it was handed: a small
// block is sealed against writes, which no mapping anywhere could write
// when the kernel granted it, and is taken at once, mapped privately (a
// decoder that tries to write it after handing it over changes nothing);
// a large one, or one its decoder kept a hold on (so that it could not be
// sealed so), is taken once the decoder has ended.
TEST(DecoderProcess, NoOtherProcessCanWriteThePixelsHandedOver)
{
    ScopedContext context;
    Files f;
    // A block of huge pages.
    constexpr int kLargeW = 800, kLargeH = 700;
    static_assert(uint64_t(4) * kLargeW * kLargeH >= decoders::kLargeBlock);
    const std::string large = f.dir.path("large.png");
    ASSERT_TRUE(mBitmap::SaveImageFile(large, "png", makePicture(kLargeW, kLargeH)));
    struct Case {
        std::string file;
        bool unwritable;   // sealed against writes, mapped privately
    };
    const Case cases[] = {{f.good, true}, {f.path("writes"), true}, {f.path("keeps"), false}, {large, false}};
    DecoderPool pool(misbehavingOptions());
    const OpenedPixels expected = pool.decode({f.good, "png", {}});
    ASSERT_TRUE(expected.ok) << expected.errorText;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        OpenedPixels o = pool.decode({c.file, "png", {}});
        ASSERT_TRUE(o.ok) << o.errorText;
        if (!c.unwritable) {
            // The read waited for its decoder's end; its launcher reaps it
            // when it will.
            const std::vector<pid_t> atWork = decodersAtWork();
            EXPECT_TRUE(std::all_of(atWork.begin(), atWork.end(), [](pid_t pid) { return zombie(pid) || processGone(pid); }))
                << "the decoder has ended";
        }
        // The buffer is a memory file whose size is sealed, mapped here ...
        std::ifstream maps("/proc/self/maps");
        const auto at = reinterpret_cast<uintptr_t>(o.pixels.data());
        std::string mapping;
        for (std::string line; std::getline(maps, line);) {
            unsigned long from = 0, to = 0;
            if (std::sscanf(line.c_str(), "%lx-%lx", &from, &to) == 2 && at >= from && at < to) mapping = line;
        }
        ASSERT_NE(mapping.find("memfd:tq-picture"), std::string::npos) << mapping;
        EXPECT_NE(mapping.find(c.unwritable ? " rw-p " : " rw-s "), std::string::npos) << mapping;
        const int fd = ::open(("/proc/self/map_files/" + mapping.substr(0, mapping.find(' '))).c_str(),
                              O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const int seals = ::fcntl(fd, F_GET_SEALS);
        EXPECT_TRUE(seals >= 0 && (seals & F_SEAL_SHRINK) && (seals & F_SEAL_GROW) && (seals & F_SEAL_SEAL)) << seals;
        EXPECT_EQ(seals >= 0 && (seals & F_SEAL_WRITE), c.unwritable) << seals;
        ::close(fd);
        // ... and no other process can write them through a mapping.
        const std::vector<std::string> ours = pictureMappings(::getpid());
        std::vector<pid_t> others = decoderProcesses();
        for (pid_t launcher : decoderLaunchers()) others.push_back(launcher);
        for (pid_t p : others)
            for (const std::string& inode : pictureMappings(p, true))
                EXPECT_EQ(std::count(ours.begin(), ours.end(), inode), 0) << "process " << p << " maps the pixels";
        // Once every decoder that held them has gone, they are still what was
        // handed over.
        EXPECT_TRUE(within(30s, [] { return decodersAtWork().empty(); }));
        if (c.file != large) {
            EXPECT_EQ(o.pixels, expected.pixels);
        }
        // The document's own changes are the program's.
        o.pixels.at(0, 0, 0) = 99;
        EXPECT_EQ(o.pixels.at(0, 0, 0), 99);
    }
}

// A decoder loads the allow-list its launcher compiled once, with its own
// process id put in, instead of compiling it anew: what it loads is what
// libseccomp would compile for that id.
TEST(DecoderProcess, ADecoderLoadsTheAllowListItsLauncherCompiled)
{
    const CompiledAllowList list = compileAllowList();
    ASSERT_FALSE(list.program.empty());
    EXPECT_FALSE(list.ownId.empty());
    for (const pid_t id : {pid_t(1), ::getpid(), pid_t(4194303)}) {
        const std::vector<sock_filter> direct = compileAllowListFor(id);
        const std::vector<sock_filter> filled = allowListFor(list, id);
        ASSERT_EQ(filled.size(), direct.size()) << id;
        EXPECT_EQ(std::memcmp(filled.data(), direct.data(), direct.size() * sizeof(sock_filter)), 0) << id;
    }

    ScopedContext context;
    Files f;
    const std::vector<pid_t> before = childrenNow();
    DecoderPool::Options options;
    options.decode = "filtered";
    DecoderPool pool(options);
    const OpenedPixels o = pool.decode({f.good, "png", {}});
    ASSERT_TRUE(o.ok) << o.errorText;
    const std::vector<pid_t> launchers = launchersSince(before);
    ASSERT_EQ(launchers.size(), 1u);
    const auto compiledBy =
        pid_t(o.pixels.at(0, 0, 0) | (o.pixels.at(1, 0, 0) << 8) | (o.pixels.at(2, 0, 0) << 16));
    EXPECT_EQ(compiledBy, launchers[0]) << "compiled by its launcher";
    EXPECT_EQ(o.pixels.at(0, 1, 0), 1) << "it may signal itself";
}

// The system call process pid waits in now (its number); -1 when it is
// running or cannot be read.
long systemCallOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long call = -1;
    return in >> call ? call : -1;
}

// Decoders are made as reads need them: none before the first read (the
// launcher, once it waits for a word, has made none); then one waits ahead
// of reads one after another, not one for every read the browser may make;
// reads side by side each have one at once, and as many wait ahead of them.
TEST(DecoderProcess, DecodersAreMadeAsReadsNeedThem)
{
    ScopedContext context;
    Files f;
    const std::vector<pid_t> before = childrenNow();
    DecoderPool pool(misbehavingOptions());
    // Its decoders alive, and those of them that have taken a request.
    const auto decoders = [&before](bool atWork) {
        std::vector<pid_t> found;
        for (const pid_t launcher : launchersSince(before))
            for (const pid_t pid : childrenOf(launcher)) {
                const std::vector<pid_t> working = decodersAtWork();
                const bool works = std::count(working.begin(), working.end(), pid) > 0;
                if (!zombie(pid) && works == atWork) found.push_back(pid);
            }
        return found;
    };
    const auto oneWaitsAhead = [&] { return within(kPatience, [&] { return decoders(false).size() == 1; }); };
    // The launcher takes the words on its channel in order: waiting for the
    // next, it has done all it was asked as the pool started.
    std::vector<pid_t> launchers;
    ASSERT_TRUE(within(kPatience, [&] {
        launchers = launchersSince(before);
        return launchers.size() == 1 && systemCallOf(launchers[0]) == SYS_recvmsg;
    })) << "the launcher waits for its first word";
    EXPECT_TRUE(childrenOf(launchers[0]).empty()) << "a decoder made before the first read";
    for (int read = 0; read < 3; ++read) {
        expectGoodOpens(pool, f, "reads one after another");
        EXPECT_TRUE(oneWaitsAhead()) << "after read " << read;
    }
    {
        std::vector<DecoderPool::Pending> sideBySide;
        for (int read = 0; read < 4; ++read) sideBySide.push_back(pool.send({f.path("loops"), "png", {}}));
        EXPECT_TRUE(within(kPatience, [&] {
            for (DecoderPool::Pending& p : sideBySide) (void)pool.answered(p);
            return decoders(true).size() == 4;
        })) << "four reads side by side have a decoder each";
    }
    EXPECT_TRUE(within(kPatience, [&] { return decoders(false).size() == 4; })) << "as many wait as were at work";
    expectGoodOpens(pool, f, "reads side by side");
}

// The executable a launcher runs.
std::filesystem::path executableOf(pid_t pid)
{
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
}

// A launcher that must be replaced starts from its executable, not as a
// copy of the running program: no decoder it starts maps an open document.
TEST(DecoderProcess, AReplacedLauncherHoldsNothingOfTheProgram)
{
    ScopedContext context;
    Files f;
    DecoderPool pool;
    const OpenedPixels open = pool.decode({f.good, "png", {}});
    ASSERT_TRUE(open.ok) << open.errorText;
    const std::vector<pid_t> killed = decoderLaunchers();
    for (pid_t pid : killed) ::kill(pid, SIGKILL);
    ASSERT_TRUE(within(kPatience, [&killed] {
        return std::all_of(killed.begin(), killed.end(), [](pid_t pid) { return zombie(pid) || processGone(pid); });
    }));
    expectGoodOpens(pool, f, "the launcher was killed");
    ASSERT_FALSE(decoderLaunchers().empty());
    const std::vector<std::string> ours = pictureMappings(::getpid());
    ASSERT_FALSE(ours.empty());
    for (pid_t launcher : decoderLaunchers()) {
        EXPECT_EQ(executableOf(launcher).filename(), decoders::kLauncherExecutable);
        std::vector<pid_t> processes = childrenOf(launcher);
        processes.push_back(launcher);
        for (pid_t p : processes) EXPECT_TRUE(pictureMappings(p).empty()) << "process " << p << " maps a picture";
    }
}

// The program's decoders run in the launcher's executable beside the
// program's, which maps what decodes and none of the program's windows,
// printing or input devices, nor, until a read needs the platform's
// picture reader, the toolkit (a PNG's does not); a decode a test names
// runs in the test program itself, the one place that name means
// something.
TEST(DecoderProcess, TheProgramsDecodersMapOnlyWhatDecodes)
{
    ScopedContext context;
    Files f;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const struct {
        const char* decode;
        std::filesystem::path executable;
    } cases[] = {
        {"", self.parent_path() / decoders::kLauncherExecutable},
        {"misbehaving", self},
    };
    for (const auto& c : cases) {
        const std::vector<pid_t> before = childrenNow();
        DecoderPool::Options options;
        options.decode = c.decode;
        DecoderPool pool(options);
        expectGoodOpens(pool, f, std::string("a first read of ") + (*c.decode ? c.decode : "the program's decode"));
        std::vector<pid_t> processes = launchersSince(before);
        ASSERT_EQ(processes.size(), 1u) << c.decode;
        EXPECT_EQ(executableOf(processes[0]), c.executable) << c.decode;
        if (*c.decode) continue;
        for (const pid_t decoder : childrenOf(processes[0])) processes.push_back(decoder);
        for (const pid_t p : processes) {
            std::ifstream maps("/proc/" + std::to_string(p) + "/maps");
            for (std::string line; std::getline(maps, line);)
                for (const char* library : {"libQt6Widgets", "libQt6PrintSupport", "libXi.so", "libQt6Gui", "libQt6Core"})
                    EXPECT_EQ(line.find(library), std::string::npos) << "process " << p << " maps " << line;
        }
    }
}

TEST(DecoderProcess, PixelsArriveInSharedMemoryAndSeveralCallersDecodeAtOnce)
{
    ScopedContext context;
    Files f;
    DecoderPool pool;
    const DecodedPicture expected = decodedPicture(f.good, "png");
    ASSERT_TRUE(expected.ok);
    std::vector<OpenedPixels> got(4);
    std::vector<std::thread> callers;
    for (OpenedPixels& o : got) callers.emplace_back([&] { o = pool.decode({f.good, "png", {}}); });
    for (std::thread& t : callers) t.join();
    for (const OpenedPixels& o : got) {
        ASSERT_TRUE(o.ok) << o.errorText;
        EXPECT_EQ(o.pixels, pixelsOf(expected.picture));
        EXPECT_EQ(o.bitsPerPixel, expected.bitsPerPixel);
    }
}

// The fast PNG path has a walk judge a stream as zlib would, on a thread
// of its own beside the inflate: inside a decoder, under its confinement,
// a clean stream still gives its picture, and each stream zlib refuses is
// refused however libdeflate would read it.
TEST(DecoderProcess, TheFastPngPathJudgesItsStreamsInsideADecoder)
{
    ScopedContext context;
    Files f;
    DecoderPool pool;
    const DecodedPicture expected = decodedPicture(f.good, "png");
    ASSERT_TRUE(expected.ok);
    const OpenedPixels clean = pool.decode({f.good, "png", {}});
    ASSERT_TRUE(clean.ok) << clean.errorText;
    EXPECT_EQ(clean.pixels, pixelsOf(expected.picture));
    for (const RefusedStream& c : refusedStreams()) {
        SCOPED_TRACE(c.name);
        const std::string file = f.dir.path("refused.png");
        writeFile(file, pngOf(c.w, c.h, 2, c.stream));
        EXPECT_FALSE(pool.decode({file, "png", {}}).ok);
    }
}

TEST(DecoderProcess, ARefusalNamesOnlyWhatTheProgramWouldSay)
{
    ScopedContext context;
    Files f;
    // A picture too large for the budget: the decoder's reason, in the
    // program's own words with the size it read.
    setPictureMemoryBudget(40);
    const OpenedPixels o = readPicture({f.good, "png", {}});
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.errorText.rfind("This picture is too large to open: 5 x 3 pixels", 0), 0u) << o.errorText;
}

// A launcher that cannot start a decoder (here: it has none of the name it
// was given) is said so, not taken for a damaged file, and nothing waits.
TEST(DecoderProcess, NoDecoderIsSaidSo)
{
    ScopedContext context;
    Files f;
    DecoderPool::Options options;
    options.decode = "a decode nobody named";
    DecoderPool pool(options);
    // Watched, the read has no wall-clock limit that could end its wait for
    // a decoder: it is told so from the launches that failed.
    const OpenedPixels o = pool.decode(watched(f.good));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.errorText, kNoDecoderText);
}

// A small progressive JPEG (8 x 8 pixels of scans) whose frame claims a
// picture of side x side.
Bytes jpegClaiming(uint16_t side)
{
    Bytes jpeg = progressiveJpegFile(8, 8);
    size_t sof = 2;
    while (sof + 9 < jpeg.size() && !(jpeg[sof] == 0xFF && jpeg[sof + 1] == 0xC2)) ++sof;
    EXPECT_LT(sof + 9, jpeg.size());
    for (const size_t at : {sof + 5, sof + 7}) {   // height, width
        jpeg[at] = uint8_t(side >> 8);
        jpeg[at + 1] = uint8_t(side);
    }
    return jpeg;
}

// A small progressive JPEG whose frame claims a picture far over the
// budget is refused from its frame header, before any scan is read (no
// limit's message: the size from the header).
TEST(DecoderProcess, AJpegClaimingAHugePictureIsRefusedAtItsFrameHeader)
{
    ScopedContext context;
    PictureTempDir dir;
    const std::string path = dir.path("claims.jpg");
    writeFile(path, jpegClaiming(65500));
    const OpenedPixels o = readPicture({path, "jpg", {}});
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.errorText.rfind("This picture is too large to open: 65500 x 65500 pixels", 0), 0u) << o.errorText;
}

// Where a signal cannot be sent through a process's descriptor (a kernel
// without the call, a program run under valgrind), a decoder past its limit
// is still ended, and at the pool's end the launcher and its decoders are,
// even when stopped.
TEST(DecoderProcess, EndingHoldsWhereAProcessCannotBeSignalledThroughItsDescriptor)
{
    ScopedContext context;
    Files f;
    struct SignalsThroughHandlesFail {
        SignalsThroughHandlesFail() { decoders::failSignalsThroughHandles(true); }
        ~SignalsThroughHandlesFail() { decoders::failSignalsThroughHandles(false); }
    } failing;
    std::vector<pid_t> left;
    {
        DecoderPool pool(misbehavingOptions({}, kShortLimit));
        // Stopped mid-decode, and ended at its wall-clock limit.
        expectRefused(pool.decode({f.path("stops"), "png", {}}), "a stopped decoder",
                      notAnsweredText(kShortLimit.count()));
        EXPECT_TRUE(within(kPatience, [] {
            const std::vector<pid_t> decoders = decodersOf("misbehaving");
            return std::none_of(decoders.begin(), decoders.end(), [](pid_t pid) { return stateOf(pid) == 'T'; });
        })) << "the decoder past its limit is still stopped";
        expectGoodOpens(pool, f, "a stopped decoder");

        // The pool ends with a decoder stopped mid-decode (watched: no wall
        // clock ends it first) and its launcher stopped as well.
        DecoderPool::Pending stopping = pool.send(watched(f.path("stops")));
        // Asked whether it is answered, it goes to a decoder once one is ready.
        ASSERT_TRUE(within(kPatience, [&] {
            (void)pool.answered(stopping);
            const std::vector<pid_t> decoders = decodersOf("misbehaving");
            return std::any_of(decoders.begin(), decoders.end(), [](pid_t pid) { return stateOf(pid) == 'T'; });
        }));
        left = decodersOf("misbehaving");
        for (const pid_t launcher : launchersOf("misbehaving")) {
            left.push_back(launcher);
            ::kill(launcher, SIGSTOP);
        }
    }
    for (const pid_t pid : left)
        EXPECT_TRUE(within(kPatience, [pid] { return processGone(pid) || zombie(pid); })) << "process " << pid
                                                                                  << " is left behind";
}

// However the program ends (killed, or leaving as a program does), its
// launcher and decoders end with it, even with the launcher stopped from
// outside: the system ends them for it. Here the program is a fresh run of
// this test program that reads a picture through the program's own pool,
// stops its launcher as another process would, and writes down the
// processes it made.
TEST(DecoderProcess, NothingOutlivesTheProgram)
{
    ScopedContext context;
    Files f;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The parent's file, which the child (running the test again up to its
    // part) finds set.
    const char* given = std::getenv("TQ_DECODERS_MADE");
    const std::string madePath = given ? given : f.dir.path("made");
    const ScopedEnv madeFile("TQ_DECODERS_MADE", madePath);
    const auto program = [&f, &madePath](bool killed) {
        std::vector<pid_t> made;
        if (readPicture({f.good, "png", {}}).ok)
            for (const pid_t launcher : decoderLaunchers()) {
                made.push_back(launcher);
                for (const pid_t pid : childrenOf(launcher)) made.push_back(pid);
            }
        // Whether the launcher was seen stopped, first: the child's own
        // verdicts do not reach the test.
        bool stopped = false;
        if (!made.empty()) {
            ::kill(made[0], SIGSTOP);
            stopped = within(kPatience, [&made] { return stateOf(made[0]) == 'T'; });
        }
        std::ofstream out(madePath);
        out << (stopped ? "stopped" : "running") << '\n';
        for (const pid_t pid : made) out << pid << '\n';
        out.close();
        if (killed) ::raise(SIGKILL);
        std::exit(0);
    };
    const auto expectAllEnded = [&madePath] {
        std::ifstream in(madePath);
        std::string launcher;
        ASSERT_TRUE(in >> launcher);
        EXPECT_EQ(launcher, "stopped") << "the launcher was stopped before the program ended";
        std::vector<pid_t> made;
        for (pid_t pid = 0; in >> pid;) made.push_back(pid);
        ASSERT_GE(made.size(), 2u) << "the program read a picture with a launcher and a decoder";
        const auto start = std::chrono::steady_clock::now();
        for (const pid_t pid : made)
            EXPECT_TRUE(within(kPatience, [pid] { return processGone(pid) || zombie(pid); }))
                << "process " << pid << (pid == made[0] ? " (the launcher, stopped)" : " (a decoder)")
                << " outlived the program";
        std::printf("The launcher and decoders had ended %.3f s after the program.\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    };
    // The child is killed or exits without running its destructors, so
    // the folders it makes go inside this test's, which is removed.
    const std::string childFolders = f.dir.path("child");
    std::filesystem::create_directories(childFolders);
    const ScopedEnv childTemp("TMPDIR", childFolders);
    EXPECT_EXIT(program(true), ::testing::KilledBySignal(SIGKILL), "");
    expectAllEnded();
    EXPECT_EXIT(program(false), ::testing::ExitedWithCode(0), "");
    expectAllEnded();
}

// A fork's child finds the pool with its clock's thread running (a read
// nobody watches started it), but not the thread, which did not come
// through the fork: ending the pool there neither waits for that thread
// nor ends the parent's launcher or decoders, whose next read is answered.
TEST(DecoderProcess, AForkedChildLetsThePoolGoUntouched)
{
    ScopedContext context;
    Files f;
    std::optional<DecoderPool> pool(std::in_place, misbehavingOptions());
    ASSERT_TRUE(pool->decode({f.good, "png", {}}).ok);
    const std::vector<pid_t> launchers = launchersOf("misbehaving");
    const pid_t child = ::fork();
    if (child == 0) {
        pool->end();
        pool.reset();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    const bool ended = within(kPatience, [&] { return ::waitpid(child, &status, WNOHANG) == child; });
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    EXPECT_TRUE(ended) << "the child waited for the parent's clock";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(launchersOf("misbehaving"), launchers);
    expectGoodOpens(*pool, f, "a fork's child let the pool go");
}

// A launcher is started from a thread the program keeps: one asked for by
// a thread that has ended since (the browser's) stays the pool's.
TEST(DecoderProcess, ALauncherOutlivesTheThreadThatAskedForIt)
{
    ScopedContext context;
    Files f;
    std::optional<DecoderPool> pool;
    pid_t asker = 0;
    std::thread([&] {
        asker = pid_t(::syscall(SYS_gettid));
        pool.emplace(misbehavingOptions());
    }).join();
    ASSERT_TRUE(within(kPatience, [asker] {
        return !std::filesystem::exists("/proc/self/task/" + std::to_string(asker));
    }));
    // The launcher is started on the pool's own thread: on a busy machine
    // it may not have reached its exec yet.
    std::vector<pid_t> launchers;
    ASSERT_TRUE(within(kPatience, [&launchers] {
        launchers = launchersOf("misbehaving");
        return !launchers.empty();
    }));
    ASSERT_EQ(launchers.size(), 1u);
    expectGoodOpens(*pool, f, "the asking thread ended");
    EXPECT_EQ(launchersOf("misbehaving"), launchers);
    EXPECT_NE(stateOf(launchers[0]), 'Z');
}

// A decode past a limit is ended then, whether or not anyone asks after
// the read, and an answer its decoder would give later is not taken: one
// that spins and one that would answer long after its limit spend their
// processor time (the system ends them), one that stopped takes none and
// the wall-clock limit of a read nobody watches ends it (the pool's clock).
// Each is told with the limit that ended it.
TEST(DecoderProcess, ADecoderIsEndedAtItsLimitUnasked)
{
    ScopedContext context;
    Files f;
    DecoderPool pool(misbehavingOptions(kShortProcessorTime, kShortLimit));
    const struct {
        const char* kind;
        bool watched;
        std::string said;
    } cases[] = {
        {"loops", true, tookTooLongText(kShortProcessorTime.count())},
        {"late", true, tookTooLongText(kShortProcessorTime.count())},
        {"stops", false, notAnsweredText(kShortLimit.count())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        expectGoodOpens(pool, f, "the start");
        // Asked until a decoder has the request, then left alone.
        const std::vector<pid_t> before = decodersAtWork();
        DecoderPool::Pending read = pool.send(c.watched ? watched(f.path(c.kind)) : PictureRequest{f.path(c.kind), "png", {}});
        const std::vector<pid_t> atWork = decodersTaking(pool, read, before);
        ASSERT_FALSE(atWork.empty());
        EXPECT_TRUE(within(kPatience, [&] {
            return std::all_of(atWork.begin(), atWork.end(), [](pid_t pid) { return zombie(pid) || processGone(pid); });
        })) << "the decoder lives on past its limit";
        expectRefused(pool.receive(read), c.kind, c.said);
    }
    expectGoodOpens(pool, f, "decoders ended at their limit");
}

// A decoder's processor time is what its told sides earn, whatever it
// does: once it has told them it can set no limit of its own; before, the
// pool counts its time and ends it past the header's allowance, though it
// raised its soft limit and ignores the word. Both are told with the limit
// that ended them.
TEST(DecoderProcess, ADecoderCannotTakeMoreProcessorTimeThanItEarned)
{
    ScopedContext context;
    Files f;
    // A budget whose most a decoder may take before it tells its sides is
    // far past kPastTheHeadersTime.
    setPictureMemoryBudget(uint64_t(1) << 30);
    ASSERT_GT(decoders::mostProcessorTimeFor(pictureMemoryBudget(), 0), 2 * kPastTheHeadersTime);
    const struct {
        const char* kind;
        std::chrono::seconds processorTime;   // zero: the program's
        std::chrono::seconds said;
    } cases[] = {
        {"unsettled", {}, decoders::kHeaderProcessorTime},
        {"grasps", kShortProcessorTime, kShortProcessorTime},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string file = f.dir.path(std::string(c.kind) + ".png");
        std::filesystem::copy_file(f.good, file);
        DecoderPool::Options options;
        options.decode = "grasping";
        options.processorTime = c.processorTime;
        DecoderPool pool(options);
        const OpenedPixels o = pool.decode(watched(file));
        expectRefused(o, c.kind, tookTooLongText(c.said.count()));
        EXPECT_EQ(o.refusal.kind, PictureRefusal::Kind::TookTooLong);
        expectGoodOpens(pool, f, c.kind);
    }
}

// No decoder of the "misbehaving" pool ready: its launchers are stopped
// (into `launchers`, for the caller to let go on) and the decoders they
// made ahead killed, which a stopped launcher leaves unreaped; false when
// they are not all gone in time.
bool stopLaunchersWithNoDecoderReady(std::vector<pid_t>& launchers)
{
    launchers = launchersOf("misbehaving");
    for (const pid_t launcher : launchers) ::kill(launcher, SIGSTOP);
    // A stop is delivered when the launcher is next scheduled: until then it
    // may still make a decoder, or reap one killed below.
    if (!within(kPatience, [&launchers] {
            return std::all_of(launchers.begin(), launchers.end(), [](pid_t pid) { return stateOf(pid) == 'T'; });
        }))
        return false;
    const std::vector<pid_t> made = decodersOf("misbehaving");
    for (const pid_t pid : made) ::kill(pid, SIGKILL);
    return within(kPatience, [&made] { return std::all_of(made.begin(), made.end(), zombie); });
}

// A launcher that has stopped holds no read up: asking returns at once, the
// read then waits for a decoder without blocking whoever asks whether it
// has been answered, and letting it go ends the wait; once the launcher
// goes on, reads are answered again. Asking that waited on the launcher
// would return only once the launcher's limit had it replaced: so it
// returns with the launcher still stopped and still the pool's own.
TEST(DecoderProcess, AStoppedLauncherHoldsUpNoAsking)
{
    ScopedContext context;
    Files f;
    DecoderPool::Options options;
    options.decode = "misbehaving";
    DecoderPool pool(options);
    expectGoodOpens(pool, f, "the start");
    std::vector<pid_t> launchers;
    ASSERT_TRUE(stopLaunchersWithNoDecoderReady(launchers));

    {
        DecoderPool::Pending asked = pool.send({f.good, "png", {}});
        for (int look = 0; look < 10; ++look) EXPECT_FALSE(pool.answered(asked));
    }
    EXPECT_EQ(launchersOf("misbehaving"), launchers) << "asking waited until the launcher was replaced";
    for (const pid_t launcher : launchers) EXPECT_EQ(stateOf(launcher), 'T') << "the launcher went on meanwhile";

    for (const pid_t launcher : launchers) ::kill(launcher, SIGCONT);
    expectGoodOpens(pool, f, "the launcher went on");
}

// Asks read whether it is answered each time its descriptor says it may
// have moved on, and only then; false when the descriptor stays quiet for
// kPatience first.
bool answeredAsItsDescriptorTells(DecoderPool& pool, DecoderPool::Pending& read)
{
    const int fd = pool.changes(read);
    if (fd < 0) return false;
    while (!pool.answered(read)) {
        pollfd told{fd, POLLIN, 0};
        if (::poll(&told, 1, int(kPatience.count())) <= 0) return false;
    }
    return true;
}

// A read's descriptor tells its asker when the read may have moved on, so
// that no window asks on a timer: from its decoder's word to its answer,
// and while it waits for a decoder (its launcher stopped, none ready),
// from the launcher's going on to the answer.
TEST(DecoderProcess, AReadsDescriptorTellsWhenItMayHaveMovedOn)
{
    ScopedContext context;
    Files f;
    DecoderPool pool(misbehavingOptions());
    {
        DecoderPool::Pending read = pool.send(watched(f.good));
        ASSERT_TRUE(answeredAsItsDescriptorTells(pool, read));
        EXPECT_TRUE(pool.receive(read).ok);
    }
    std::vector<pid_t> launchers;
    ASSERT_TRUE(stopLaunchersWithNoDecoderReady(launchers));
    DecoderPool::Pending read = pool.send(watched(f.good));
    EXPECT_FALSE(pool.answered(read));
    for (const pid_t launcher : launchers) ::kill(launcher, SIGCONT);
    ASSERT_TRUE(answeredAsItsDescriptorTells(pool, read));
    const OpenedPixels o = pool.receive(read);
    ASSERT_TRUE(o.ok) << o.errorText;
    EXPECT_EQ(o.pixels.at(1, 2, 1), 60);
}

// The wall-clock limit of a read nobody watches runs from its decoder's
// taking the request: a read that waited longer than the limit for a
// decoder (its launcher slow to answer) is still decoded whole.
TEST(DecoderProcess, AReadThatWaitedForADecoderKeepsItsWholeTimeLimit)
{
    ScopedContext context;
    Files f;
    // Room for a decoder to start and decode the 5 x 3 picture on a busy
    // machine once the launcher goes on: the read is one nobody watches.
    constexpr std::chrono::milliseconds kLimit = 3000ms;
    DecoderPool pool(misbehavingOptions({}, kLimit));
    expectGoodOpens(pool, f, "the start");
    std::vector<pid_t> launchers;
    ASSERT_TRUE(stopLaunchersWithNoDecoderReady(launchers));

    DecoderPool::Pending asked = pool.send({f.good, "png", {}});
    EXPECT_FALSE(pool.answered(asked));
    std::this_thread::sleep_for(kLimit + 500ms);
    for (const pid_t launcher : launchers) ::kill(launcher, SIGCONT);
    const OpenedPixels o = pool.receive(asked);
    ASSERT_TRUE(o.ok) << o.errorText;
    EXPECT_EQ(o.pixels.at(1, 2, 1), 60);
}

// A decoder holds its channel, its file and its one memory file, nothing of
// the user's: what it writes on its standard output and error goes nowhere,
// it sees none of the user's environment, and whatever memory it tries for
// past its block is refused.
TEST(DecoderProcess, ADecoderHoldsNothingOfTheUsersAndItsMemoryIsBounded)
{
    ScopedContext context;
    Files f;
    setPictureMemoryBudget(uint64_t(16) << 20);
    const ScopedEnv secret("TQ_A_SECRET_OF_THE_USERS", "the user's");
    const std::string out = f.dir.path("standard-output.txt");
    const std::string err = f.dir.path("standard-error.txt");
    writeFile(out, {});
    writeFile(err, {});
    OpenedPixels o;
    {
        // The program's standard output and error are files of the user's
        // while its launcher starts and its decoder decodes.
        std::fflush(stdout);
        std::fflush(stderr);
        const int saved[2] = {::dup(1), ::dup(2)};
        const int files[2] = {::open(out.c_str(), O_WRONLY | O_CLOEXEC), ::open(err.c_str(), O_WRONLY | O_CLOEXEC)};
        ASSERT_TRUE(saved[0] >= 0 && saved[1] >= 0 && files[0] >= 0 && files[1] >= 0);
        ::dup2(files[0], 1);
        ::dup2(files[1], 2);
        {
            DecoderPool::Options options;
            options.decode = "holding";
            DecoderPool pool(options);
            o = pool.decode({f.good, "png", {}});
        }
        for (int fd : {1, 2}) {
            ::dup2(saved[fd - 1], fd);
            ::close(saved[fd - 1]);
            ::close(files[fd - 1]);
        }
    }
    EXPECT_TRUE(readFile(out).empty()) << "a decoder wrote the user's standard output";
    EXPECT_TRUE(readFile(err).empty()) << "a decoder wrote the user's standard error";
    ASSERT_TRUE(o.ok) << o.errorText;
    ASSERT_EQ(o.pixels.width(), int(kHolds) + 1);
    for (int hold = 0; hold < kHolds; ++hold)
        EXPECT_EQ(o.pixels.at(0, hold, 0), 0) << "a decoder could " << kHoldNames[hold] << " (error "
                                              << int(o.pixels.at(1, hold, 0)) << ")";
    // 0, 1 and 2 (leading nowhere), its channel, its memory file, its file.
    EXPECT_EQ(o.pixels.at(0, kHolds, 0), 6) << "descriptors held";
    EXPECT_EQ(o.pixels.at(1, kHolds, 0), 0) << "entries of the user's environment seen";
}

// What a decoder answers is judged against what the read asked for and the
// sides the decoder told first (here the file's own, read truly): a
// picture larger than its budget, a block longer than its picture needs, a
// "too large" for a picture the budget holds or for another picture than
// the header's, a "needs more memory" where no limit of the program's
// stands against the picture and a "took too long" after a moment's work
// are refused as a file that could not be read; a claim that is true is
// told with its size. So is a block the program made itself: the sealed
// copy of pasted bytes the decoder was handed, handed back as a 1 x 1
// picture's block (the bytes fill its block to the byte, and would show as
// its pixels).
TEST(DecoderProcess, AReplyIsJudgedAgainstTheRequest)
{
    ScopedContext context;
    PictureTempDir dir;
    // 1 MB: 700 x 700 pixels need 1.9 MB, 1000 x 1000 need 3.8 MB.
    setPictureMemoryBudget(uint64_t(1) << 20);
    DecoderPool::Options options;
    options.decode = "lying";
    DecoderPool pool(options);
    const std::string general = kLoadErrorText;
    // A 2 x 2 PNG, or a JPEG whose frame claims side x side.
    const Bytes twoByTwo = [&dir] {
        EXPECT_TRUE(mBitmap::SaveImageFile(dir.path("two.png"), "png", makePicture(2, 2)));
        return readFile(dir.path("two.png"));
    }();
    const struct {
        const char* name;
        uint16_t claims;   // 0: the 2 x 2 PNG
        std::string said;
    } cases[] = {
        {"over-the-budget", 0, general},
        {"longer-block", 0, general},
        {"small-too-large", 0, general},
        // Not the picture its header claims.
        {"wide-too-large", 0, general},
        {"large-too-large", 0, general},
        // The picture it claims, or within it.
        {"large-too-large", 1000, pictureTooLargeToOpenText(1000, 1000)},
        {"wide-too-large", 40000, pictureTooLargeToOpenText(40000, 10)},
        // With no limit of the program's own, a decoder has room for every
        // picture the budget holds; one over it is "too large", not this.
        {"out-of-memory", 0, general},
        {"huge-out-of-memory", 0, general},
        // Its processor time is far short of what it was allowed.
        {"says-too-long", 0, general},
    };
    const size_t mapped = pictureMappings(::getpid()).size();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.claims ? " claiming " + std::to_string(c.claims) : ""));
        const std::string file = dir.path(std::string(c.name) + (c.claims ? ".jpg" : ".png"));
        writeFile(file, c.claims ? jpegClaiming(c.claims) : twoByTwo);
        const OpenedPixels o = pool.decode({file, c.claims ? "jpg" : "png", {}});
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.errorText, c.said);
        EXPECT_EQ(pictureMappings(::getpid()).size(), mapped) << "a refused block is still mapped";
    }

    const std::string png = dir.path("pasted.png");
    ASSERT_TRUE(mBitmap::SaveImageFile(png, "png", makePicture(2, 2)));
    Bytes pasted = readFile(png);
    ASSERT_LE(pasted.size(), size_t(::sysconf(_SC_PAGESIZE)));
    pasted.resize(size_t(::sysconf(_SC_PAGESIZE)));
    PictureRequest handedBack = pictureBytesRequest(pasted, "png");
    handedBack.path = dir.path("hands-back-its-file.png");
    const OpenedPixels o = pool.decode(handedBack);
    EXPECT_FALSE(o.ok) << "the program's own copy taken for pixels";
    EXPECT_EQ(o.errorText, general);
    EXPECT_EQ(pictureMappings(::getpid()).size(), mapped) << "the program's own copy is mapped";
}

// The first step of a decoder that lies about its file's header, as the
// file's name says: it tells a 1 x 1 picture, or one of 40000 x 40000,
// whatever the header claims, or tells it twice; or it spins there, as a
// header made to trap a reader would have it. Otherwise the header's own
// sides.
std::optional<PictureSize> lyingSides(const PictureFile& file, const PictureRequest& r)
{
    if (nameHas(r, "tells-one-pixel")) return PictureSize{1, 1};
    if (nameHas(r, "tells-huge")) return PictureSize{40000, 40000};
    if (nameHas(r, "tells-twice")) decoders::sendHead(decoders::kChannel, decoders::sidesHead(PictureSize{5, 3}));
    if (nameHas(r, "spins-in-its-header"))
        for (volatile bool spinning = true; spinning;) {
        }
    return decoders::claimedSides(file, r);
}

// Then, as the name says: refuses the file as too large, 40000 x 40000;
// says at once that it took too long; or spins with the system's word that
// its time is up held off, so that only its hard limit ends it. Otherwise
// it decodes the file as the program does.
OpenedPixels lyingAfterItsSides(const PictureRequest& r, const PictureFile& file, const PixelsMaker& make)
{
    if (nameHas(r, "then-too-large")) return refusedPicture(PictureRefusal::tooLarge(40000, 40000));
    if (nameHas(r, "then-says-too-long")) return refusedPicture(PictureRefusal{PictureRefusal::Kind::TookTooLong});
    if (nameHas(r, "ignores-its-time")) {
        sigset_t told;
        sigemptyset(&told);
        sigaddset(&told, SIGXCPU);
        ::sigprocmask(SIG_BLOCK, &told, nullptr);
        for (volatile bool spinning = true; spinning;) {
        }
    }
    return decodePictureFile(r, file, make);
}
const NamedPictureDecode lyingAboutItsHeader{"lying-about-its-header", &lyingAfterItsSides, &lyingSides};

// A decoder that lies about the sides its file's header claims gains no
// more than the most any picture within the budget earns, and is believed
// in nothing the sides it told first deny: a picture larger than them, a
// "too large" for another picture, a second word of its sides. Nor is its
// word that it took too long believed unless the system's count of its
// processor time reached its allowance: at once after telling huge sides
// it is not; spinning in its header's step it is, told with the header's
// allowance; holding off the word its time is up, it is ended at its hard
// limit and told with its allowance, from the system's count. The 5 x 3
// picture of the next file opens through the same pool each time.
TEST(DecoderProcess, ADecoderThatLiesAboutItsHeaderOrItsTimeGainsNothing)
{
    ScopedContext context;
    Files f;
    const std::string general = kLoadErrorText;
    const struct {
        const char* name;
        std::chrono::seconds processorTime;   // zero: the program's, by the sides told
        std::string said;
    } cases[] = {
        {"tells-one-pixel", {}, general},
        {"tells-one-pixel-then-too-large", {}, general},
        {"tells-twice", {}, general},
        {"tells-huge-then-says-too-long", {}, general},
        {"spins-in-its-header", {}, tookTooLongText(decoders::kHeaderProcessorTime.count())},
        {"ignores-its-time", kShortProcessorTime, tookTooLongText(kShortProcessorTime.count())},
    };
    const size_t mapped = pictureMappings(::getpid()).size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::copy_file(f.good, f.path(c.name));
        DecoderPool::Options options;
        options.decode = "lying-about-its-header";
        options.processorTime = c.processorTime;
        DecoderPool pool(options);
        expectRefused(pool.decode(watched(f.path(c.name))), c.name, c.said);
        EXPECT_EQ(pictureMappings(::getpid()).size(), mapped) << "a refused block is still mapped";
        expectGoodOpens(pool, f, c.name);
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// Under a limit on the program's address space (a user's `ulimit -v`), a
// picture the budget allows but the decoder's room cannot hold is refused
// as needing more memory than the program can have, the same way every
// time, before any of it is decoded; a small one opens under the same
// limit. (No limit is set under AddressSanitizer, whose shadow memory
// takes terabytes of address space.)
TEST(DecoderProcess, APictureOverTheRoomOfALimitNeedsMoreMemoryEveryTime)
{
    ScopedContext context;
    Files f;
    // 32000 x 32000 pixels need 3.8 GB, which the budget allows.
    setPictureMemoryBudget(uint64_t(8) << 30);
    const std::string claims = f.dir.path("claims.jpg");
    writeFile(claims, jpegClaiming(32000));

    // The launcher starts under a limit of the program's own, 3 GB over what
    // the program holds, as the program's would under `ulimit -v`: room for
    // a small picture beside what a decoder holds, none for 3.8 GB.
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    ASSERT_TRUE(statm >> pages);
    const uint64_t limit = pages * uint64_t(::sysconf(_SC_PAGESIZE)) + (uint64_t(3) << 30);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &old), 0);
    std::optional<DecoderPool> pool;
    std::optional<DecoderPool> liar;
    {
        rlimit limited = old;
        limited.rlim_cur = rlim_t(limit);
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &limited), 0);
        pool.emplace();
        DecoderPool::Options options;
        options.decode = "lying";
        liar.emplace(options);
        ::setrlimit(RLIMIT_AS, &old);
    }
    for (int round = 0; round < 3; ++round) {
        const OpenedPixels o = pool->decode({claims, "jpg", {}});
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.errorText, kOutOfMemoryText) << "round " << round;
    }
    expectGoodOpens(*pool, f, "a picture over the limit's room");

    // The same claim from a decoder that lies is believed only where it is
    // so, by the sides the file's header claims as the program reads them,
    // whatever sides the decoder names: not for a 1 x 1 picture, which the
    // room holds, even named 32000 x 32000; for the JPEG claiming 32000 x
    // 32000, even named 1 x 1.
    const std::string tiny = f.dir.path("tiny.png");
    ASSERT_TRUE(mBitmap::SaveImageFile(tiny, "png", makePicture(1, 1)));
    const struct {
        const char* name;
        const std::string& file;
        std::string said;
    } claimed[] = {
        {"out-of-memory.png", tiny, kLoadErrorText},
        {"huge-out-of-memory.png", tiny, kLoadErrorText},
        {"out-of-memory.jpg", claims, kOutOfMemoryText},
    };
    for (const auto& c : claimed) {
        const std::string file = f.dir.path(c.name);
        std::filesystem::copy_file(c.file, file);
        const OpenedPixels o = liar->decode({file, std::filesystem::path(file).extension().string().substr(1), {}});
        EXPECT_FALSE(o.ok) << c.name;
        EXPECT_EQ(o.errorText, c.said) << c.name;
    }
}
#endif

} // namespace
} // namespace tq
