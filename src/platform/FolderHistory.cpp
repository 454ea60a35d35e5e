/*
 * Keeps a dialog's visits as a list with a cursor (at_). visit cuts off whatever lies past the
 * cursor and appends the new folder. The target calls read a neighbour of the cursor without
 * moving it, and the step calls move it only within the list. rememberFolder keeps a separate
 * list, latest first, with no duplicates.
 */
#include "platform/FolderHistory.h"

#include <algorithm>

namespace tq::platform {

std::string parentFolder(const std::string& folder)
{
    // Examples: "/a/b" finds the slash at 2 and gives "/a". "/a" finds it at 0 and gives "/". A
    // name without any slash also gives "/".
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return folder.substr(0, slash);
}

void FolderHistory::visit(const std::string& folder)
{
    if (!visited_.empty() && visited_[at_] == folder) return;
    // Drops the forward part: with [A, B, C] and at_ 0, visiting D leaves [A, D] and at_ 1.
    if (!visited_.empty()) visited_.resize(at_ + 1);
    visited_.push_back(folder);
    at_ = visited_.size() - 1;
}

std::string FolderHistory::backTarget() const { return at_ > 0 ? visited_[at_ - 1] : std::string(); }

std::string FolderHistory::forwardTarget() const
{
    return at_ + 1 < visited_.size() ? visited_[at_ + 1] : std::string();
}

void FolderHistory::stepBack()
{
    if (at_ > 0) --at_;
}

void FolderHistory::stepForward()
{
    if (at_ + 1 < visited_.size()) ++at_;
}

const std::string& FolderHistory::current() const
{
    // Lets an empty history still hand out a reference that stays valid.
    static const std::string none;
    return visited_.empty() ? none : visited_[at_];
}

void rememberFolder(std::vector<std::string>& recent, const std::string& folder)
{
    if (folder.empty()) return;
    // Removes an earlier copy first, so the folder appears once, at the front.
    recent.erase(std::remove(recent.begin(), recent.end(), folder), recent.end());
    recent.insert(recent.begin(), folder);
    if (recent.size() > kRecentFolders) recent.resize(kRecentFolders);
}

} // namespace tq::platform
