// The processor time one input of a fuzz target may take, in a fuzz run
// (FuzzMain.cpp) and in the replay of the seeds and findings (tests/fuzz/)
// alike, so that an input a run stopped on for its time fails the replay
// too. Each target has its own (FuzzTargets.h); a target may hold a part
// of its work to a shorter limit of its own inside it (the readers of a
// header, before the decode). Counted in the process's processor time
// (every thread's), not by the wall clock: a busy machine slows an input
// but does not make it reach the limit; only an input that has its parser
// work on past any sound file's need does.
//
// An input that passes a limit ends the process at once, with a line on
// standard error naming the input, the part and the limit, and an abort:
// a fuzz run keeps the input in the target's found/ folder (libFuzzer
// takes the abort for a crash), the replay's test fails. An input that
// waits without working (a deadlock) takes no processor time: libFuzzer's
// own timeout and ctest's end those.
#pragma once

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tq::fuzzing {

// A decode's, far beyond what any seed takes in the slowest build that
// runs it (the fuzz build, its sanitizers and coverage counters on every
// edge: the largest seed, a PNG of 2000 x 2000 pixels decoded through its
// file, takes about a second there), and far below the minutes a parser
// that loops on would spin.
inline constexpr int kInputProcessorSeconds = 20;
// A check's, of a header or of a file's structure: what answers in
// microseconds for a sound file of any size a run makes (a walk of every
// byte of a megabyte takes milliseconds, sanitizers and all), so a loop
// on a count the file gives is caught at once.
inline constexpr int kCheckSeconds = 1;

// While one is alive, the process ends as said above once it has taken
// `seconds` more of processor time. One inside another holds the part
// it covers to its own limit, the outer one's clock running on.
class ProcessorTimeLimit {
public:
    ProcessorTimeLimit(const std::string& input, int seconds = kInputProcessorSeconds)
    {
        const std::string line = "fuzz: " + input + " ran past its limit of " + std::to_string(seconds) +
                                 " s of processor time\n";
        said_.length = std::min(line.size(), sizeof said_.text);
        std::memcpy(said_.text, line.data(), said_.length);
        struct sigaction action {};
        action.sa_sigaction = passed;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(SIGXCPU, &action, nullptr);
        sigevent event{};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGXCPU;
        event.sigev_value.sival_ptr = &said_;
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
    // write it. The timer's signal carries which limit's it is.
    struct Said {
        char text[1024];
        size_t length;
    };
    static void passed(int, siginfo_t* info, void*)
    {
        const Said* said = static_cast<const Said*>(info->si_value.sival_ptr);
        if (said) {
            const ssize_t written = ::write(STDERR_FILENO, said->text, said->length);
            (void)written;
        }
        std::abort();
    }

    Said said_{};
    timer_t timer_{};
    bool armed_ = false;
};

// The process's processor time so far, in seconds.
inline double processorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace tq::fuzzing
