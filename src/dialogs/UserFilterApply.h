// "User's Filter", the document half, apart from any window: the kernel
// editor's kernel convolved over a document's selection (the whole picture
// when nothing is selected), as one undo step. The window half is the
// kernel editor's OK (fUserFilter), which builds the kernel from its grid
// and applies it to the document the dialog was opened for.
#pragma once

#include <string>

namespace tq {

class cBitFilter;
class Document;
class ProgressSink;
struct KernelRecord;

// kernel applied to doc in `engine` (cBitFilter::MaskFilter): for each of
// blue, green and red the weighted sum of the pixel's neighbours as the
// kernel lies over them, divided by the kernel's weight (toward zero), plus
// the channel's offset, held to 0..255. With keepMargins no kernel reaches
// past the picture's edge, so the outermost side \ 2 rows and columns keep
// their pixels; without, it reaches into the black margin around the
// picture. Its progress goes to `progress`; the result becomes doc's pixels,
// the engine holds them, and the change ends as one undo step labelled
// `label` (runOnDocument). False, with doc as it was and no step, for a
// document without a picture, a kernel wider than 5 or without
// coefficients, or a weight of 0.
bool applyUserFilter(Document& doc, cBitFilter& engine, const KernelRecord& kernel, bool keepMargins,
                     ProgressSink& progress, const std::string& label);

} // namespace tq
