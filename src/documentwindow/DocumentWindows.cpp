/*
 * Gives out the document window state of the context in use, making it on first request.
 */
#include "documentwindow/DocumentWindows.h"

#include <memory>

namespace tq {

DocumentWindowState& documentWindowState()
{
    std::shared_ptr<DocumentWindowState>& state = programContext().documentWindows;
    if (!state) state = std::make_shared<DocumentWindowState>();
    return *state;
}

} // namespace tq
