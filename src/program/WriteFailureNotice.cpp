/*
 * Builds and shows the notices for undo snapshots or settings that could not be written. Each
 * public report passes its own flag from programContext to report, which shows the box only while
 * that flag is false. Both settings reports share one flag, so either one shows the settings
 * notice at most once a run.
 */
#include "program/WriteFailureNotice.h"

#include "program/SettingsFile.h"
#include "program/ProgramContext.h"
#include "platform/PictureFiles.h"
#include "platform/Ports.h"

#include <cstring>

namespace tq {
namespace {

void report(NotKept what, bool& told, const std::filesystem::path& folder, int error, const std::string& refusal)
{
    if (told) return;
    // Set before the box shows, so a report that comes while the box is open finds the notice
    // already told.
    told = true;
    platform::MsgBox(writeFailureText(what, folder, error, refusal), platform::MsgButtons::OK,
                     platform::MsgIcon::Exclamation, platform::kProgramName);
}

} // namespace

std::string writeFailureText(NotKept what, const std::filesystem::path& folder, int error, const std::string& refusal)
{
    const std::string head =
        std::string(what == NotKept::UndoSteps ? "Undo steps" : "Settings") + " cannot be saved.\r\n\r\n";
    // A refusal replaces the folder and the system's reason; with error 0 and no refusal, the text
    // ends in "unknown error".
    if (!refusal.empty()) return head + refusal;
    std::string reason = error != 0 ? std::strerror(error) : "unknown error";
    return head + "The folder " + folder.string() + " cannot be written: " + reason + ".";
}

std::string stepNotKeptText(const std::filesystem::path& folder)
{
    return "This step cannot be restored: it could not be kept, because the folder " + folder.string() +
           " cannot be written.";
}

void reportUndoNotSaved(const std::filesystem::path& folder, int error)
{
    report(NotKept::UndoSteps, programContext().UndoFailureTold, folder, error, {});
}

void reportSettingsNotSaved(const std::filesystem::path& programFolder, int error)
{
    report(NotKept::Settings, programContext().SettingsFailureTold, programFolder, error,
           saveTargetRefusal(Module8::SettingsFile(programFolder).string()));
}

void reportSettingsFolderNotMade(const std::filesystem::path& folder, int error)
{
    report(NotKept::Settings, programContext().SettingsFailureTold, folder, error, {});
}

} // namespace tq
