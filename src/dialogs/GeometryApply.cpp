/*
 * Runs a geometry computation in the engine and, only when it succeeds, installs the engine's
 * result as the document's picture with one undo step.
 */
#include "dialogs/GeometryApply.h"

#include "document/Document.h"
#include "document/ProgressSink.h"
#include "filters/DocumentCommands.h"
#include "filters/cBitFilter.h"

#include <utility>

namespace tq {

GeometryOutcome changeGeometry(Document& doc, cBitFilter& engine, BitsBuffer source, const GeometryCompute& compute,
                               ProgressSink& progress, const std::string& label)
{
    GeometryOutcome outcome = GeometryOutcome::NoMemory;
    {
        EngineProgress route(engine, progress);
        outcome = compute(engine, source);
    }
    source = BitsBuffer();   // the copy is not needed past here
    if (outcome != GeometryOutcome::Done) return outcome;
    // Nothing in doc has changed before this point, so each early return leaves the document as it
    // was.
    if (!doc.TakeNewPicture(engine.Bits())) return GeometryOutcome::NoMemory;
    engine.setBitsRegion(doc.BitsRegion.RegionMain());
    doc.endChange(Repaint::OnCanvasAlready, UndoStep::Record, label);
    return GeometryOutcome::Done;
}

} // namespace tq
