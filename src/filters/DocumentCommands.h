// The document half of the commands that run the filter engine over a
// picture: what they do to a Document, apart from any window. Each takes the
// document, the engine to run (the main window's shared one in the program,
// one of its own anywhere else) and where the work reports how far it got,
// and ends the change on the document (Document::endChange): whatever shows
// the document shows the change, and the step is recorded under the label
// it is given.
#pragma once

#include "document/Document.h"
#include "document/ProgressSink.h"
#include "filters/DirectFilters.h"
#include "filters/cBitFilter.h"

#include <functional>
#include <string>

namespace tq {

// While it lives, the engine's Progress goes to `sink`; the handler the
// engine had before comes back when it ends.
class EngineProgress {
public:
    EngineProgress(cBitFilter& engine, ProgressSink& sink);
    ~EngineProgress();
    EngineProgress(const EngineProgress&) = delete;
    EngineProgress& operator=(const EngineProgress&) = delete;

private:
    cBitFilter& engine_;
    cBitFilter::ProgressHandler before_;
};

// The engine takes doc's pixels (their block itself, nothing copied) and
// walks its selection, or the whole picture when nothing is selected.
void mirrorInEngine(cBitFilter& engine, const Document& doc);

// An engine kept in step with doc (the main window's shared one) holds its
// picture as last committed, which the pixels may not be while a tool
// shows a preview in them, and is left so; one holding no picture or a
// picture of another size mirrors doc (mirrorInEngine).
void mirrorUnlessInStep(cBitFilter& engine, const Document& doc);

// A result already computed (a dialog's preview engine ran it) becomes
// doc's pixels, the engine mirrors them, and the change ends as one undo
// step labelled `label`. False, with doc as it was and no step, for a
// document without a picture or a result of another size.
bool applyResult(Document& doc, cBitFilter& engine, BitsBuffer result, const std::string& label);

// Pixels shown on doc without an undo step of their own (a dialog's live
// result, or the picture of before put back when the dialog is cancelled):
// they become doc's pixels and the change ends unrecorded, its views
// repainting the picture. False, with doc as it was and nothing shown, for a
// document without a picture or pixels of another size.
bool showPixels(Document& doc, BitsBuffer pixels);

// Runs `compute` on the engine mirroring doc, its progress to `progress`;
// the result becomes doc's pixels, the engine holds them, and the change
// ends as one undo step labelled `label`. False, with doc as it was and no
// step, for a document without a picture, no result, or a result of another
// size. What compute throws reaches the caller, with doc as it was.
bool runOnDocument(Document& doc, cBitFilter& engine, const std::function<FilterResult(cBitFilter&)>& compute,
                   ProgressSink& progress, const std::string& label);

// A direct filter on doc: the row's member runs as runOnDocument runs
// compute, except that a point filter may write its result over the
// document's pixels rather than into a second picture-sized block (their
// state is kept by the last snapshot, once the snapshot writer is done with
// them). A member that fails or throws records nothing and leaves doc as it
// was: pixels already written over come back from the shown step's
// snapshot; without one to read, what the pixels now hold is recorded as a
// step, so that it is neither hidden nor lost. True when doc recorded a step.
bool applyDirectFilter(Document& doc, cBitFilter& engine, const DirectFilterRow<cBitFilter>& row,
                       ProgressSink& progress, const std::string& label);

// "Bump Mapping...": the embossing preset kernel convolved over doc's
// selection (the whole picture when nothing is selected), as runOnDocument
// runs it. False, with doc as it was and no step, when the convolution
// gives nothing or the document has no picture.
bool applyBumpMapping(Document& doc, cBitFilter& engine, ProgressSink& progress, const std::string& label);

} // namespace tq
