// libFuzzer's entry into the fuzz program: TQ_FUZZ_TARGET names the target a
// run drives (a row of FuzzTargets.cpp, a folder of fuzz/corpus). A rule
// the entry finds broken stops the run as a sanitizer report does, so that
// libFuzzer keeps the input in the target's found/ folder; so does an
// input that runs past the processor time the target's inputs may take
// (FuzzTimeLimit.h), which the replay holds it to as well.
//
// For a target with a maker (FuzzMakers.h), a quarter of the changes
// libFuzzer asks of an input are the maker's new input instead, drawn from
// the seed libFuzzer hands the change; the rest are libFuzzer's own
// changes of the inputs it keeps (with the target's dictionaries).
//
// TQ_FUZZ_BUDGET_MB, when set, is the picture memory budget the decodes
// judge a picture by (scripts/run-fuzz sets it and refuses allocations past
// what a decoder of that budget may hold).
// TQ_FUZZ_COUNT_TAKEN, when set, has the run count the inputs its parser
// takes and say how many of how many as it ends, with the most processor
// time one of them took (scripts/run-fuzz replays what a run kept so,
// -runs=0, to tell what share of it reaches past the parser's refusals).
// TQ_FUZZ_SAY=options has the program say what a run of the target is
// given and end: its dictionaries (fuzz/dict/ names), the longest input
// and its limit, one a line as "dictionaries png zlib" (scripts/run-fuzz
// reads it).
#include "FuzzTargets.h"
#include "FuzzTimeLimit.h"

#include "core/PictureMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const tq::fuzzing::FuzzTarget* target = nullptr;
bool counting = false;
size_t inputs = 0, taken = 0;
double slowest = 0;

void sayTaken()
{
    std::fprintf(stderr, "fuzz: taken %zu of %zu (%zu%%), slowest %.3f s of its limit of %d s\n", taken, inputs,
                 inputs ? 100 * taken / inputs : 0, slowest, target->seconds);
}

} // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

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
    if (const char* say = std::getenv("TQ_FUZZ_SAY"); say && std::strcmp(say, "options") == 0) {
        std::printf("dictionaries %s\nmost-bytes %zu\nseconds %d\n", target->dictionaries, target->mostBytes,
                    target->seconds);
        std::exit(0);
    }
    counting = std::getenv("TQ_FUZZ_COUNT_TAKEN") != nullptr;
    if (counting) std::atexit(sayTaken);
    if (const char* budget = std::getenv("TQ_FUZZ_BUDGET_MB"))
        tq::setPictureMemoryBudget(std::strtoull(budget, nullptr, 10) << 20);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    if (target->make && seed % 4 == 0) {
        tq::fuzzing::Choices choices(seed);
        const std::vector<uint8_t> made = target->make(choices, maxSize);
        if (!made.empty() && made.size() <= maxSize) {
            std::copy(made.begin(), made.end(), data);
            return made.size();
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const double before = counting ? tq::fuzzing::processorSeconds() : 0;
    const tq::fuzzing::ProcessorTimeLimit limit(std::string(target->name) + " on this input", target->seconds);
    const tq::fuzzing::FuzzOutcome outcome = target->run(tq::ByteView(data, size));
    if (!outcome.broken.empty()) {
        std::fprintf(stderr, "%s broke a rule: %s\n", target->name, outcome.broken.c_str());
        std::abort();
    }
    inputs += 1;
    taken += outcome.taken ? 1 : 0;
    if (counting) slowest = std::max(slowest, tq::fuzzing::processorSeconds() - before);
    return 0;
}
