/*
 * Passes the engine's PaletteApply to runOnDocument, which runs it over the document and ends the
 * change as one undo step labelled label.
 */
#include "dialogs/PaletteApply.h"

#include "document/Document.h"
#include "filters/DocumentCommands.h"
#include "filters/Palette.h"
#include "filters/cBitFilter.h"

namespace tq {

bool applyPalette(Document& doc, cBitFilter& engine, const PaletteRecord& palette, ProgressSink& progress,
                  const std::string& label)
{
    return runOnDocument(doc, engine, [&](cBitFilter& e) { return e.PaletteApply(palette); }, progress, label);
}

} // namespace tq
