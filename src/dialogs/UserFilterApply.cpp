/*
 * Hands the kernel editor's kernel to runOnDocument as a call of the engine's MaskFilter, run over
 * the document as one undo step.
 */
#include "dialogs/UserFilterApply.h"

#include "document/Document.h"
#include "filters/DocumentCommands.h"
#include "filters/Kernels.h"
#include "filters/cBitFilter.h"

namespace tq {

bool applyUserFilter(Document& doc, cBitFilter& engine, const KernelRecord& kernel, bool keepMargins,
                     ProgressSink& progress, const std::string& label)
{
    return runOnDocument(doc, engine,
                         [&](cBitFilter& e) {
                             // Every field of the kernel record goes through unchanged; only
                             // keepMargins comes from the caller.
                             return e.MaskFilter(kernel.Mask, kernel.Weight, kernel.rFactor, kernel.gFactor,
                                                 kernel.bFactor, keepMargins);
                         },
                         progress, label);
}

} // namespace tq
