// The one notice of a run that the program cannot keep its files: undo
// snapshots and the settings file live in the program folder, and when it
// cannot be written (a read-only copy, a full disk) the work goes on without
// them. The user is told once, with the folder and the system's reason, and
// again, at each step back to a state that was never kept, why it cannot be
// restored.
#pragma once

#include <filesystem>
#include <string>

namespace tq {

// The text of the notice. A refusal ("<file> is not a regular file") is the
// reason instead of the folder and the system's error.
std::string writeFailureText(const std::filesystem::path& folder, int error, const std::string& refusal = {});

// Said when undo, redo or a history jump reaches a step whose snapshot could
// not be written in `folder`: the step was never kept, not lost since.
std::string stepNotKeptText(const std::filesystem::path& folder);

// Shows the notice unless this run has shown it already.
void reportWriteFailure(const std::filesystem::path& folder, int error, const std::string& refusal = {});

// The notice for a settings file that could not be written in the program
// folder; `error` is the system's error number of the failed write. A file
// the user made read-only is kept, and the notice says so.
void reportSettingsNotSaved(const std::filesystem::path& programFolder, int error);

} // namespace tq
