// The makers of a fuzz run's inputs (fuzz/FuzzMakers.h) make what their
// targets' parsers take, the deep paths among them, and what libraries of
// their formats read: a maker whose files were mostly refused would leave
// a run at the refusals it is there to get past.
#include "FuzzMakers.h"
#include "FuzzTargets.h"

#include <gtest/gtest.h>

#include <gif_lib.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace tq {
namespace {

using fuzzing::Choices;

struct MakerCase {
    const char* target;
    fuzzing::Maker make;
    unsigned percentTaken;   // of the inputs made, at the least
};

void PrintTo(const MakerCase& c, std::ostream* os) { *os << c.target; }

class FuzzMakers : public ::testing::TestWithParam<MakerCase> {};

// A hundred inputs of each maker, each within the room it is given,
// none breaking a rule of the target, most taken.
TEST_P(FuzzMakers, MakeInputsTheTargetTakes)
{
    const MakerCase& c = GetParam();
    const fuzzing::FuzzTarget* target = fuzzing::fuzzTarget(c.target);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->make, c.make);
    const size_t most = size_t(1) << 17;
    unsigned made = 0, taken = 0;
    for (uint64_t seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Choices choices(seed);
        const std::vector<uint8_t> input = c.make(choices, most);
        if (input.empty()) continue;
        ASSERT_LE(input.size(), most);
        ++made;
        const fuzzing::FuzzOutcome outcome = target->run(ByteView(input.data(), input.size()));
        EXPECT_EQ(outcome.broken, "");
        taken += outcome.taken ? 1 : 0;
    }
    EXPECT_GE(made, 95u);
    EXPECT_GE(100 * taken, c.percentTaken * made) << taken << " of " << made << " taken";
}

const MakerCase kMakers[] = {
    {"zlib-inflate", fuzzing::madeInflateCase, 65}, {"png-whole-rows", fuzzing::madeRgbPng, 60},
    {"png-16", fuzzing::madePng16, 50},              {"png-file", fuzzing::madePng, 70},
    {"gif-check", fuzzing::madeGif, 60},            {"stored-depth", fuzzing::madeGif, 60},
    {"tiff-check", fuzzing::madeTiff, 70},          {"tiff-decode", fuzzing::madeTiff, 50},
    {"sides", fuzzing::madeNamed, 90},
};

std::string caseName(const ::testing::TestParamInfo<MakerCase>& info)
{
    std::string name = info.param.target;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzMakers, ::testing::ValuesIn(kMakers), caseName);

} // namespace
} // namespace tq
