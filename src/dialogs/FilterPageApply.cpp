/*
 * Applies one filter page to a document: runOnDocument takes the selection, progress and undo
 * step, and runFilterPage picks the engine member for the page.
 */
#include "dialogs/FilterPageApply.h"

#include "document/Document.h"
#include "document/ProgressSink.h"
#include "filters/DocumentCommands.h"

namespace tq {

bool applyFilterPage(Document& doc, cBitFilter& engine, int32_t page, const FilterPageArgs& args,
                     ProgressSink& progress, const std::string& label)
{
    return runOnDocument(
        doc, engine, [&](cBitFilter& e) { return runFilterPage(e, page, args); }, progress, label);
}

} // namespace tq
