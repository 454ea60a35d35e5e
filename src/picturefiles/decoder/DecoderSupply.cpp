/*
 * Keeps the pool's decoders coming: take first takes in launcher answers and ready words, hands
 * out the oldest ready decoder, records whether the read now waits, then asks launchers for enough
 * decoders to cover waiting reads. A snapshot of counts, channel and failures decides whether
 * waiting reads get nudged.
 */
#include "picturefiles/decoder/DecoderSupply.h"

#include "picturefiles/decoder/ReadChanges.h"

#include <unistd.h>

#include <utility>

namespace tq::decoders {

DecoderSupply::DecoderSupply(std::string decodeName) : launchers_(std::move(decodeName)), nudge_(makeNudge()) {}

DecoderSupply::~DecoderSupply()
{
    if (nudge_ >= 0) ::close(nudge_);
}

std::optional<Decoder> DecoderSupply::take(bool& counted)
{
    // The snapshot is taken before anything changes, so waiters are nudged only when this take
    // altered what they wait on.
    const Seen before = seen();
    look();
    std::optional<Decoder> taken = ready_.take();
    reads_.asked(bool(taken), counted);
    askAhead();
    if (seen() != before) decoders::nudge(nudge_);
    return taken;
}

DecoderSupply::Seen DecoderSupply::seen() const
{
    return {ready_.count(), ready_.ready(), launchers_.asked(), launchers_.channel(), launchers_.launchesFailed(),
            ended_};
}

void DecoderSupply::look()
{
    for (const Decoder& d : launchers_.look()) ready_.answeredFor(d);
    ready_.look();
}

void DecoderSupply::askAhead()
{
    if (ended_) return;
    const size_t wanted = reads_.decodersWanted();
    // Asking stops at the first refused request rather than looping on a launcher that cannot take
    // more.
    while (ready_.count() + launchers_.asked() < wanted)
        if (!launchers_.askForDecoder()) return;
}

void DecoderSupply::watch(std::vector<pollfd>& watched, Clock::time_point& until) const
{
    launchers_.watch(watched, until);
    ready_.watch(watched, until);
}

std::vector<int> DecoderSupply::channelsToWatch() const
{
    std::vector<pollfd> watched;
    // Starting at the maximum lets watch only lower it; the deadline is then discarded.
    Clock::time_point until = Clock::time_point::max();
    watch(watched, until);
    std::vector<int> channels;
    for (const pollfd& p : watched) channels.push_back(p.fd);
    return channels;
}

void DecoderSupply::end()
{
    // Set before the rest so askAhead asks for nothing afterwards.
    ended_ = true;
    ready_.endAll();
    launchers_.endAll();
    decoders::nudge(nudge_);
}

void DecoderSupply::forgetInherited()
{
    ready_.forgetInherited();
    launchers_.forgetInherited();
    // The parent's nudge is the parent's to write.
    if (nudge_ >= 0) ::close(nudge_);
    nudge_ = makeNudge();
}

} // namespace tq::decoders
