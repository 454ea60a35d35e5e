// The picture decoders' processes of the running test program, found as any
// process finds another, in /proc: its launchers are its children started
// with the launcher's argument, its decoders their children.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace tq::testing {

// The parent of pid; 0 when pid is gone.
inline pid_t parentOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    char state = 0;
    long parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) != 2) return 0;
    return pid_t(parent);
}

inline std::vector<pid_t> childrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        const pid_t pid = pid_t(std::stol(name));
        if (parentOf(pid) == parent) children.push_back(pid);
    }
    return children;
}

// The state letter of process pid ('T' stopped, 'Z' ended and not reaped);
// 0 when it is gone.
inline char stateOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

// Whether pid has ended and is not reaped yet.
inline bool zombie(pid_t pid) { return stateOf(pid) == 'Z'; }

// The words pid was started with.
inline std::vector<std::string> commandOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> words;
    for (std::string word; std::getline(in, word, '\0');) words.push_back(word);
    return words;
}

// Every child of this process now, launchers or not: what a test takes as
// the launchers there before a step. A launcher just started may not show
// its command line for a moment yet (the kernel lays out a new program's
// arguments after its parent has gone on), so a list of launchers could
// leave it out, and it would then count as one the step started.
inline std::vector<pid_t> childrenNow() { return childrenOf(::getpid()); }

inline std::vector<pid_t> decoderLaunchers()
{
    std::vector<pid_t> launchers;
    for (pid_t pid : childrenOf(::getpid())) {
        const std::vector<std::string> words = commandOf(pid);
        if (words.size() >= 2 && words[1] == "--picture-decoders-launcher") launchers.push_back(pid);
    }
    return launchers;
}

inline std::vector<pid_t> decoderProcesses()
{
    std::vector<pid_t> decoders;
    for (pid_t launcher : decoderLaunchers())
        for (pid_t pid : childrenOf(launcher)) decoders.push_back(pid);
    return decoders;
}

// The decoders that have taken a request: a decoder confines itself then,
// and the system shows its filter; one made ahead and waiting has none.
inline std::vector<pid_t> decodersAtWork()
{
    std::vector<pid_t> working;
    for (pid_t pid : decoderProcesses()) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("Seccomp:", 0) == 0 && line.find('2') != std::string::npos) working.push_back(pid);
    }
    return working;
}

} // namespace tq::testing
