/*
 * Puts the messages of DecoderMessages.h on a sequenced-packet socket. sendMessage and
 * receiveMessage move one datagram, with up to two descriptors in an SCM_RIGHTS control block.
 * waitReadable and readableNow poll, retrying on EINTR, and count a gone peer or a poll error as
 * readable so that the next receive reports it. sidesHead and sidesTold bound the sides on both
 * sides of the channel. requestMessage and readRequest lay a request out as its head, then the
 * path, then the extension.
 */
#include "picturefiles/decoder/DecoderMessages.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace tq::decoders {

bool sendMessage(int socket, const void* bytes, size_t size, const int* fds, size_t fdCount)
{
    // The control buffer has room for two descriptors only, so a third is refused here instead of
    // being written past it.
    if (fdCount > 2) return false;
    iovec part{const_cast<void*>(bytes), size};
    msghdr msg{};
    msg.msg_iov = &part;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    if (fdCount) {
        msg.msg_control = control;
        // Sized for the descriptors actually sent: one descriptor takes CMSG_SPACE(sizeof(int)),
        // not the buffer's whole room for two.
        msg.msg_controllen = CMSG_SPACE(fdCount * sizeof(int));
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(fdCount * sizeof(int));
        std::memcpy(CMSG_DATA(c), fds, fdCount * sizeof(int));
    }
    for (;;) {
        const ssize_t sent = ::sendmsg(socket, &msg, MSG_NOSIGNAL);
        // Anything short of the full size counts as failure, since the receiver refuses a message
        // whose size does not match its head.
        if (sent == ssize_t(size)) return true;
        if (sent < 0 && errno == EINTR) continue;
        return false;
    }
}

int receiveMessage(int socket, std::string& bytes, int fds[2])
{
    // Sized to the largest message any head allows, so a longer datagram sets MSG_TRUNC and is
    // refused below.
    bytes.resize(kMostMessageBytes);
    iovec part{bytes.data(), bytes.size()};
    msghdr msg{};
    msg.msg_iov = &part;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t got = 0;
    do {
        got = ::recvmsg(socket, &msg, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    int count = 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
        // Descriptors are taken before the failure check, so each one that came is either kept in
        // fds or closed; any past the second are closed at once.
        const size_t n = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < n; ++i) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            if (count < 2)
                fds[count++] = fd;
            else
                ::close(fd);
        }
    }
    // Cut bytes or cut control data mean part of the message was lost, so it is dropped whole; got
    // 0 is the peer closing its end.
    const bool cut = (msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0;
    if (got <= 0 || cut) {
        for (int i = 0; i < count; ++i) ::close(fds[i]);
        return -1;
    }
    bytes.resize(size_t(got));
    return count;
}

uint32_t markOf(const std::string& message)
{
    uint32_t mark = 0;
    // A message under four bytes gives 0, a mark no head carries, so it matches nothing.
    if (message.size() >= sizeof mark) std::memcpy(&mark, message.data(), sizeof mark);
    return mark;
}

bool waitReadable(int socket, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Once the deadline has passed, one check that does not wait still lets data already
        // waiting count.
        if (left.count() <= 0) return readableNow(socket);
        pollfd p{socket, POLLIN, 0};
        // The wait in milliseconds is clamped to int so that a far deadline does not overflow
        // poll's timeout.
        const int ready = ::poll(&p, 1, int(std::min<long long>(left.count(), INT_MAX)));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return true;   // the read will tell
    }
}

bool readableNow(int socket)
{
    pollfd p{socket, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&p, 1, 0);
    } while (ready < 0 && errno == EINTR);
    // Not just ready > 0: an error of -1 also counts as readable, and a hung-up peer sets POLLHUP,
    // so the read that follows tells either one.
    return ready != 0;
}

SidesHead sidesHead(const std::optional<PictureSize>& sides)
{
    SidesHead head;
    if (sides && sides->width >= 1 && sides->height >= 1 && sides->width <= kMostToldSide &&
        sides->height <= kMostToldSide) {
        head.found = 1;
        head.width = sides->width;
        head.height = sides->height;
        head.passes = sides->passes;
    }
    return head;
}

std::optional<PictureSize> sidesTold(const SidesHead& head)
{
    if (head.found != 1 || head.width < 1 || head.height < 1 || head.width > kMostToldSide ||
        head.height > kMostToldSide)
        return std::nullopt;
    // Passes past the most a sound file makes are as many as that: a
    // decoder gains nothing by claiming more.
    return PictureSize{head.width, head.height, std::clamp(head.passes, 1, kMostJpegWalks)};
}

std::string requestMessage(const RequestHead& given, const std::string& path, const std::string& ext)
{
    RequestHead head = given;
    // The counts come from the strings themselves, replacing whatever the caller's head held.
    head.pathBytes = uint32_t(path.size());
    head.extBytes = uint32_t(ext.size());
    std::string message(reinterpret_cast<const char*>(&head), sizeof head);
    message += path;
    message += ext;
    return message;
}

bool readRequest(const std::string& message, ReadRequest& request)
{
    RequestHead head{};
    if (message.size() < sizeof head) return false;
    std::memcpy(&head, message.data(), sizeof head);
    // The size must match exactly: a head with 5 path bytes and 3 extension bytes needs a message
    // of sizeof head + 8, and any extra or missing byte refuses it.
    if (head.mark != kRequestMark || head.pathBytes > kMostPathBytes || head.extBytes > kMostExtBytes ||
        message.size() != sizeof head + head.pathBytes + head.extBytes)
        return false;
    request.head = head;
    request.path.assign(message.data() + sizeof head, head.pathBytes);
    request.ext.assign(message.data() + sizeof head + head.pathBytes, head.extBytes);
    return true;
}

} // namespace tq::decoders
