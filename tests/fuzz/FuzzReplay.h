// The replay of a fuzz folder's files through a target (fuzz/FuzzTargets.h),
// shared by the replay of the tree's own seeds and findings and by the test
// that plants a fault of each kind and shows its finding fails the replay.
//
// Each file is handed to its target as libFuzzer hands an input, in room
// of exactly its size, laid so that a step past its end is seen in this
// build too (fuzz/GuardedBytes.h: a page the process may not touch behind
// it, or under AddressSanitizer a heap block it watches), and under the
// processor time limit the target holds each input to (FuzzTimeLimit.h). A
// rule the target says broken fails the test in every build; a sanitizer's
// report, a step past the input, and a file that runs past the limit end
// the test program, naming the file, which fails the test as well.
#pragma once

#include "FileBytes.h"
#include "FuzzTargets.h"
#include "FuzzTimeLimit.h"
#include "GuardedBytes.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace tq::testing {

// The files of a target's folder (fuzz/corpus/<target>, fuzz/found/<target>)
// in name order, the folder's keeping mark left out; none when there is no
// such folder.
inline std::vector<std::filesystem::path> fuzzFilesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    if (!std::filesystem::is_directory(folder)) return files;
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(folder))
        if (e.is_regular_file() && e.path().filename() != ".gitkeep") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The file being replayed, said when the replay ends on it: a crash, an
// abort (a limit passed inside a target's part names no file) or a
// sanitizer's report would otherwise not name it.
class ReplayingFile {
public:
    explicit ReplayingFile(const std::string& path)
    {
        const std::string line = "fuzz: the replay ended on " + path + "\n";
        said().length = std::min(line.size(), sizeof said().text);
        std::memcpy(said().text, line.data(), said().length);
        static const bool installed = [] {
            for (const int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
                struct sigaction action {};
                action.sa_handler = ended;
                action.sa_flags = SA_RESETHAND | SA_NODEFER;
                sigemptyset(&action.sa_mask);
                sigaction(sig, &action, &previous()[sig]);
            }
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
            __sanitizer_set_death_callback([] { say(); });
#endif
            return true;
        }();
        (void)installed;
    }
    ~ReplayingFile() { said().length = 0; }
    ReplayingFile(const ReplayingFile&) = delete;
    ReplayingFile& operator=(const ReplayingFile&) = delete;

private:
    struct Said {
        char text[1024];
        size_t length;
    };
    static Said& said()
    {
        static Said line{};
        return line;
    }
    static struct sigaction* previous()
    {
        static struct sigaction kept[NSIG];
        return kept;
    }
    static void say()
    {
        const ssize_t written = ::write(STDERR_FILENO, said().text, said().length);
        (void)written;
    }
    // Says the file, then lets the signal do what it did before (the
    // sanitizer's report, or the end of the process).
    static void ended(int sig)
    {
        say();
        sigaction(sig, &previous()[sig], nullptr);
        ::raise(sig);
    }
};

// The target run on bytes copied into room of exactly their size.
inline fuzzing::FuzzOutcome runOnExactCopy(const fuzzing::FuzzTarget& target, const std::vector<uint8_t>& bytes)
{
    const fuzzing::GuardedBytes exact(bytes.data(), bytes.size());
    return target.run(ByteView(exact.data(), exact.size()));
}

enum class SeedsOrFound {
    Seeds,   // each file must be taken by its parser too
    Found,
};

// Every file of folder replayed through target, each within the target's
// processor time (or `seconds`, when given): none may break a rule, and
// each seed must be taken.
inline void replayFolder(const std::filesystem::path& folder, const fuzzing::FuzzTarget& target, SeedsOrFound kind,
                         int seconds = 0)
{
    for (const std::filesystem::path& file : fuzzFilesIn(folder)) {
        SCOPED_TRACE(file.string());
        const std::vector<uint8_t> bytes = readFile(file.string());
        const ReplayingFile replaying(file.string());
        const fuzzing::ProcessorTimeLimit limit(std::string(target.name) + " on " + file.string(),
                                                seconds > 0 ? seconds : target.seconds);
        ASSERT_TRUE(limit.armed()) << "no timer to hold the replay to its limit";
        const fuzzing::FuzzOutcome outcome = runOnExactCopy(target, bytes);
        EXPECT_EQ(outcome.broken, "") << target.name << " broke a rule";
        if (kind == SeedsOrFound::Seeds) {
            EXPECT_TRUE(outcome.taken) << "a seed its parser refuses";
        }
    }
}

} // namespace tq::testing
