// A decode that dies, hangs, allocates without bound or is killed costs
// that one file: the usual refusal, and the next file opens through the
// same pool. The decoders are confined (no writing, no network, no
// programs), hand their pixels over in shared memory, and leave no process
// behind.
#include "DecodeHere.h"
#include "core/PictureMemory.h"
#include "program/ProgramContext.h"
#include "picturefiles/DecoderProcess.h"
#include "picturefiles/ReadPicture.h"

#include "picturefiles/PictureFixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace tq {
namespace {

using namespace testing;
using namespace std::chrono_literals;

bool nameHas(const PictureRequest& r, const char* word) { return r.path.find(word) != std::string::npos; }

// Misbehaves as the file's name says; decodes any other file as the
// program does.
OpenedPixels misbehavingDecode(const PictureRequest& r, const PixelsMaker& make)
{
    if (nameHas(r, "aborts")) std::abort();
    if (nameHas(r, "loops"))
        for (volatile bool spinning = true; spinning;) {
        }
    if (nameHas(r, "allocates"))
        for (;;) {
            // Touched, so that it is memory and not only address space.
            auto* block = new uint8_t[size_t(64) << 20];
            for (size_t i = 0; i < (size_t(64) << 20); i += 4096) block[i] = 1;
        }
    if (nameHas(r, "stops")) ::raise(SIGSTOP);
    return decodePictureHere(r, make);
}

// Tells, as the depth of a 1 x 1 picture, which of the forbidden things the
// decoder could do: 1 open a file for writing, 2 make a network socket,
// 4 start a program.
OpenedPixels forbiddenThings(const PictureRequest& r, const PixelsMaker& make)
{
    int could = 0;
    const int file = ::open((r.path + ".written").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (file >= 0) {
        could |= 1;
        ::close(file);
    }
    const int net = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (net >= 0) {
        could |= 2;
        ::close(net);
    }
    // The child tells through a pipe whether the program started (its
    // exit status is not to be had: the decoder does not wait for children).
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) == 0) {
        const pid_t child = ::fork();
        if (child == 0) {
            char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
            ::execv("/bin/true", argv);
            ::write(pipe[1], "x", 1);
            ::_exit(127);
        }
        ::close(pipe[1]);
        char refused = 0;
        if (child > 0 && ::read(pipe[0], &refused, 1) == 0) could |= 4;
        ::close(pipe[0]);
    }
    OpenedPixels o;
    o.pixels = make(1, 1);
    o.bitsPerPixel = int16_t(could);
    o.ok = true;
    return o;
}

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
        for (const char* name : {"aborts", "loops", "allocates", "stops"}) writeFile(dir.path(std::string(name) + ".png"), std::vector<uint8_t>(16, 1));
    }
    std::string path(const std::string& name) const { return dir.path(name + ".png"); }
};

void expectRefused(const OpenedPixels& o, const std::string& what)
{
    EXPECT_FALSE(o.ok) << what;
    EXPECT_EQ(o.errorText, "Unexpected error loading image") << what;
}

void expectGoodOpens(DecoderPool& pool, const Files& f, const std::string& after)
{
    const OpenedPixels o = pool.decode({f.good, "png", {}});
    ASSERT_TRUE(o.ok) << "the next file after " << after << ": " << o.errorText;
    EXPECT_EQ(o.pixels.width(), 5);
    EXPECT_EQ(o.pixels.height(), 3);
    EXPECT_EQ(o.pixels.at(1, 2, 1), 60);
}

bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Whether pid is a zombie (ended, not reaped).
bool zombie(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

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

TEST(DecoderProcess, AMisbehavingDecodeRefusesItsFileAndTheNextOpens)
{
    ScopedContext context;
    Files f;
    DecoderPool::Options options;
    options.decode = misbehavingDecode;
    options.timeLimit = 1500ms;
    DecoderPool pool(options);
    std::vector<const char*> kinds = {"aborts", "loops"};
#if !defined(__SANITIZE_ADDRESS__)
    // The address-space limit, which AddressSanitizer's shadow memory rules
    // out there, ends it; the budget is small so that it ends soon.
    setPictureMemoryBudget(uint64_t(16) << 20);
    kinds.push_back("allocates");
#endif
    for (const char* kind : kinds) {
        const auto start = std::chrono::steady_clock::now();
        expectRefused(pool.decode({f.path(kind), "png", {}}), kind);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 20s) << kind;
        expectGoodOpens(pool, f, kind);
    }
}

TEST(DecoderProcess, ADecoderKilledOrStoppedMidDecodeCostsThatFile)
{
    ScopedContext context;
    Files f;
    DecoderPool::Options options;
    options.decode = misbehavingDecode;
    options.timeLimit = 1000ms;
    DecoderPool pool(options);

    // Stopped: the time limit ends it.
    expectRefused(pool.decode({f.path("stops"), "png", {}}), "a stopped decoder");
    expectGoodOpens(pool, f, "a stopped decoder");

    // Killed from outside while it works on a file.
    std::thread killer([&pool] {
        within(5s, [&pool] { return pool.decoderIds().size() >= 1; });
        std::this_thread::sleep_for(200ms);
        for (pid_t pid : pool.decoderIds()) ::kill(pid, SIGKILL);
    });
    expectRefused(pool.decode({f.path("loops"), "png", {}}), "a killed decoder");
    killer.join();
    expectGoodOpens(pool, f, "a killed decoder");

    // Killed while it waited: the next file is not refused for it.
    for (pid_t pid : pool.decoderIds()) ::kill(pid, SIGKILL);
    std::this_thread::sleep_for(100ms);
    expectGoodOpens(pool, f, "decoders killed while they waited");
}

// A read asked for ahead has a decoder of its own while the caller works:
// it is taken later, its time limit running from the asking; one let go
// untaken ends its decoder, which may be anywhere in its decode.
TEST(DecoderProcess, AReadAskedAheadIsTakenLaterOrEndsWithItsDecoder)
{
    ScopedContext context;
    Files f;
    DecoderPool::Options options;
    options.decode = misbehavingDecode;
    options.timeLimit = 1000ms;
    DecoderPool pool(options);

    DecoderPool::Pending first = pool.send({f.good, "png", {}});
    DecoderPool::Pending second = pool.send({f.good, "png", {}});
    EXPECT_GE(pool.decoderIds().size(), 2u) << "each read has a decoder of its own";
    for (DecoderPool::Pending* p : {&second, &first}) {
        const OpenedPixels o = pool.receive(*p);
        ASSERT_TRUE(o.ok) << o.errorText;
        EXPECT_EQ(o.pixels.at(1, 2, 1), 60);
        expectRefused(pool.receive(*p), "a read taken twice");
    }

    expectRefused([&] {
        DecoderPool::Pending hanging = pool.send({f.path("loops"), "png", {}});
        return pool.receive(hanging);
    }(), "a read past its time limit");

    std::vector<pid_t> present;
    {
        DecoderPool::Pending untaken = pool.send({f.path("loops"), "png", {}});
        present = pool.decoderIds();
    }
    EXPECT_TRUE(within(5s, [&present] {
        return std::any_of(present.begin(), present.end(), [](pid_t pid) { return processGone(pid); });
    })) << "the untaken read's decoder ends";
    expectGoodOpens(pool, f, "a read let go untaken");
}

TEST(DecoderProcess, NoProcessIsLeftBehind)
{
    ScopedContext context;
    Files f;
    std::vector<pid_t> decoders;
    pid_t launcher = 0;
    {
        DecoderPool::Options options;
        options.decode = misbehavingDecode;
        DecoderPool pool(options);
        expectRefused(pool.decode({f.path("aborts"), "png", {}}), "aborts");
        expectGoodOpens(pool, f, "aborts");
        launcher = pool.launcherId();
        decoders = pool.decoderIds();
        ASSERT_GT(launcher, 0);
        ASSERT_FALSE(decoders.empty());
        // The decoder that died has been reaped already.
        EXPECT_FALSE(zombie(launcher));
    }
    EXPECT_TRUE(processGone(launcher)) << "the launcher is reaped when its pool ends";
    for (pid_t pid : decoders)
        EXPECT_TRUE(within(5s, [pid] { return processGone(pid); })) << "decoder " << pid << " ends with its launcher";
}

TEST(DecoderProcess, ADecoderMayNotWriteConnectOrStartPrograms)
{
    ScopedContext context;
    Files f;
    DecoderPool::Options options;
    options.decode = forbiddenThings;
    DecoderPool pool(options);
    const OpenedPixels o = pool.decode({f.good, "png", {}});
    ASSERT_TRUE(o.ok) << o.errorText;
    EXPECT_EQ(o.bitsPerPixel, 0) << "1 wrote a file, 2 made a socket, 4 ran a program";
    EXPECT_FALSE(std::filesystem::exists(f.good + ".written"));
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
    // The buffer is the decoder's memory file, mapped here.
    std::ifstream maps("/proc/self/maps");
    const auto at = reinterpret_cast<uintptr_t>(got[0].pixels.data());
    bool shared = false;
    for (std::string line; std::getline(maps, line);) {
        unsigned long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &from, &to) == 2 && at >= from && at < to)
            shared = line.find("memfd:tq-picture") != std::string::npos;
    }
    EXPECT_TRUE(shared);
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

} // namespace
} // namespace tq
