// The window half of the direct menu items that act on the active document
// without a dialog: bump mapping and the revert to the opened picture. The
// open and arrange commands are in WindowCommands.h.
#pragma once

#include <string>

namespace tq {

class fImage;
class fMain;

// "Bump Mapping...": the embossing preset kernel over the active document
// (applyBumpMapping), its progress in the document's bar, as one undo step
// labelled `label` (the clicked item's). Nothing without a document or
// picture.
void BumpMapping(fMain& main, const std::string& label);

// "Revert to Original  ": doc jumps back to the state it was opened in
// (revertToOriginal), as a click on the first history row does; nothing
// when its history holds only that row.
void RevertToOriginal(fImage& doc);

} // namespace tq
