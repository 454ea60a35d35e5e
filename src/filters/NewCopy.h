// "Create New Copy", the document half, apart from any window: a new
// document made from another, holding a copy of its picture and of its
// selection, whose first undo step is that picture. The source keeps its
// pixels, selection and steps, and the user's clipboard is never used for
// the copy. The window half (fMain::cmdCreateNewCopy) makes the window,
// names it after the source and shows it between the two calls.
#pragma once

#include <string>

namespace tq {

class cBitFilter;
class Document;

// fresh (a document just made, with no picture of its own yet) takes a copy
// of source's picture and of its selection. False, with fresh as it was,
// when source has no picture or the copy cannot be made.
bool takeCopyOf(Document& fresh, const Document& source);

// Once fresh holds the copy: the engine mirrors it (its pixels and the
// copied selection) and its first snapshot is written, labelled `label`,
// without the changed mark (the copy is as its source was). False, with no
// snapshot, for a document without a picture.
bool startNewCopy(Document& fresh, cBitFilter& engine, const std::string& label);

} // namespace tq
