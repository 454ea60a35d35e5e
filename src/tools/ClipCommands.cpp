#include "tools/ClipCommands.h"

#include "filters/DocumentCommands.h"
#include "program/ProgramContext.h"

namespace tq {

bool copySelection(const Document& doc)
{
    if (!doc.PictureExists()) return false;
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    // Nothing selected counts as an empty box: refused like a small one.
    doc.BitsRegion.BoundRect(X1, Y1, X2, Y2);
    if (X2 - X1 < 2 || Y2 - Y1 < 2) return false;
    cBitFilter clip;
    clip.setBitsRegion(doc.BitsRegion.walkRegion());
    clip.BitsCropMasked(doc.BitsRef(), X1, Y1, X2, Y2);
    // The clip takes the block over from the engine, which goes.
    ClipBits() = clip.Bits().share();
    return true;
}

bool cutSelection(Document& doc, cBitFilter& engine, const std::string& label)
{
    if (!copySelection(doc)) return false;
    // The blacked-out pixels must never go into a document of another size.
    mirrorUnlessInStep(engine, doc);
    engine.BitsBlack();
    // The document and the engine hold the one block of the result.
    doc.setBits(engine.Bits().share());
    doc.endChange(Repaint::Picture, UndoStep::Record, label);
    return true;
}

void startPaste(Settings& settings)
{
    settings.SelectionMoveFromClip = true;
    settings.ToolName.assign("");
    PasteFloating() = true;
}

} // namespace tq
