// libFuzzer's entry into the fuzz program: TQ_FUZZ_TARGET names the target a
// run drives (a row of FuzzTargets.cpp, a folder of fuzz/corpus). A rule
// the entry finds broken stops the run as a sanitizer report does, so that
// libFuzzer keeps the input in the target's found/ folder; so does an
// input that runs past the processor time an input may take
// (FuzzTimeLimit.h), which the replay holds it to as well.
// TQ_FUZZ_BUDGET_MB, when set, is the picture memory budget the decodes
// judge a picture by (scripts/run-fuzz sets it and refuses allocations past
// what a decoder of that budget may hold).
// TQ_FUZZ_COUNT_TAKEN, when set, has the run count the inputs its parser
// takes and say how many of how many as it ends (scripts/run-fuzz replays
// what a run kept so, -runs=0, to tell what share of it reaches past the
// parser's refusals).
#include "FuzzTargets.h"
#include "FuzzTimeLimit.h"

#include "core/PictureMemory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const tq::fuzzing::FuzzTarget* target = nullptr;
bool counting = false;
size_t inputs = 0, taken = 0;

void sayTaken()
{
    std::fprintf(stderr, "fuzz: taken %zu of %zu (%zu%%)\n", taken, inputs, inputs ? 100 * taken / inputs : 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* name = std::getenv("TQ_FUZZ_TARGET");
    target = name ? tq::fuzzing::fuzzTarget(name) : nullptr;
    if (!target) {
        std::fprintf(stderr, "TQ_FUZZ_TARGET must name a target:");
        for (const tq::fuzzing::FuzzTarget& t : tq::fuzzing::fuzzTargets()) std::fprintf(stderr, " %s", t.name);
        std::fprintf(stderr, "\n");
        std::exit(2);
    }
    counting = std::getenv("TQ_FUZZ_COUNT_TAKEN") != nullptr;
    if (counting) std::atexit(sayTaken);
    if (const char* budget = std::getenv("TQ_FUZZ_BUDGET_MB"))
        tq::setPictureMemoryBudget(std::strtoull(budget, nullptr, 10) << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const tq::fuzzing::ProcessorTimeLimit limit(std::string(target->name) + " on this input");
    const tq::fuzzing::FuzzOutcome outcome = target->run(tq::ByteView(data, size));
    if (!outcome.broken.empty()) {
        std::fprintf(stderr, "%s broke a rule: %s\n", target->name, outcome.broken.c_str());
        std::abort();
    }
    inputs += 1;
    taken += outcome.taken ? 1 : 0;
    return 0;
}
