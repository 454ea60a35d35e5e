// Declarations by hand of what its own folder and a folder it uses define:
// not refused, as the check is of the layers, not of how a call is declared.
#include "Lower.h"

namespace tqcase {

int colourCount();
int windowCount();

int coloursAndShapes() { return colourCount() + lowerCount() + windowCount(); }

} // namespace tqcase
