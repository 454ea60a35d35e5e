// A peer's function, and the lower folder's template made here too.
#include "Lower.h"

namespace tqcase {

int colourBase = 8;

int colourCount() { return twiceOf(colourBase); }

} // namespace tqcase
