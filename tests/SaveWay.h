// The way safe writes make their files for the span of a test: nameless
// first (the default), or named only, as on a file system without nameless
// files.
#pragma once

#include "platform/PictureFiles.h"

namespace tq::testing {

class SaveWay {
public:
    explicit SaveWay(bool nameless) : kept_(detail::namelessSaves()) { detail::namelessSaves() = nameless; }
    ~SaveWay() { detail::namelessSaves() = kept_; }
    SaveWay(const SaveWay&) = delete;
    SaveWay& operator=(const SaveWay&) = delete;

private:
    bool kept_;
};

} // namespace tq::testing
