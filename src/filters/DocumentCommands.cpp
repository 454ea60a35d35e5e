#include "filters/DocumentCommands.h"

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

namespace {

// The result becomes doc's pixels, the engine holds them, and the change
// ends as a step.
bool takeResult(Document& doc, cBitFilter& engine, BitsBuffer result, const std::string& label)
{
    if (!doc.setBits(std::move(result))) return false;
    engine.shareBits(doc.Bits());
    doc.endChange(false, true, label);
    return true;
}

} // namespace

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
    return result && takeResult(doc, engine, std::move(*result), label);
}

bool applyDirectFilter(Document& doc, cBitFilter& engine, const DirectFilterRow<cBitFilter>& row,
                       ProgressSink& progress, const std::string& label)
{
    if (!doc.PictureExists()) return false;
    mirrorInEngine(engine, doc);
    // The snapshot writer may still hold the pixels it was given for the
    // last step; the engine may write over them only once it lets go.
    if (doc.Bits().holders() > 2) doc.settleSnapshots();
    engine.allowResultInBits(&doc.Bits());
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
    return takeResult(doc, engine, std::move(*result), label);
}

} // namespace tq
