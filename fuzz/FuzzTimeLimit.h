// The processor time one input of a fuzz target may take, in a fuzz run
// (FuzzMain.cpp) and in the replay of the seeds and findings (tests/fuzz/)
// alike, so that an input a run stopped on for its time fails the replay
// too. Counted in the process's processor time (every thread's), not by
// the wall clock: a busy machine slows an input but does not make it reach
// the limit; only an input that has its parser work on past any sound
// file's need does.
//
// An input that passes the limit ends the process at once, with a line on
// standard error naming the input and the limit, and an abort: a fuzz run
// keeps the input in the target's found/ folder (libFuzzer takes the abort
// for a crash), the replay's test fails. An input that waits without
// working (a deadlock) takes no processor time: libFuzzer's own timeout
// and ctest's end those.
#pragma once

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tq::fuzzing {

// Far beyond what any seed takes in the slowest build that runs it (the
// fuzz build, its sanitizers and coverage counters on every edge: the
// largest seed, a PNG of 2000 x 2000 pixels decoded through its file,
// takes about a second there), and far below the minutes a parser that
// loops on would spin.
inline constexpr int kInputProcessorSeconds = 20;

// While one is alive, the process ends as said above once it has taken
// `seconds` more of processor time. One at a time.
class ProcessorTimeLimit {
public:
    ProcessorTimeLimit(const std::string& input, int seconds = kInputProcessorSeconds)
    {
        const std::string line = "fuzz: " + input + " ran past its limit of " + std::to_string(seconds) +
                                 " s of processor time\n";
        said().length = std::min(line.size(), sizeof said().text);
        std::memcpy(said().text, line.data(), said().length);
        struct sigaction action {};
        action.sa_handler = passed;
        sigemptyset(&action.sa_mask);
        sigaction(SIGXCPU, &action, nullptr);
        sigevent event{};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGXCPU;
        if (timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &timer_) != 0) return;
        itimerspec when{};
        when.it_value.tv_sec = seconds;
        armed_ = timer_settime(timer_, 0, &when, nullptr) == 0;
        if (!armed_) timer_delete(timer_);
    }
    ~ProcessorTimeLimit()
    {
        if (armed_) timer_delete(timer_);
    }
    ProcessorTimeLimit(const ProcessorTimeLimit&) = delete;
    ProcessorTimeLimit& operator=(const ProcessorTimeLimit&) = delete;

    // False when the system gave no timer: the input runs without a limit.
    bool armed() const { return armed_; }

private:
    // The line, written before the timer is armed: the handler may only
    // write it.
    struct Said {
        char text[1024];
        size_t length;
    };
    static Said& said()
    {
        static Said line{};
        return line;
    }
    static void passed(int)
    {
        const ssize_t written = ::write(STDERR_FILENO, said().text, said().length);
        (void)written;
        std::abort();
    }

    timer_t timer_{};
    bool armed_ = false;
};

} // namespace tq::fuzzing
