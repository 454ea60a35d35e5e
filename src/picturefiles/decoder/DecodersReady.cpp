#include "picturefiles/decoder/DecodersReady.h"

#include "picturefiles/decoder/DecoderMessages.h"

#include <unistd.h>

#include <algorithm>
#include <string>

namespace tq::decoders {

void DecodersReady::look()
{
    for (size_t i = 0; i < launched_.size();) {
        Decoder& d = launched_[i];
        if (readableNow(d.channel)) {
            std::string message;
            int fds[2] = {-1, -1};
            ReadyHead ready;
            const int count = receiveMessage(d.channel, message, fds);
            for (int k = 0; k < count; ++k) ::close(fds[k]);
            if (count == 0 && readHead(message, ready)) {
                d.readySpace = ready.readySpace;
                idle_.push_back(d);
            }
            else
                d.letGo();
        } else if (Clock::now() > d.readyBy) {
            d.letGo();
        } else {
            ++i;
            continue;
        }
        launched_.erase(launched_.begin() + std::ptrdiff_t(i));
    }
}

void DecodersReady::watch(std::vector<pollfd>& watched, Clock::time_point& until) const
{
    for (const Decoder& d : launched_) {
        watched.push_back({d.channel, POLLIN, 0});
        until = std::min(until, d.readyBy);
    }
}

std::optional<Decoder> DecodersReady::take()
{
    while (!idle_.empty()) {
        Decoder d = idle_.front();
        idle_.pop_front();
        // One that has ended while it waited (killed, or gone with its
        // launcher) shows as readable: it is dropped, not handed a file;
        // so is one whose launcher is ending, as it is about to end too.
        if (!readableNow(d.channel) && !(d.launcher && d.launcher->ending())) return d;
        d.letGo();
    }
    return std::nullopt;
}

void DecodersReady::forgetInherited()
{
    std::for_each(launched_.begin(), launched_.end(), [](const Decoder& d) { d.forget(); });
    std::for_each(idle_.begin(), idle_.end(), [](const Decoder& d) { d.forget(); });
    launched_.clear();
    idle_.clear();
}

void DecodersReady::endAll()
{
    for (Decoder& d : launched_) d.letGo();
    launched_.clear();
    for (Decoder& d : idle_) d.letGo();
    idle_.clear();
}

} // namespace tq::decoders
