// Runs a part of a test as a user the permission bits bind. Root may write
// any file and folder, so what a user may not write is tried by "nobody" in
// a child process when the tests run as root, and in this process when they
// run as anyone else.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tq::testing {

// What body returned, run on `folder` by a user the permission bits bind.
// body gets the folder to work in: `folder` itself in this process, or "."
// in the child, which works in `folder` as its current folder after the
// folder was given to "nobody" (so body may make its own files there, and
// the folders above need not be open to that user). Only plain calls may
// run in body: no test macro, since the child ends by _exit. nullopt, with
// the reason in `why`, when this run cannot become such a user (the test
// skips).
inline std::optional<std::string> runBoundByPermissions(const std::filesystem::path& folder,
                                                        const std::function<std::string(const std::filesystem::path&)>& body,
                                                        std::string& why)
{
    if (::geteuid() != 0) return body(folder);
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody || nobody->pw_uid == 0) {
        why = "no user \"nobody\"";
        return std::nullopt;
    }
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    if (::chown(folder.c_str(), uid, gid) != 0) {
        why = "cannot give the test's folder to \"nobody\"";
        return std::nullopt;
    }
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        why = "no pipe";
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        why = "no child process";
        return std::nullopt;
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        int status = 2;   // could not become nobody
        if (::chdir(folder.c_str()) == 0 && ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 &&
            ::setuid(uid) == 0 && ::geteuid() == uid) {
            // Whatever body throws ends the child here: it must not run on
            // as a second copy of the test program.
            try {
                const std::string out = body(".");
                status = ::write(pipeFds[1], out.data(), out.size()) == ssize_t(out.size()) ? 0 : 3;
            } catch (...) {
                status = 4;
            }
        }
        ::close(pipeFds[1]);
        ::_exit(status);
    }
    ::close(pipeFds[1]);
    std::string out;
    char buffer[512];
    for (ssize_t k; (k = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) break;
        out.append(buffer, size_t(k));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) {
        why = "cannot become \"nobody\" here";
        return std::nullopt;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with status " << status;
    return out;
}

} // namespace tq::testing
