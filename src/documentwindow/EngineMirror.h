// The main window's shared engine mirrors one document: after a change made
// to a document that may have stopped being the current one, it follows the
// current document again.
#pragma once

namespace tq {

class Document;
class fImage;

// The main window's engine mirrors a document: its pixels and its region
// (its selection, or the whole picture). Nothing without a main window.
void mirrorDocumentInEngine(const Document& doc);

// After a change made to `changed`, which may have stopped being the current
// document while pending messages ran: the engine mirrors the current
// document and ActiveImage names it.
void followCurrentDocument(const fImage* changed);

} // namespace tq
