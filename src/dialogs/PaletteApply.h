// "Apply Palette", the document half, apart from any window: a document's
// selection (the whole picture when nothing is selected) mapped onto a
// palette, each pixel the palette's nearest colour with its error spread
// onto the pixels after it, as one undo step. The window half is the
// palette dialog's OK (fPaletteApply), which applies the program's palette
// (CurrentPalette) to the document the dialog was opened for.
#pragma once

#include <string>

namespace tq {

class cBitFilter;
class Document;
class ProgressSink;
struct PaletteRecord;

// The palette applied to doc in `engine` (cBitFilter::PaletteApply), its
// progress to `progress`; the result becomes doc's pixels, the engine holds
// them, and the change ends as one undo step labelled `label`
// (runOnDocument). Pixels outside the selection keep their colours. False,
// with doc as it was and no step, for a document without a picture or a
// palette without a colour.
bool applyPalette(Document& doc, cBitFilter& engine, const PaletteRecord& palette, ProgressSink& progress,
                  const std::string& label);

} // namespace tq
