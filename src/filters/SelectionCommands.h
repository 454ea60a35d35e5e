// The document half of the selection and crop commands: what they do to a
// Document, apart from any window. Each also keeps the engine it is given
// (the main window's shared one in the program) walking doc's selection, or
// the whole picture when nothing is selected. The window half (the main
// window's) asks for the selection file's name, says what went wrong, runs or
// stops the moving outline and lays the window out for a new size.
#pragma once

#include "document/Document.h"
#include "document/ProgressSink.h"
#include "filters/cBitFilter.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tq {

// "SELECTALL": the rectangle of the whole picture is united with doc's
// selection, so all of it is selected; the change ends as one undo step
// labelled `label` (its views repaint). False, with doc as it was and no
// step, for a document without a picture.
bool selectAll(Document& doc, cBitFilter& engine, const std::string& label);

// "SELECTNONE": nothing is selected; no step, and the changed mark is left
// as it was. False, with doc as it was, for a document without a picture.
bool selectNone(Document& doc, cBitFilter& engine);

// "INVERTSELECTION": with nothing selected the whole picture becomes the
// selection, otherwise the picture less the selection; no step. False, with
// doc as it was, for a document without a picture.
bool invertSelection(Document& doc, cBitFilter& engine);

// "LOADSELECTION": the selection file at `file` becomes doc's selection, cut
// to the picture (a selection saved from a larger picture keeps its part
// inside this one); no step. False when the file holds no selection that can
// be loaded: the selection is then the old one, cut to the picture likewise.
bool loadSelection(Document& doc, cBitFilter& engine, const std::filesystem::path& file);

// "SAVESELECTION": doc's selection written to the selection file at `file`,
// as it is named (the file replaced only once the new one is whole). False
// when it cannot be written.
bool saveSelection(const Document& doc, const std::filesystem::path& file);

// The box around doc's selection, whatever the selection's shape (the
// rectangle its bounding box spans, all of its pixels), cut out of the
// picture by `engine`, which holds doc's picture as last committed
// (mirrorUnlessInStep) and holds the box afterwards; its progress goes to
// `progress`. doc does not change. Nothing, the engine left as it was, when
// nothing is selected or the box is 2 pixels or less both across and down.
std::optional<BitsBuffer> cropSelectionBox(const Document& doc, cBitFilter& engine, ProgressSink& progress);

// "CROP": doc's picture becomes the box around its selection
// (cropSelectionBox), with nothing selected; the change ends as one undo
// step labelled `label`, its views told the picture's new size first.
// False, with doc as it was and no step (the engine mirroring doc), when
// there is no box to crop to.
bool cropToSelection(Document& doc, cBitFilter& engine, ProgressSink& progress, const std::string& label);

// "NEWIMAGEFROMCROP", once the new document `fresh` has taken the box of
// the source (cropSelectionBox) as its picture: the engine mirrors fresh and
// its change ends as its first undo step, labelled `label`; the source keeps
// its pixels, selection and steps. False, with no step, for a fresh
// document without a picture.
bool startCroppedDocument(Document& fresh, cBitFilter& engine, const std::string& label);

} // namespace tq
