// The replay of a fuzz folder's files through a target (fuzz/FuzzTargets.h),
// shared by the replay of the tree's own seeds and findings and by the test
// that plants a fault of each kind and shows its finding fails the replay.
//
// Each file is handed to its target as libFuzzer hands an input: in a heap
// block of exactly its size, so that a read one byte past the end lands
// outside the block, where the sanitizer build sees it (a vector's capacity
// may round up, and a read there would land inside the allocation), and
// under the processor time limit a fuzz run holds each input to
// (FuzzTimeLimit.h). A rule the target says broken fails the test in every
// build; a sanitizer's report, and a file that runs past the limit, end
// the test program, which fails the test as well.
#pragma once

#include "FileBytes.h"
#include "FuzzTargets.h"
#include "FuzzTimeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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

// The target run on bytes copied into a block of exactly their size.
inline fuzzing::FuzzOutcome runOnExactCopy(const fuzzing::FuzzTarget& target, const std::vector<uint8_t>& bytes)
{
    const std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    return target.run(ByteView(exact.get(), bytes.size()));
}

enum class SeedsOrFound {
    Seeds,   // each file must be taken by its parser too
    Found,
};

// Every file of folder replayed through target, each within `seconds` of
// processor time: none may break a rule, and each seed must be taken.
inline void replayFolder(const std::filesystem::path& folder, const fuzzing::FuzzTarget& target, SeedsOrFound kind,
                         int seconds = fuzzing::kInputProcessorSeconds)
{
    for (const std::filesystem::path& file : fuzzFilesIn(folder)) {
        SCOPED_TRACE(file.string());
        const std::vector<uint8_t> bytes = readFile(file.string());
        const fuzzing::ProcessorTimeLimit limit(std::string(target.name) + " on " + file.string(), seconds);
        ASSERT_TRUE(limit.armed()) << "no timer to hold the replay to its limit";
        const fuzzing::FuzzOutcome outcome = runOnExactCopy(target, bytes);
        EXPECT_EQ(outcome.broken, "") << target.name << " broke a rule";
        if (kind == SeedsOrFound::Seeds) {
            EXPECT_TRUE(outcome.taken) << "a seed its parser refuses";
        }
    }
}

} // namespace tq::testing
