// Runs a call that might wait for ever (an open of a FIFO) in a child
// process with a time limit, so that a hang fails its test instead of
// holding the whole run.
#pragma once

#include "ScopedEnv.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <source_location>

#include <unistd.h>

namespace tq::testing {

// Runs body in a child process and expects it to return 0; the child's
// alarm ends a call that waits for ever, which fails the test. body may
// print to stderr what it found: a failure shows it.
//
// The child is a fresh run of this test program that runs the test again
// up to here, so whatever the test made before (its folders, its FIFO) is
// made anew in the child, which leaves without tearing it down. Its
// temporary folders land in a folder given to it as TMPDIR, removed here
// once the child has ended.
inline void expectZeroFromAChild(const std::function<int()>& body,
                                 const std::source_location where = std::source_location::current())
{
    const ::testing::ScopedTrace trace(where.file_name(), int(where.line()), "run in a child process");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const TempFolder childTemp{"tq-child"};
    const ScopedEnv childTempEnv("TMPDIR", childTemp.path().string());
    EXPECT_EXIT(
        {
            ::alarm(10);
            std::exit(body());
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace tq::testing
