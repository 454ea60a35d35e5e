// Runs one statement of a handler or routine whose failure is skipped: what
// it throws is dropped and the next statement runs, as the event handlers
// of the windows are written.
//
// What it guards against, and all it catches:
// - InvalidPropertyValue: a control refusing a value outside its range (the
//   sliders, up-downs and effect controls);
// - std::length_error: a picture beyond the size limit;
// - DibFileError: a bitmap file that cannot be made;
// - std::domain_error: an empty or unreducible bitmap;
// - std::overflow_error: a typed number too large for its field;
// - std::bad_alloc: an allocation that fails.
// None of them may end the handler half-way: the statements after it still
// run. Anything else is a fault and reaches the caller. A debug build writes
// what it dropped to stderr, unless the caller expects the refusal in normal
// use.
//
// It lives here, the lowest folder that sees both the controls (widgets/)
// and the bitmap files (gdi/).
#pragma once

#include "gdi/DibSectionFile.h"
#include "widgets/Controls.h"

#include <exception>
#include <new>
#include <stdexcept>

#ifndef NDEBUG
#include <cstdio>
#endif

namespace tq {

// What a step does with a failure of the kinds above.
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

template <class F>
void step(F&& f, OnFailure onFailure = OnFailure::Skip)
{
    if (onFailure == OnFailure::PassOn) {
        f();
        return;
    }
    try {
        f();
    } catch (const InvalidPropertyValue& e) {
        skippedStep(e, onFailure);
    } catch (const std::length_error& e) {
        skippedStep(e, onFailure);
    } catch (const DibFileError& e) {
        skippedStep(e, onFailure);
    } catch (const std::domain_error& e) {
        skippedStep(e, onFailure);
    } catch (const std::overflow_error& e) {
        skippedStep(e, onFailure);
    } catch (const std::bad_alloc& e) {
        skippedStep(e, onFailure);
    }
}

} // namespace tq
