// Where a long piece of work on a document says how far it got: a percentage
// from 0 to 100. The window showing the document shows it in its progress
// bar; work on a document no window shows reports to NoProgress.
#pragma once

#include <cstdint>

namespace tq {

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // A negative percentage is ignored.
    virtual void progress(int32_t percent) = 0;
};

class NoProgress final : public ProgressSink {
public:
    void progress(int32_t /*percent*/) override {}
};

} // namespace tq
