// What a skipped step drops and what it lets through: the six failures a
// handler's statement may meet are dropped (and the next statement runs);
// any other exception is a fault and reaches the caller, also one whose
// base class is a dropped one's.
#include "program/SkippedStep.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tq;

namespace {

struct Thrower {
    const char* name;
    std::function<void()> raise;
};

const std::vector<Thrower>& skipped()
{
    static const std::vector<Thrower> all = {
        {"InvalidPropertyValue", [] { throw InvalidPropertyValue("Value"); }},
        {"std::length_error", [] { throw std::length_error("picture size out of range"); }},
        {"DibFileError", [] { throw DibFileError("tq.cDIBSection", "Permission denied"); }},
        {"std::domain_error", [] { throw std::domain_error("The bitmap is empty"); }},
        {"std::overflow_error", [] { throw std::overflow_error("value out of range"); }},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }},
    };
    return all;
}

// Faults: the bases of two dropped kinds among them, so that a step catching
// by base class fails here.
const std::vector<Thrower>& passed()
{
    static const std::vector<Thrower> all = {
        {"std::invalid_argument", [] { throw std::invalid_argument("stoi"); }},
        {"std::runtime_error", [] { throw std::runtime_error("step failed"); }},
        {"std::out_of_range", [] { throw std::out_of_range("vector::at"); }},
        {"int", [] { throw 1; }},
    };
    return all;
}

} // namespace

TEST(SkippedStep, TheNamedFailuresAreDroppedAndTheNextStatementRuns)
{
    for (const OnFailure onFailure : {OnFailure::Skip, OnFailure::SkipQuietly})
        for (const Thrower& t : skipped()) {
            std::vector<int> ran;
            EXPECT_NO_THROW({
                step([&] {
                    ran.push_back(1);
                    t.raise();
                    ran.push_back(2);
                }, onFailure);
                step([&] { ran.push_back(3); }, onFailure);
            }) << t.name;
            EXPECT_EQ(ran, (std::vector<int>{1, 3})) << t.name;
        }
}

TEST(SkippedStep, AnyOtherExceptionReachesTheCaller)
{
    for (const OnFailure onFailure : {OnFailure::Skip, OnFailure::SkipQuietly})
        for (const Thrower& t : passed()) {
            bool after = false;
            EXPECT_ANY_THROW({
                step(t.raise, onFailure);
                after = true;
            }) << t.name;
            EXPECT_FALSE(after) << t.name;
        }
}

TEST(SkippedStep, PassOnLetsEvenTheNamedFailuresThrough)
{
    for (const Thrower& t : skipped()) EXPECT_ANY_THROW(step(t.raise, OnFailure::PassOn)) << t.name;
    int ran = 0;
    step([&] { ++ran; }, OnFailure::PassOn);
    EXPECT_EQ(ran, 1);
}
