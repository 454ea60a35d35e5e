#include "document/RevertToOriginal.h"

namespace tq {

bool revertToOriginal(Document& doc)
{
    // The history's rows are the document's steps: fewer than two means
    // there is only the opening state, already shown.
    if (doc.UndoMax() < 2) return false;
    return doc.undoStore().JumpToStep(0);
}

} // namespace tq
