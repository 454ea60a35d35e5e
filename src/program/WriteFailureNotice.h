// The notices of a run that the program cannot keep its files: undo
// snapshots and the settings file live in the program folder (or the
// user's own folders that stand in for it), and when they
// cannot be written (a read-only copy, a full disk) the work goes on
// without them. The user is told once a run for each, with what is lost,
// the folder and the system's reason (or why the file itself is refused),
// and again, at each step back to a state that was never kept, why it
// cannot be restored.
#pragma once

#include <filesystem>
#include <string>

namespace tq {

// What a failed write costs: each is named alone, so a settings file the
// user made read-only does not speak of undo.
enum class NotKept { UndoSteps, Settings };

// The text of the notice. A refusal ("<file> is read-only", "<file> is not
// a regular file") is the reason instead of the folder and the system's
// error.
std::string writeFailureText(NotKept what, const std::filesystem::path& folder, int error,
                             const std::string& refusal = {});

// Said when undo, redo or a history jump reaches a step whose snapshot could
// not be written in `folder`: the step was never kept, not lost since.
std::string stepNotKeptText(const std::filesystem::path& folder);

// The notice for an undo snapshot that could not be written in `folder`,
// unless this run has shown it already.
void reportUndoNotSaved(const std::filesystem::path& folder, int error);

// The notice for a settings file that could not be written in the program
// folder; `error` is the system's error number of the failed write. A file
// the user made read-only is kept, and the notice says so. Once a run.
void reportSettingsNotSaved(const std::filesystem::path& programFolder, int error);
// The same notice when the settings folder of the user's own could not be
// made: `folder` is the folder that could not be written (or made).
void reportSettingsFolderNotMade(const std::filesystem::path& folder, int error);

} // namespace tq
