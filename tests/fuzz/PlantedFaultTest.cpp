// A fault planted in a target of this test's own, found by a fuzz run and
// kept in a found/ folder, fails the replay (FuzzReplay.h) whatever its
// kind, an input that works on without end too. A read one byte past the
// input, and a write one byte past the rows an inflate is given, end the
// replay in every build (the room ends where the process may not step);
// the faults only a sanitizer sees (a read of freed memory, a signed
// overflow) end it in the sanitizer build (`make test-sanitize`, which
// builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer),
// and a build without one says it cannot judge them (FuzzReplayTest.cpp).
#include "FuzzReplay.h"
#include "FuzzRules.h"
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

// An inflate that writes one byte past the rows it is given, as a match
// copied a byte too far at the picture's end would.
bool writingPastTheRows(ZlibInput& input, size_t n, const ZlibFeeding& feeding, uint8_t* out,
                        const std::function<void(size_t)>& rowsMade)
{
    const bool taken = zlibInflate(input, n, feeding, out, rowsMade);
    uint8_t* volatile past = out + feeding.rows * feeding.rowBytes;   // out of the compiler's sight
    *past = 0;
    return taken;
}

FuzzOutcome inflatesPastTheRows(ByteView b) { return fuzzing::inflateAsZlib(b, writingPastTheRows); }

// Two bytes, as a run would have kept them; a zlib-inflate input (one row,
// one chunk, a stored block of three bytes) for the inflate.
std::vector<uint8_t> twoBytes() { return {2, 2}; }
std::vector<uint8_t> storedStream() { return {0, 0, 0, 0x78, 0x01, 0x01, 0x03, 0x00, 0xfc, 0xff, 1, 2, 3, 0, 0x0d, 0, 7}; }

struct PlantedFault {
    FuzzTarget target;
    // A fault ends the replay's program (a sanitizer's report, a crash),
    // with a report that says this (in the sanitizer build, and in a build
    // without: null when only a sanitizer sees it); a broken rule fails the
    // case instead.
    bool endsTheRun;
    const char* report;
    const char* plainReport;
    // The processor time the replay gives each file.
    int seconds = fuzzing::kInputProcessorSeconds;
    std::vector<uint8_t> (*finding)() = twoBytes;
};

// A case shows its fault by its target's name.
void PrintTo(const PlantedFault& fault, std::ostream* os) { *os << fault.target.name; }

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif

constexpr const char* kEndedOnIt = "the replay ended on .*crash-planted";

const PlantedFault kPlanted[] = {
    {{"over-read", readsOnePastTheEnd}, true, "AddressSanitizer: heap-buffer-overflow", kEndedOnIt},
    {{"write-past-the-rows", inflatesPastTheRows}, true, "AddressSanitizer: heap-buffer-overflow", kEndedOnIt,
     fuzzing::kInputProcessorSeconds, storedStream},
    {{"use-after-free", readsAfterFree}, true, "AddressSanitizer: heap-use-after-free", nullptr},
    {{"signed-overflow", overflowsASignedCount}, true, "runtime error: signed integer overflow", nullptr},
    {{"crash", crashes}, true, kEndedOnIt, kEndedOnIt},
    // Held to a second, not the replay's own limit, to keep the case short.
    {{"spins", spins}, true, "spins on .*crash-planted ran past its limit of 1 s of processor time",
     "spins on .*crash-planted ran past its limit of 1 s of processor time", 1},
    {{"broken-rule", breaksItsRule}, false, "the planted rule", "the planted rule"},
};

class PlantedFaultReplay : public ::testing::TestWithParam<PlantedFault> {};

// The finding, two bytes as a run would have kept them, in found/<target>/
// of a fuzz folder of the test's own, then replayed.
TEST_P(PlantedFaultReplay, ItsFindingFailsTheReplay)
{
    const PlantedFault& fault = GetParam();
    const char* report = kSanitizerBuild ? fault.report : fault.plainReport;
    if (!report) GTEST_SKIP() << "only a sanitizer sees this fault: `make test-sanitize` replays it";
    // A death test runs this test again in a fresh run of the program,
    // which leaves without removing the folder it made: it makes it in one
    // removed here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const testing::TempFolder childTemp{"tq-planted-child"};
    const ScopedEnv childTempEnv("TMPDIR", childTemp.path().string());
    const testing::TempFolder fuzzFolder{"tq-planted"};
    const fs::path found = fuzzFolder / "found" / fault.target.name;
    fs::create_directories(found);
    testing::writeFile((found / "crash-planted").string(), fault.finding());

    if (fault.endsTheRun) {
        EXPECT_DEATH(testing::replayFolder(found, fault.target, testing::SeedsOrFound::Found, fault.seconds),
                     report);
    } else {
        ::testing::TestPartResultArray failures;
        {
            const ::testing::ScopedFakeTestPartResultReporter catching(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            testing::replayFolder(found, fault.target, testing::SeedsOrFound::Found, fault.seconds);
        }
        ASSERT_EQ(failures.size(), 1);
        EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find(report), std::string::npos);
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
