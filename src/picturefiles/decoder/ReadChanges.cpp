/*
 * descriptor() makes the epoll set on its first call. watch() keeps the set in step with the
 * read's current channels, which are level-triggered, and adds the pool's eventfd nudge once as
 * edge-triggered, so each write to the nudge wakes a watcher once.
 */
#include "picturefiles/decoder/ReadChanges.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace tq::decoders {

ReadChanges::~ReadChanges()
{
    if (set_ >= 0) ::close(set_);
}

int ReadChanges::descriptor()
{
    if (set_ < 0) set_ = ::epoll_create1(EPOLL_CLOEXEC);
    return set_;
}

void ReadChanges::told()
{
    if (set_ < 0) return;
    epoll_event events[16];
    // A zero-timeout wait consumes the nudge's edge event, while channels that are still ready
    // report again. A full batch of 16 may leave more events pending, so it repeats.
    while (::epoll_wait(set_, events, 16, 0) == 16) {
    }
}

void ReadChanges::watch(const std::vector<int>& channels, int nudge)
{
    if (set_ < 0) return;
    // A descriptor closed since it was added has left the set by itself;
    // its number, if given again, is another file's and is added anew.
    for (const int fd : watched_)
        if (std::find(channels.begin(), channels.end(), fd) == channels.end())
            ::epoll_ctl(set_, EPOLL_CTL_DEL, fd, nullptr);
    for (const int fd : channels) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = fd;
        // ADD fails for a descriptor already in the set; MOD then refreshes it.
        if (::epoll_ctl(set_, EPOLL_CTL_ADD, fd, &e) != 0) ::epoll_ctl(set_, EPOLL_CTL_MOD, fd, &e);
    }
    watched_ = channels;
    if (nudge != nudge_ && nudge >= 0) {
        epoll_event e{};
        e.events = EPOLLIN | EPOLLET;
        e.data.fd = nudge;
        ::epoll_ctl(set_, EPOLL_CTL_ADD, nudge, &e);
        nudge_ = nudge;
    }
}

int makeNudge() { return ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

void nudge(int nudge)
{
    const uint64_t one = 1;
    if (nudge >= 0) (void)!::write(nudge, &one, sizeof one);
}

} // namespace tq::decoders
