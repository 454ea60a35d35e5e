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
#include <fstream>
#include <regex>
#include <sstream>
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

// The words of a blank-separated list.
std::vector<std::string> wordsOf(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Every target that parses a format has the dictionaries of what it
// parses, each a file of fuzz/dict/ that libFuzzer reads (a name, "=", a
// quoted string of characters and \xHH escapes, a line each, or a
// comment), and every dictionary serves a target; only the unfilter's
// input, stored rows whose every byte is a filter type or a sample, has
// no tokens.
TEST(FuzzTargets, EveryParserHasTheDictionariesOfWhatItParses)
{
    const std::set<std::string> withoutTokens = {"png-unfilter"};
    std::set<std::string> named;
    for (const FuzzTarget& t : fuzzing::fuzzTargets()) {
        const std::vector<std::string> dictionaries = wordsOf(t.dictionaries);
        EXPECT_EQ(dictionaries.empty(), withoutTokens.count(t.name) == 1) << t.name;
        for (const std::string& d : dictionaries) {
            named.insert(d);
            EXPECT_TRUE(fs::is_regular_file(kFuzzFolder / "dict" / (d + ".dict"))) << t.name << " names " << d;
        }
    }
    const std::regex entry(R"re([A-Za-z0-9_]+="([^"\\]|\\\\|\\"|\\x[0-9a-fA-F]{2})+")re");
    for (const fs::directory_entry& e : fs::directory_iterator(kFuzzFolder / "dict")) {
        SCOPED_TRACE(e.path().string());
        EXPECT_EQ(e.path().extension(), ".dict");
        EXPECT_TRUE(named.count(e.path().stem().string())) << "no target's";
        std::ifstream in(e.path());
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line[0] != '#') {
                EXPECT_TRUE(std::regex_match(line, entry)) << line;
            }
        }
    }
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

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif

// A finding whose fault only a sanitizer sees (scripts/run-fuzz names each
// finding by what its run reported: "memory-", "undefined-" and "leak-"
// for AddressSanitizer's, UndefinedBehaviorSanitizer's and LeakSanitizer's
// reports, "assertion-" for the C++ library's own checks, which the
// sanitizer builds make too) replays clean in a build without them,
// whether its fault is mended or not: such a build says which findings it
// cannot judge, and skips. `make test-sanitize` and `make fuzz-replay` (which .ci/run makes)
// replay them under the sanitizers, and fail while their fault stands.
TEST(FuzzFindings, ThoseOnlyASanitizerSeesAreSaid)
{
    std::vector<std::string> unjudged;
    for (const std::string& name : targetNames())
        for (const fs::path& file : testing::fuzzFilesIn(kFuzzFolder / "found" / name)) {
            const std::string f = file.filename().string();
            for (const char* kind : {"memory-", "undefined-", "leak-", "assertion-"})
                if (f.rfind(kind, 0) == 0) unjudged.push_back("fuzz/found/" + name + "/" + f);
        }
    if (kSanitizerBuild || unjudged.empty()) return;
    std::string said;
    for (const std::string& f : unjudged) said += "\n  " + f;
    GTEST_SKIP() << "this build has no sanitizer to judge these findings by; `make test-sanitize` and "
                    "`make fuzz-replay` judge them:"
                 << said;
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
