/*
 * Holds the quality zoom keys and runs one zoom on a document through the engine. zoomPicture may
 * first step back over the zoom it replaces, reckons the new size from the engine's picture, and
 * checks that size and the memory budget. It then resizes or resamples in the engine with progress
 * routed, and hands the result to the document as one recorded step. Any refusal first puts back a
 * stepped-back step and re-mirrors the engine, so the document and the engine end as they were.
 */
#include "filters/QualityZoom.h"

#include "core/BitsBuffer.h"
#include "core/PictureMemory.h"
#include "document/Document.h"
#include "filters/DocumentCommands.h"
#include "filters/cBitFilter.h"

#include <cmath>

namespace tq {
namespace {

// "10" divides by 9, not 10; "ORIGINAL" keeps the size (the step still
// counts, and replaces a zoom before it).
constexpr QualityZoom kQualityZooms[] = {
    {"50", 2, false, false}, {"33", 3, false, false}, {"25", 4, false, false}, {"20", 5, false, false},
    {"15", 7, false, false}, {"10", 9, false, false}, {"ORIGINAL", 1, false, false},
    {"2x", 2, true, true},   {"3x", 3, true, true},   {"4x", 4, true, true},   {"5x", 5, true, true},
    {"x2", 2, false, true},  {"x3", 3, false, true},  {"x4", 4, false, true},  {"x5", 5, false, true},
};

int64_t zoomedSide(int64_t side, const QualityZoom& zoom)
{
    // A factor below 1 gives side 0, which validSide later turns into NoSuchSize.
    if (zoom.Factor < 1) return 0;
    if (zoom.ZoomIn) return side * zoom.Factor;
    // Under the default rounding mode, 101 / 2 = 50.5 gives 50, and 100 / 7 = 14.29 gives 14.
    return static_cast<int64_t>(std::nearbyint(static_cast<double>(side) / zoom.Factor));
}

bool validSide(int64_t side) { return side >= 1 && side <= kMaxPictureSide; }

} // namespace

std::span<const QualityZoom> qualityZooms() { return kQualityZooms; }

const QualityZoom* findQualityZoom(std::string_view key)
{
    for (const QualityZoom& zoom : kQualityZooms)
        if (key == zoom.key) return &zoom;
    return nullptr;
}

ZoomOutcome zoomPicture(Document& doc, cBitFilter& engine, const QualityZoom& zoom, ZoomRun run,
                        ProgressSink& progress, const std::string& label)
{
    ZoomOutcome outcome;
    if (!doc.PictureExists()) return outcome;

    // The zoom this one replaces is stepped back over; the engine then holds
    // the picture of before it.
    const bool steppedBack = run == ZoomRun::Continues && doc.UndoBits();
    if (steppedBack)
        mirrorInEngine(engine, doc);
    else
        mirrorUnlessInStep(engine, doc);

    outcome.width = zoomedSide(engine.BitsWidth(), zoom);
    outcome.height = zoomedSide(engine.BitsHeight(), zoom);
    // Redoing only when steppedBack is true puts back the very step that was undone, and
    // re-mirroring drops whatever the engine was left holding.
    const auto refuse = [&](ZoomOutcome::Kind kind) {
        if (steppedBack) doc.RedoBits();
        mirrorInEngine(engine, doc);
        outcome.kind = kind;
        return outcome;
    };
    if (!validSide(outcome.width) || !validSide(outcome.height)) return refuse(ZoomOutcome::NoSuchSize);
    if (!pictureFitsMemory(outcome.width, outcome.height)) return refuse(ZoomOutcome::OverBudget);

    bool resized = false;
    {
        // The route is scoped so that progress reporting ends before the document takes the
        // picture.
        EngineProgress route(engine, progress);
        const int32_t w = static_cast<int32_t>(outcome.width);
        const int32_t h = static_cast<int32_t>(outcome.height);
        resized = zoom.Alias ? engine.BitsResample(engine.Bits(), w, h) : engine.BitsResize(engine.Bits(), w, h);
    }
    // A failed resize or a picture the document could not take both end as NoMemory, with doc
    // restored.
    if (!resized || !doc.TakeNewPicture(engine.Bits())) return refuse(ZoomOutcome::NoMemory);
    engine.setBitsRegion(doc.BitsRegion.RegionMain());
    doc.endChange(Repaint::OnCanvasAlready, UndoStep::Record, label);
    outcome.kind = ZoomOutcome::Done;
    return outcome;
}

} // namespace tq
