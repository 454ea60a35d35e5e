/*
 * Implements the file prompt and the last step of the palette and filter dialogs' OK. askForFile
 * goes through the platform's file-dialog port, treating a missing port and a cancel alike as no
 * answer. applyEngineStep lets pending messages run before it looks up the document, so one closed
 * meanwhile is skipped.
 */
#include "dialogs/DocumentDialog.h"

#include "dialogs/GeometryChange.h"
#include "documentwindow/fImage.h"
#include "platform/Ports.h"

#include <new>

namespace tq {

std::optional<std::string> askForFile(bool save, const std::string& title, const std::string& filter,
                                      const std::string& folder, const std::string& fileName)
{
    platform::FileDialogs* dialogs = platform::ports().fileDialogs;
    if (!dialogs) return std::nullopt;
    platform::FileDialogRequest request;
    request.title = title;
    request.filter = filter;
    request.initialDir = folder;
    request.fileName = fileName;
    request.overwritePrompt = true;
    const std::optional<platform::FileDialogAnswer> answer = save ? dialogs->save(request) : dialogs->open(request);
    if (!answer) return std::nullopt;
    return answer->path;
}

void applyEngineStep(const DocumentRef& target, const std::string& label, const DocumentHalf& half)
{
    platform::DoEvents();

    // The document the dialog was opened for, as it is after the messages ran.
    fImage* doc = target.data();
    EngineHost* host = engineHost();
    if (!doc || !doc->PictureExists() || !host) return;
    try {
        half(doc->document(), host->engine(), *doc, label);
    } catch (const std::bad_alloc&) {
        reportGeometryFailure(GeometryOutcome::NoMemory);
    }
}

} // namespace tq
