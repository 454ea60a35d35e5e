/*
 * Carries out the selection and crop commands on a Document's BitsRegion. After every successful
 * change, and after every load, it points the engine at doc's walk region. selectAll and the crop
 * commands end the change as a recorded step; the others record none. cropToSelection builds on
 * cropSelectionBox, and on failure mirrors doc back into the engine, which by then holds the box.
 */
#include "filters/SelectionCommands.h"

#include "filters/DocumentCommands.h"

#include <utility>

namespace tq {

namespace {

// The engine walks doc's selection, or the whole picture.
void walkSelection(cBitFilter& engine, const Document& doc) { engine.setBitsRegion(doc.BitsRegion.walkRegion()); }

} // namespace

bool selectAll(Document& doc, cBitFilter& engine, const std::string& label)
{
    if (!doc.PictureExists()) return false;
    doc.BitsRegion.CreateRect(0, 0, doc.PictureWidth(), doc.PictureHeight(), 2, false);
    walkSelection(engine, doc);
    doc.endChange(Repaint::Picture, UndoStep::Record, label);
    return true;
}

bool selectNone(Document& doc, cBitFilter& engine)
{
    if (!doc.PictureExists()) return false;
    // Init over the picture's size clears the selection.
    doc.BitsRegion.Init(0, 0, doc.PictureWidth(), doc.PictureHeight());
    walkSelection(engine, doc);
    return true;
}

bool invertSelection(Document& doc, cBitFilter& engine)
{
    if (!doc.PictureExists()) return false;
    doc.BitsRegion.Invert();
    walkSelection(engine, doc);
    return true;
}

bool loadSelection(Document& doc, cBitFilter& engine, const std::filesystem::path& file)
{
    const bool loaded = doc.BitsRegion.LoadFromFile(file);
    // The crop runs even when loading failed, so the old selection is also cut to the picture.
    doc.BitsRegion.Crop();
    walkSelection(engine, doc);
    return loaded;
}

bool saveSelection(const Document& doc, const std::filesystem::path& file) { return doc.BitsRegion.SaveToFile(file); }

std::optional<BitsBuffer> cropSelectionBox(const Document& doc, cBitFilter& engine, ProgressSink& progress)
{
    if (!doc.PictureExists()) return std::nullopt;
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    // BoundRect returning false means nothing is selected.
    if (!doc.BitsRegion.BoundRect(X1, Y1, X2, Y2)) return std::nullopt;
    // A box of two pixels or less in one direction is enough when the other
    // is larger.
    if (!(X2 - X1 > 2 || Y2 - Y1 > 2)) return std::nullopt;
    // After this the engine holds doc's committed picture, and the crop replaces it with the box.
    mirrorUnlessInStep(engine, doc);
    EngineProgress route(engine, progress);
    if (!engine.BitsCrop(engine.Bits(), X1, Y1, X2, Y2)) return std::nullopt;
    return engine.Bits().share();
}

bool cropToSelection(Document& doc, cBitFilter& engine, ProgressSink& progress, const std::string& label)
{
    std::optional<BitsBuffer> box = cropSelectionBox(doc, engine, progress);
    if (!box) return false;
    if (!doc.TakeNewPicture(std::move(*box))) {
        // The engine already holds the box, so it is reset to doc's unchanged picture.
        mirrorInEngine(engine, doc);
        return false;
    }
    // The new picture has nothing selected, so the engine walks the main region.
    engine.setBitsRegion(doc.BitsRegion.RegionMain());
    doc.endChange(Repaint::Picture, UndoStep::Record, label);
    return true;
}

bool startCroppedDocument(Document& fresh, cBitFilter& engine, const std::string& label)
{
    if (!fresh.PictureExists()) return false;
    mirrorInEngine(engine, fresh);
    fresh.endChange(Repaint::Picture, UndoStep::Record, label);
    return true;
}

} // namespace tq
