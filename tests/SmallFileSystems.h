// Two small file systems of a test's own, for saves that meet what a disk
// does: one that the test fills (every write then fails with "No space
// left on device", for root too) and one mounted read-only. They are
// tmpfs mounts made in a mount namespace of a child process, so nothing
// outside the test sees them and they go when the child does; this process
// reaches them through the child's root (/proc/<child>/root/...). Root makes
// the namespace; anyone else where the system lets users make a user
// namespace. Where neither may, there are none and the test skips.
#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tq::testing {

class SmallFileSystems {
public:
    // Mounted on the folders "full" and "read-only" made in folder (which
    // must stay until this goes). The read-only one is writable until
    // makeReadOnly, so that the test can put its old files there first.
    explicit SmallFileSystems(const std::filesystem::path& folder)
    {
        const std::string full = (folder / "full").string();
        const std::string readOnly = (folder / "read-only").string();
        std::filesystem::create_directories(full);
        std::filesystem::create_directories(readOnly);
        int toChild[2], fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0) return;
        if (::pipe2(fromChild, O_CLOEXEC) != 0) {
            ::close(toChild[0]);
            ::close(toChild[1]);
            return;
        }
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        // Everything the child writes is made before the fork: it calls
        // nothing but the system.
        const std::string uidMap = "0 " + std::to_string(uid) + " 1\n";
        const std::string gidMap = "0 " + std::to_string(gid) + " 1\n";
        child_ = ::fork();
        if (child_ == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            ::_exit(runChild(toChild[0], fromChild[1], uid == 0, uidMap, gidMap, full.c_str(), readOnly.c_str()));
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        command_ = toChild[1];
        answer_ = fromChild[0];
        if (child_ < 0 || !answered()) {
            why_ = "no mount namespace of the test's own can be made here";
            end();
            return;
        }
        const std::string root = "/proc/" + std::to_string(child_) + "/root";
        full_ = root + full;
        readOnly_ = root + readOnly;
    }
    ~SmallFileSystems() { end(); }
    SmallFileSystems(const SmallFileSystems&) = delete;
    SmallFileSystems& operator=(const SmallFileSystems&) = delete;

    // False, with the reason in why(), when none could be made.
    bool made() const { return !full_.empty(); }
    const std::string& why() const { return why_; }

    // The two folders, as this process reaches them.
    const std::string& full() const { return full_; }
    const std::string& readOnly() const { return readOnly_; }

    // Fills the full one: a file grows until the system refuses a byte.
    // True when it did.
    bool fill()
    {
        const int fd = ::open((full_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const std::vector<char> block(4096, 'f');
        ssize_t n = 0;
        while ((n = ::write(fd, block.data(), block.size())) > 0) {
        }
        // The last page may take single bytes still.
        while (n >= 0 && (n = ::write(fd, block.data(), 1)) > 0) {
        }
        const bool full = n < 0 && errno == ENOSPC;
        ::close(fd);
        return full;
    }

    // Mounts the read-only one read-only. True when done.
    bool makeReadOnly()
    {
        const char c = 'o';
        return ::write(command_, &c, 1) == 1 && answered();
    }

private:
    static int runChild(int commands, int answers, bool root, const std::string& uidMap, const std::string& gidMap,
                        const char* full, const char* readOnly)
    {
        const int flags = root ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
        if (::unshare(flags) != 0) return 1;
        static const char kDeny[] = "deny";
        if (!root && !(writeFile("/proc/self/uid_map", uidMap.data(), uidMap.size()) &&
                       writeFile("/proc/self/setgroups", kDeny, sizeof kDeny - 1) &&
                       writeFile("/proc/self/gid_map", gidMap.data(), gidMap.size())))
            return 1;
        // Nothing mounted here reaches the system's own namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 1;
        const unsigned long kept = MS_NOSUID | MS_NODEV | MS_NOEXEC;
        if (::mount("tq-full", full, "tmpfs", kept, "size=64k") != 0) return 1;
        if (::mount("tq-read-only", readOnly, "tmpfs", kept, "size=64k") != 0) return 1;
        const char ready = 'r';
        if (::write(answers, &ready, 1) != 1) return 1;
        char c = 0;
        while (::read(commands, &c, 1) == 1) {
            if (c == 'o' && ::mount(nullptr, readOnly, nullptr, MS_REMOUNT | MS_RDONLY | kept, nullptr) != 0) return 1;
            if (::write(answers, &ready, 1) != 1) return 1;
        }
        return 0;
    }

    static bool writeFile(const char* path, const char* text, size_t size)
    {
        const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool ok = ::write(fd, text, size) == ssize_t(size);
        ::close(fd);
        return ok;
    }

    bool answered()
    {
        char c = 0;
        ssize_t n;
        while ((n = ::read(answer_, &c, 1)) < 0 && errno == EINTR) {
        }
        return n == 1 && c == 'r';
    }

    void end()
    {
        if (command_ >= 0) ::close(command_);
        if (answer_ >= 0) ::close(answer_);
        command_ = answer_ = -1;
        if (child_ > 0) {
            int status = 0;
            while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
            }
        }
        child_ = -1;
        full_.clear();
        readOnly_.clear();
    }

    pid_t child_ = -1;
    int command_ = -1;
    int answer_ = -1;
    std::string full_, readOnly_, why_;
};

} // namespace tq::testing
