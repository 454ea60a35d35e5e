// The document half of Cut, Copy and Paste: what they do to a Document and
// to the current clip (ClipBits, which the history window keeps in its
// slots and the canvas tools paste), apart from any window. The window half
// (the main window's and the history window's) says when a selection is too
// small, stores the clip in a slot, releases the tool buttons and stops the
// hand scrolling and the moving outline.
#pragma once

#include "document/Document.h"
#include "filters/cBitFilter.h"
#include "program/Settings.h"

#include <string>

namespace tq {

// "COPY": the box around doc's selection becomes the current clip, its
// pixels outside the selection's shape black with 255 in the marker byte
// (not part of the clip): read in place, only the box is copied, once. doc
// does not change. False, with the clip as it was, when the box is
// narrower or lower than 2 pixels (nothing selected included) or doc has
// no picture.
bool copySelection(const Document& doc);

// "CUT": the clip taken as copySelection takes it, then the selected pixels
// blacked out (all four bytes 0) in `engine`, which holds doc's picture as
// last committed (mirrorUnlessInStep), and taken by doc from it; the change
// ends as one undo step labelled `label`. False, with doc and the clip as
// they were and no step, where copySelection is false.
bool cutSelection(Document& doc, cBitFilter& engine, const std::string& label);

// "PASTE": the current clip floats over the current document, for its
// canvas tools to place under the pointer and merge with a click, as one
// step (CanvasTools.h): its pixels come from a clip (they merge at the
// paste's pressure) and no tool is current. Nothing of the document
// changes here; whether there is a clip is not asked.
void startPaste(Settings& settings);

} // namespace tq
