#include "filters/DocumentCommands.h"

#include "filters/Kernels.h"

#include <exception>
#include <utility>

namespace tq {

EngineProgress::EngineProgress(cBitFilter& engine, ProgressSink& sink)
    : engine_(engine), before_(engine.onProgress([&sink](int32_t& percent) { sink.progress(percent); }))
{
}

EngineProgress::~EngineProgress() { engine_.onProgress(std::move(before_)); }

void mirrorInEngine(cBitFilter& engine, const Document& doc)
{
    engine.shareBits(doc.Bits());
    engine.setBitsRegion(doc.BitsRegion.walkRegion());
}

void mirrorUnlessInStep(cBitFilter& engine, const Document& doc)
{
    if (engine.Bits().allocated() && engine.BitsWidth() == doc.PictureWidth() &&
        engine.BitsHeight() == doc.PictureHeight())
        return;
    mirrorInEngine(engine, doc);
}

bool applyResult(Document& doc, cBitFilter& engine, BitsBuffer result, const std::string& label)
{
    if (!doc.setBits(std::move(result))) return false;
    engine.shareBits(doc.Bits());
    doc.endChange(Repaint::Picture, UndoStep::Record, label);
    return true;
}

bool showPixels(Document& doc, BitsBuffer pixels)
{
    if (!doc.setBits(std::move(pixels))) return false;
    doc.endChange(Repaint::Picture, UndoStep::Skip, {});
    return true;
}

bool runOnDocument(Document& doc, cBitFilter& engine, const std::function<FilterResult(cBitFilter&)>& compute,
                   ProgressSink& progress, const std::string& label)
{
    if (!doc.PictureExists()) return false;
    mirrorInEngine(engine, doc);
    FilterResult result;
    {
        EngineProgress route(engine, progress);
        result = compute(engine);
    }
    return result && applyResult(doc, engine, std::move(*result), label);
}

bool applyDirectFilter(Document& doc, cBitFilter& engine, const DirectFilterRow<cBitFilter>& row,
                       ProgressSink& progress, const std::string& label)
{
    if (!doc.PictureExists()) return false;
    mirrorInEngine(engine, doc);
    // The snapshot writer may still hold the pixels it was given for the
    // last step. When it is their only other holder, the engine follows its
    // write and changes each row only once the snapshot holds it; otherwise
    // it may write over them only once the writer lets go. The writer lets
    // go of them only after it has finished: one still unfinished once the
    // holders are counted was among them, so another holder (a copy on the
    // clipboard) is never taken for it.
    std::shared_ptr<const SnapshotProgress> writing = doc.snapshotWritingFromBits();
    const long holders = doc.Bits().holders();
    if (writing && writing->finished()) writing = nullptr;
    if (holders > (writing ? 3 : 2)) {
        doc.settleSnapshots();
        writing = nullptr;
    }
    cBitFilter::WrittenGate untilWritten;
    if (writing) untilWritten = [writing](size_t bytes) { writing->waitFor(bytes); };
    engine.allowResultInBits(&doc.Bits(), std::move(untilWritten));
    FilterResult result;
    {
        EngineProgress route(engine, progress);
        try {
            result = row.run(engine);
        } catch (const std::exception&) {
            result = std::nullopt;
        }
    }
    const bool overwritten = engine.wroteOverBits();
    engine.allowResultInBits(nullptr);
    if (!result) {
        if (!overwritten || doc.reloadShownStep()) {
            // The engine mirrors the document as it now is.
            mirrorInEngine(engine, doc);
            return false;
        }
        result = doc.Bits().share();
    }
    return applyResult(doc, engine, std::move(*result), label);
}

bool applyBumpMapping(Document& doc, cBitFilter& engine, ProgressSink& progress, const std::string& label)
{
    // The embossing kernel among the presets.
    constexpr int32_t kBumpKernel = 7;
    KernelRecord kernel;
    if (!mBitmap::GetPresetKernel(kernel, kBumpKernel)) return false;
    return runOnDocument(
        doc, engine, [&](cBitFilter& e) { return e.MaskFilter(kernel.Mask, kernel.Weight, 0, 0, 0, true); }, progress,
        label);
}

} // namespace tq
