// Runs one statement of a handler or routine whose failure is skipped: what
// it throws is dropped and the next statement runs, as the event handlers
// of the windows are written.
//
// What it guards against, and all it catches: the standard failures of
// core/DroppedFailures.h (a picture beyond the size limit, an empty or
// unreducible bitmap, a typed number too large for its field, an allocation
// that fails) and
// - InvalidPropertyValue: a control refusing a value outside its range (the
//   sliders, up-downs and effect controls);
// - DibFileError: a bitmap file that cannot be made.
// None of them may end the handler half-way: the statements after it still
// run. Anything else is a fault and reaches the caller. A debug build writes
// what it dropped to stderr, unless the caller expects the refusal in normal
// use.
//
// It lives here, the lowest folder that sees both the controls (widgets/)
// and the bitmap files (gdi/).
#pragma once

#include "core/DroppedFailures.h"
#include "gdi/DibSectionFile.h"
#include "widgets/Controls.h"

#include <utility>

namespace tq {

template <class F>
void step(F&& f, OnFailure onFailure = OnFailure::Skip)
{
    dropFailures<InvalidPropertyValue, DibFileError>(std::forward<F>(f), onFailure);
}

} // namespace tq
