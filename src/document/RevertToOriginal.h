// The document half of "Revert to Original": the document goes back to the
// state it was opened (or made) in, apart from any window.
#pragma once

#include "document/Document.h"

namespace tq {

// doc shows its first step again, as a jump to history row 0 does: the
// pixels (and size) it was opened with come back from that step's
// snapshot, the history marker moves to row 0, and the later steps stay for
// redo. It records no step of its own and leaves the changed mark as it
// was. False, with doc as it was, when its history holds only the opening
// step (nothing to go back to) or that step's snapshot cannot be read (the
// document's views are told why).
bool revertToOriginal(Document& doc);

} // namespace tq
