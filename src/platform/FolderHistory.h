// Where a file dialog has been: the folders visited in it, walked back and
// forward as a browser walks its pages (Alt+Left, Alt+Right), the parent of
// a folder (Backspace, Alt+Up), and the folders recently used, which every
// dialog of the run offers in its "Look in" list and among its places.
// Paths are bytes, as the file system names them, without a trailing "/"
// ("/" itself aside).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tq::platform {

// The folder above folder: "/a/b" gives "/a", "/a" and "/" give "/".
std::string parentFolder(const std::string& folder);

class FolderHistory {
public:
    // folder becomes the current one. Going somewhere new drops the folders
    // ahead (forward), as a browser does; a visit to the current folder
    // changes nothing.
    void visit(const std::string& folder);

    // The folder back, or ahead, of the current one; "" when there is none.
    // Only a step (stepBack, stepForward) moves: a dialog steps once it has
    // shown the folder, so a folder gone meanwhile leaves the history as it
    // was.
    std::string backTarget() const;
    std::string forwardTarget() const;
    void stepBack();
    void stepForward();

    const std::string& current() const;
    bool empty() const { return visited_.empty(); }

private:
    std::vector<std::string> visited_;
    std::size_t at_ = 0;
};

// The folders recently used, the latest first, each once: folder goes to
// the front, and the list keeps at most kRecentFolders.
inline constexpr std::size_t kRecentFolders = 12;
void rememberFolder(std::vector<std::string>& recent, const std::string& folder);

} // namespace tq::platform
