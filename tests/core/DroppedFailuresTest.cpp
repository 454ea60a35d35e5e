// What the model's dropped step drops: the standard failures a statement
// may meet, and the kinds a caller adds; any other exception, and anything
// at all when the caller passes failures on, reaches the caller.
#include "core/DroppedFailures.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tq;

namespace {

struct OwnFailure : std::runtime_error {
    OwnFailure() : std::runtime_error("a failure of the caller's layer") {}
};

struct Case {
    const char* name;
    std::function<void()> raise;
    bool dropped;        // by dropFailures alone
    bool droppedWithOwn; // by dropFailures<OwnFailure>
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"std::length_error", [] { throw std::length_error("picture size out of range"); }, true, true},
        {"std::domain_error", [] { throw std::domain_error("The bitmap is empty"); }, true, true},
        {"std::overflow_error", [] { throw std::overflow_error("value out of range"); }, true, true},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }, true, true},
        {"a kind the caller adds", [] { throw OwnFailure(); }, false, true},
        // The bases of dropped kinds are faults: a step catching by base fails here.
        {"std::runtime_error", [] { throw std::runtime_error("step failed"); }, false, false},
        {"std::logic_error", [] { throw std::logic_error("broken"); }, false, false},
        {"std::invalid_argument", [] { throw std::invalid_argument("stoi"); }, false, false},
        {"int", [] { throw 1; }, false, false},
    };
    return all;
}

// Runs a statement that throws, then one that does not, as a handler
// written with dropped steps would; true when both ran to the end of the
// handler (the failure was dropped).
template <class Run>
bool handlerEnded(Run run, const Case& c, std::vector<int>& ran)
{
    try {
        run([&] {
            ran.push_back(1);
            c.raise();
            ran.push_back(2);
        });
        run([&] { ran.push_back(3); });
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

TEST(DroppedFailures, TheStandardFailuresAndTheCallersKindsAreDroppedTheRestPassOn)
{
    for (const OnFailure onFailure : {OnFailure::Skip, OnFailure::SkipQuietly})
        for (const Case& c : cases()) {
            std::vector<int> ran;
            const bool ended = handlerEnded([&](auto f) { dropFailures(f, onFailure); }, c, ran);
            EXPECT_EQ(ended, c.dropped) << c.name;
            EXPECT_EQ(ran, (c.dropped ? std::vector<int>{1, 3} : std::vector<int>{1})) << c.name;

            ran.clear();
            const bool endedWithOwn =
                handlerEnded([&](auto f) { dropFailures<OwnFailure>(f, onFailure); }, c, ran);
            EXPECT_EQ(endedWithOwn, c.droppedWithOwn) << c.name;
        }
}

TEST(DroppedFailures, PassOnLetsEveryFailureThrough)
{
    for (const Case& c : cases()) {
        std::vector<int> ran;
        EXPECT_FALSE(handlerEnded([](auto f) { dropFailures<OwnFailure>(f, OnFailure::PassOn); }, c, ran)) << c.name;
        EXPECT_EQ(ran, std::vector<int>{1}) << c.name;
    }
}
