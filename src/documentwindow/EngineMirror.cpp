/*
 * Keeps the main window's engine on one document by passing it the document's pixels and walked
 * region, when an engine host exists.
 */
#include "documentwindow/EngineMirror.h"

#include "document/Document.h"
#include "documentwindow/fImage.h"
#include "program/MainHost.h"
#include "program/ProgramContext.h"

#include <new>

namespace tq {

void mirrorDocumentInEngine(const Document& doc)
{
    if (EngineHost* host = engineHost()) host->mirrorDocument(doc.Bits(), doc.BitsRegion.walkRegion());
}

void followCurrentDocument(const fImage* changed)
{
    DocumentAreaHost* area = documentAreaHost();
    fImage* current = area ? area->currentDocument() : nullptr;
    if (!current || current == changed) return;
    // Running out of memory while mirroring is swallowed, and ActiveImage then keeps its old
    // value, since it is set only after the mirror succeeds.
    try {
        mirrorDocumentInEngine(current->document());
        ActiveImage() = current;
    } catch (const std::bad_alloc&) {
    }
}

} // namespace tq
