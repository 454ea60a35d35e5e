// The lists the file dialogs and the thumbnail browser show, beside the
// format table (PictureFormats.h) they are made from or kept in step with.
//
// The dialogs' captions spell out the extensions they offer, so each
// entry's caption and patterns are written out together, as the dialogs
// have always shown them; the browser's lists are read from the rows.
#pragma once

#include <span>

namespace tq {

// One entry of a file dialog's list of types: its caption and its patterns
// ("*.tif;*.tiff"), as the dialog takes them.
struct DialogFilter {
    const char* caption;
    const char* patterns;
};
// The open dialog's entries and the save dialog's, in order.
std::span<const DialogFilter> openDialogFilters();
std::span<const DialogFilter> saveDialogFilters();

// The extensions the thumbnail browser lists (lower case), in the table's
// order, and those it has a type picture for, in alphabetical order.
std::span<const char* const> browserListedExtensions();
std::span<const char* const> browserIconExtensions();

} // namespace tq
