// The document half of a filter dialog page, apart from any window: a page
// and its values applied to a Document, as the dialog's OK applies them to
// the picture the dialog was opened on.
#pragma once

#include "dialogs/FilterPages.h"

#include <cstdint>
#include <string>

namespace tq {

class Document;
class ProgressSink;

// Page `page` (FilterPageId) runs with `args` in `engine` over doc's
// selection (the whole picture when nothing is selected), its progress to
// `progress`; the result becomes doc's pixels, the engine holds them, and
// the change ends as one undo step labelled `label` (runOnDocument). The
// sizes in args that are shares of a side (a lens's radius, a light's
// reach) are taken against args.L, as the dialog's preview side gives them.
// False, with doc as it was and no step, for a document without a picture,
// a page outside 0..40 or a member that fails.
bool applyFilterPage(Document& doc, cBitFilter& engine, int32_t page, const FilterPageArgs& args,
                     ProgressSink& progress, const std::string& label);

} // namespace tq
