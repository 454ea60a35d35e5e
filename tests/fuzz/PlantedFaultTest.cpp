// A fault planted in a target of this test's own, found by a fuzz run and
// kept in a found/ folder, fails the replay (FuzzReplay.h) whatever its
// kind, an input that works on without end too. The faults only a sanitizer sees (a read one byte past the input,
// a read of freed memory, a signed overflow) end the replay in the
// sanitizer build (`make test-sanitize`, which builds the tests with
// AddressSanitizer and UndefinedBehaviorSanitizer); the plain build sees
// what it can: a rule the target says broken, and a crash.
#include "FuzzReplay.h"
#include "FuzzTargets.h"
#include "ScopedEnv.h"
#include "TempFolder.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace tq {
namespace {

using fuzzing::FuzzOutcome;
using fuzzing::FuzzTarget;
namespace fs = std::filesystem;

// Where a planted read goes, so that the compiler keeps it.
volatile int planted = 0;

// Reads the byte after the last it is given.
FuzzOutcome readsOnePastTheEnd(ByteView b)
{
    planted = b.data()[b.size()];
    return {true, {}};
}

// Reads its copy of the input after freeing it.
FuzzOutcome readsAfterFree(ByteView b)
{
    uint8_t* copy = new uint8_t[b.size() + 1]{};
    uint8_t* volatile kept = copy;   // out of the compiler's sight: its warning would stop the build
    delete[] copy;
    planted = kept[0];
    return {true, {}};
}

// Adds the first byte to a count one below the largest an int holds.
FuzzOutcome overflowsASignedCount(ByteView b)
{
    if (b.empty()) return {};
    const volatile int32_t step = b[0];
    planted = (std::numeric_limits<int32_t>::max() - 1) + step;
    return {true, {}};
}

FuzzOutcome breaksItsRule(ByteView b)
{
    return {false, b.empty() ? std::string() : "the planted rule"};
}

FuzzOutcome crashes(ByteView b)
{
    if (!b.empty()) __builtin_trap();
    return {};
}

// Works on without end.
FuzzOutcome spins(ByteView b)
{
    for (;;) planted = planted == int(b.size()) ? 0 : int(b.size());
}

struct PlantedFault {
    FuzzTarget target;
    // A fault ends the replay's program (a sanitizer's report, a crash),
    // with a report that says this; a broken rule fails the case instead.
    bool endsTheRun;
    const char* report;
    bool sanitizerOnly;
    // The processor time the replay gives each file.
    int seconds = fuzzing::kInputProcessorSeconds;
};

// A case shows its fault by its target's name.
void PrintTo(const PlantedFault& fault, std::ostream* os) { *os << fault.target.name; }

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif

const PlantedFault kPlanted[] = {
    {{"over-read", readsOnePastTheEnd}, true, "AddressSanitizer: heap-buffer-overflow", true},
    {{"use-after-free", readsAfterFree}, true, "AddressSanitizer: heap-use-after-free", true},
    {{"signed-overflow", overflowsASignedCount}, true, "runtime error: signed integer overflow", true},
    {{"crash", crashes}, true, "", false},
    // Held to a second, not the replay's own limit, to keep the case short.
    {{"spins", spins}, true, "spins on .*crash-planted ran past its limit of 1 s of processor time", false, 1},
    {{"broken-rule", breaksItsRule}, false, "the planted rule", false},
};

class PlantedFaultReplay : public ::testing::TestWithParam<PlantedFault> {};

// The finding, two bytes as a run would have kept them, in found/<target>/
// of a fuzz folder of the test's own, then replayed.
TEST_P(PlantedFaultReplay, ItsFindingFailsTheReplay)
{
    const PlantedFault& fault = GetParam();
    if (!kSanitizerBuild && fault.sanitizerOnly)
        GTEST_SKIP() << "only a sanitizer sees this fault: `make test-sanitize` replays it";
    // A death test runs this test again in a fresh run of the program,
    // which leaves without removing the folder it made: it makes it in one
    // removed here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const testing::TempFolder childTemp{"tq-planted-child"};
    const ScopedEnv childTempEnv("TMPDIR", childTemp.path().string());
    const testing::TempFolder fuzzFolder{"tq-planted"};
    const fs::path found = fuzzFolder / "found" / fault.target.name;
    fs::create_directories(found);
    testing::writeFile((found / "crash-planted").string(), {2, 2});

    if (fault.endsTheRun) {
        EXPECT_DEATH(testing::replayFolder(found, fault.target, testing::SeedsOrFound::Found, fault.seconds),
                     fault.report);
    } else {
        ::testing::TestPartResultArray failures;
        {
            const ::testing::ScopedFakeTestPartResultReporter catching(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            testing::replayFolder(found, fault.target, testing::SeedsOrFound::Found, fault.seconds);
        }
        ASSERT_EQ(failures.size(), 1);
        EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find(fault.report), std::string::npos);
    }
}

// An empty found/ folder, and one whose file breaks nothing, replay clean:
// the failures above are the faults', not the replay's.
TEST(PlantedFaultReplay, AFileThatBreaksNothingReplaysClean)
{
    const testing::TempFolder fuzzFolder{"tq-planted"};
    const fs::path found = fuzzFolder / "found" / "broken-rule";
    fs::create_directories(found);
    testing::writeFile((found / "empty").string(), {});
    const FuzzTarget target{"broken-rule", breaksItsRule};
    testing::replayFolder(found, target, testing::SeedsOrFound::Found);
}

std::string caseName(const ::testing::TestParamInfo<PlantedFault>& info)
{
    std::string name = info.param.target.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlantedFaultReplay, ::testing::ValuesIn(kPlanted), caseName);

} // namespace
} // namespace tq
