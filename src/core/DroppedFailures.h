// Runs one statement whose failure is dropped: what it throws of the kinds
// named is dropped and the next statement runs.
//
// The standard failures every such statement may meet, dropped always:
// - std::length_error: a picture beyond the size limit;
// - std::domain_error: an empty or unreducible bitmap;
// - std::overflow_error: a typed number too large for its field;
// - std::bad_alloc: an allocation that fails.
// A caller adds the failures of its own layer (the handlers' skipped step,
// program/SkippedStep.h, adds the controls' and the bitmap files'). Anything
// else is a fault and reaches the caller. A debug build writes what it
// dropped to stderr, unless the caller expects the refusal in normal use.
//
// Plain C++, at the bottom of the layers: the document model drops its
// views' and its snapshots' failures with it, and the controls' numeric
// boxes their controls' refusals, each without knowing the other's kinds.
#pragma once

#include <exception>
#include <new>
#include <stdexcept>
#include <utility>

#ifndef NDEBUG
#include <cstdio>
#endif

namespace tq {

// What a step does with a failure of the kinds it drops.
enum class OnFailure {
    Skip,          // dropped; a debug build reports it
    SkipQuietly,   // dropped without a report: a refusal expected in normal use
    PassOn,        // not caught: the caller sees it (a routine run both ways)
};

inline void skippedStep([[maybe_unused]] const std::exception& e, [[maybe_unused]] OnFailure onFailure)
{
#ifndef NDEBUG
    if (onFailure == OnFailure::Skip) std::fprintf(stderr, "step skipped: %s\n", e.what());
#endif
}

namespace detail {

template <class F>
void runDropping(F& f, OnFailure)
{
    f();
}

// One try a kind: none of the kinds dropped derives from another, so the
// nesting catches what one try with a clause a kind would.
template <class First, class... Rest, class F>
void runDropping(F& f, OnFailure onFailure)
{
    try {
        runDropping<Rest...>(f, onFailure);
    } catch (const First& e) {
        skippedStep(e, onFailure);
    }
}

} // namespace detail

// Runs f, dropping the standard failures above and those of the kinds Also.
template <class... Also, class F>
void dropFailures(F&& f, OnFailure onFailure = OnFailure::Skip)
{
    if (onFailure == OnFailure::PassOn) {
        std::forward<F>(f)();
        return;
    }
    detail::runDropping<Also..., std::length_error, std::domain_error, std::overflow_error, std::bad_alloc>(
        f, onFailure);
}

} // namespace tq
