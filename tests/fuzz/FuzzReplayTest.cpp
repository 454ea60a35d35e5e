// The fuzz targets' seeds, what long runs kept and everything a fuzz run
// found, replayed as ordinary cases through the entries the fuzz program
// drives (fuzz/FuzzTargets.h): a file a run once found breaking a parser fails
// here until the parser is put right, and stays here afterwards. Built with
// g++, and in `make test-sanitize` under its sanitizers, which see the
// reads and writes outside a buffer that the fuzz build saw (each file is
// handed over as FuzzReplay.h says; PlantedFaultTest.cpp shows each kind of
// fault failing the replay).
#include "FuzzReplay.h"
#include "FuzzTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace tq {
namespace {

using fuzzing::FuzzTarget;
namespace fs = std::filesystem;

const fs::path kFuzzFolder = TQ_FUZZ_FOLDER;

std::set<std::string> foldersOf(const std::string& kind)
{
    std::set<std::string> names;
    if (!fs::is_directory(kFuzzFolder / kind)) return names;
    for (const fs::directory_entry& e : fs::directory_iterator(kFuzzFolder / kind))
        if (e.is_directory()) names.insert(e.path().filename().string());
    return names;
}

std::vector<std::string> targetNames()
{
    std::vector<std::string> names;
    for (const FuzzTarget& t : fuzzing::fuzzTargets()) names.push_back(t.name);
    return names;
}

TEST(FuzzTargets, EveryTargetHasItsFoldersAndEveryFolderATarget)
{
    const std::vector<std::string> names = targetNames();
    const std::set<std::string> targets(names.begin(), names.end());
    EXPECT_EQ(targets.size(), names.size()) << "two targets of one name";
    EXPECT_EQ(foldersOf("corpus"), targets);
    EXPECT_EQ(foldersOf("found"), targets);
    // What long runs kept, for the targets they ran.
    for (const std::string& kept : foldersOf("kept")) EXPECT_TRUE(targets.count(kept)) << kept << " is no target's";
}

class FuzzReplay : public ::testing::TestWithParam<std::string> {};

// Every seed is taken by its parser (a run that starts at a refusal
// explores little), and no seed, no input a long run kept and no found
// file breaks a rule.
TEST_P(FuzzReplay, SeedsAreTakenAndNoFileBreaksARule)
{
    const FuzzTarget* target = fuzzing::fuzzTarget(GetParam());
    ASSERT_NE(target, nullptr);
    EXPECT_FALSE(testing::fuzzFilesIn(kFuzzFolder / "corpus" / target->name).empty()) << "no seeds";
    testing::replayFolder(kFuzzFolder / "corpus" / target->name, *target, testing::SeedsOrFound::Seeds);
    testing::replayFolder(kFuzzFolder / "kept" / target->name, *target, testing::SeedsOrFound::Found);
    testing::replayFolder(kFuzzFolder / "found" / target->name, *target, testing::SeedsOrFound::Found);
}

// Case names: the target's, its dashes made underscores.
std::string caseName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(targetNames()), caseName);

} // namespace
} // namespace tq
