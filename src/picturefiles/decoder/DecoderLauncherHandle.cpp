#include "picturefiles/decoder/DecoderLauncherHandle.h"

#include "picturefiles/decoder/DecoderMessages.h"
#include "picturefiles/decoder/LauncherStart.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace tq::decoders {

void DecoderLauncherHandle::start()
{
    if (!launcher_ && !(launcher_ = startLauncher(decodeName_))) ++failedLaunches_;
}

bool DecoderLauncherHandle::askForDecoder()
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!launcher_ && !(launcher_ = startLauncher(decodeName_))) {
            ++failedLaunches_;
            return false;
        }
        if (launcher_->askForDecoder(platformReader_)) return true;
        gone(launcher_);
    }
    return false;
}

std::vector<Decoder> DecoderLauncherHandle::look()
{
    std::vector<Decoder> answered;
    std::erase_if(others_, [](const std::shared_ptr<Launcher>& l) { return l->channel < 0 && l->reap(); });
    if (launcher_ && launcher_->reap()) gone(launcher_);
    while (launcher_ && !launcher_->asked.empty() && readableNow(launcher_->channel)) {
        Decoder made;
        switch (Decoder::fromAnswer(launcher_, made)) {
        case Decoder::Answer::Made: answered.push_back(made); break;
        case Decoder::Answer::NoDecoder: ++failedLaunches_; break;
        case Decoder::Answer::Gone: gone(launcher_); break;
        }
    }
    if (launcher_ && launcher_->overdue()) retire(launcher_);
    return answered;
}

void DecoderLauncherHandle::watch(std::vector<pollfd>& watched, Clock::time_point& until) const
{
    if (!launcher_ || launcher_->asked.empty()) return;
    watched.push_back({launcher_->channel, POLLIN, 0});
    until = std::min(until, launcher_->asked.front() + kLaunchLimit);
}

// Ends l and keeps it until it is reaped.
void DecoderLauncherHandle::end(std::shared_ptr<Launcher> l)
{
    if (launcher_ == l) launcher_.reset();
    if (std::find(others_.begin(), others_.end(), l) == others_.end()) others_.push_back(l);
    l->end();
}

// A launcher that does not answer in its limit is asked for nothing more
// and replaced; the decoders it made stay good, and it is ended once the
// program lets the last of them go.
void DecoderLauncherHandle::retire(std::shared_ptr<Launcher> l)
{
    l->retired = true;
    l->asked.clear();
    if (launcher_ == l) launcher_.reset();
    others_.push_back(l);
    if (l->held == 0) end(l);
}

// A launcher found ended (its channel closed, or reaped): one that ended
// before it made a decoder counts as a launch that failed.
void DecoderLauncherHandle::gone(std::shared_ptr<Launcher> l)
{
    if (!l->madeOne) ++failedLaunches_;
    end(l);
}

void DecoderLauncherHandle::forgetInherited()
{
    if (launcher_) others_.push_back(launcher_);
    for (const std::shared_ptr<Launcher>& l : others_)
        if (l->channel >= 0) ::close(l->channel);
    launcher_.reset();
    others_.clear();
}

void DecoderLauncherHandle::endAll()
{
    if (launcher_) end(launcher_);
    const std::vector<std::shared_ptr<Launcher>> ended = std::exchange(others_, {});
    for (const std::shared_ptr<Launcher>& l : ended) {
        if (l->channel >= 0) end(l);
        l->killAndReap();
    }
    others_.clear();
}

} // namespace tq::decoders
